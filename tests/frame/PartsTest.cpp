// The main window's parts on their own, each in a plain window of the
// test's: the path bar, the file commands and the tag commands.

#include "FileCommands.h"
#include "ListedRows.h"
#include "Modal.h"
#include "PathBar.h"
#include "TagCommands.h"
#include "ToolsTest.h"
#include "WindowAccess.h"

#include <wx/frame.h>

namespace {

class PartsTest : public ToolsTest
{
protected:
    void SetUp() override
    {
        ToolsTest::SetUp();
        m_owner = new wxFrame(nullptr, wxID_ANY, "owner");
        m_owner->Show();
    }

    FileId IdOf(const std::string& name) const { return m_files.Row(m_files.Find(name)).id; }

    wxFrame* m_owner = nullptr;
    WorkingDirectory m_files;
};

} // namespace

// What the user types in the path box is chosen as an absolute directory
// when it is one, or as a folder on another machine; anything else is
// refused, and the box shows the listed directory again.
TEST_F(PartsTest, PathBarChoosesDirectoriesThatExist)
{
    MakeDirectory(Path("there"));
    std::vector<wxString> chosen;
    auto* box = new wxComboBox(m_owner, wxID_ANY);
    PathBar bar(box, wxArrayString(3, std::vector<wxString>{"/x", "", "/y"}.data()),
                [&chosen](const wxString& dir) { chosen.push_back(dir); });
    EXPECT_EQ(box->GetStrings(), wxArrayString(1, "/x")) << "up to the first empty entry";
    EXPECT_EQ(bar.StartDirectory(), "/x");

    const wxString cwd = wxGetCwd();
    ASSERT_TRUE(wxSetWorkingDirectory(Wx(m_root)));
    const struct
    {
        std::string typed;
        wxString chosen; // empty: refused
    } cases[] = {
        {Path("there"), Wx(Path("there"))},
        {"there", Wx(m_root + "/there")},
        {Path("nowhere"), ""},
        {"", ""},
        // Whether a folder elsewhere is there is for its machine to say.
        {"server:/nowhere", "server:/nowhere"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        chosen.clear();
        box->SetValue(Wx(c.typed));
        TestModalHook hook;
        ExpectMessage refusal("Invalid path");
        if (c.chosen.empty())
            hook.AddExpectation(refusal);
        bar.OnPathEntered("/listed");
        hook.CheckUnmetExpectations();
        EXPECT_EQ(chosen,
                  c.chosen.empty() ? std::vector<wxString>() : std::vector<wxString>{c.chosen});
        if (c.chosen.empty()) {
            EXPECT_EQ(box->GetValue(), "/listed");
        }
    }
    wxSetWorkingDirectory(cwd);

    // The listed directory goes to the top once, whatever its letter case.
    bar.Show("/y");
    bar.Show("/X");
    EXPECT_EQ(bar.Recent(), wxArrayString(2, std::vector<wxString>{"/X", "/y"}.data()));
    EXPECT_EQ(box->GetValue(), "/X");
}

// A mixed set goes through one check-in dialog, and every file of it is to
// be read again; a file no longer listed is left out; a cancelled dialog
// changes nothing and asks for no reading.
TEST_F(PartsTest, FileCommandsCheckInAMixedSetAndNameTheFilesToReadAgain)
{
    MakeRcsFiles(m_dir, {{"changed.txt", FileState::LockedChanged},
                         {"new.txt", FileState::NotVersioned},
                         {"gone.txt", FileState::NotVersioned}});
    ASSERT_TRUE(ListInto(m_files, m_dir));
    const std::vector<FileId> ids = {IdOf("changed.txt"), IdOf("gone.txt"), IdOf("new.txt")};
    // The place tells that the file went.
    std::remove(File("gone.txt").c_str());
    m_files.DropRow("", "gone.txt", {[](size_t) {}, [](size_t) {}, [](size_t) {}});
    FileCommands commands(m_owner, App().m_settings, Messages(), LocalWorkMaker());

    WhenShown<KestrowCheckIn>(
        [](KestrowCheckIn& dialog) { Press(CheckInAccess(&dialog).Cancel()); });
    EXPECT_TRUE(commands.CheckIn(m_files, ids).empty());
    EXPECT_TRUE(m_tools->Runs().empty());

    TestModalHook noMessages;
    WhenShown<KestrowCheckIn>([](KestrowCheckIn& dialog) {
        std::vector<std::string> names;
        for (const FileTarget& file : dialog.Files())
            names.push_back(file.name);
        EXPECT_EQ(names, (std::vector<std::string>{"changed.txt", "new.txt"}));
        CheckInAccess controls(&dialog);
        controls.TextModifications()->SetValue("Both at once");
        Press(controls.OK());
    });
    EXPECT_EQ(commands.CheckIn(m_files, ids), ids);
    noMessages.CheckUnmetExpectations();
    EXPECT_NE(Rlog(File("changed.txt")).find("Both at once"), std::string::npos);
    EXPECT_NE(Rlog(File("new.txt")).find("head: 1.1"), std::string::npos);

    // Nothing of the set is listed any more: no dialog at all.
    EXPECT_TRUE(commands.CheckIn(m_files, {IdOf("changed.txt") + 1000}).empty());
}

// The tag commands say when the listing must be read again: after an
// export into the listed directory, not after one elsewhere.
TEST_F(PartsTest, TagCommandsAskForAListingOnlyAfterAnExportIntoIt)
{
    MakeRcsFiles(m_dir, {{"a.txt", FileState::Unmodified}});
    RunRcs({"rcs", "-q", "-nREL:1.1", File("a.txt")}, TestUser);
    ASSERT_TRUE(ListInto(m_files, m_dir));
    MakeDirectory(Path("elsewhere"));
    TagCommands commands(m_owner, App().m_settings, LocalWorkMaker());
    ExpectMessage overwrite("One or more files already exists in the output directory.\nContinue "
                            "(and overwrite these files)?.",
                            wxID_YES);
    for (const std::string& target : {Path("elsewhere"), m_dir}) {
        SCOPED_TRACE(target);
        TestModalHook hook;
        ExpectDirectoryChoice choice(Wx(target), Wx(m_dir));
        hook.AddExpectation(choice);
        if (target == m_dir)
            hook.AddExpectation(overwrite);
        WhenShown<KestrowTags>([](KestrowTags& dialog) {
            TagsAccess controls(&dialog);
            controls.Choice()->SetSelection(0);
            wxCommandEvent chosen(wxEVT_CHOICE, controls.Choice()->GetId());
            controls.Choice()->ProcessWindowEvent(chosen);
            Press(controls.Export());
        });
        EXPECT_EQ(commands.Run(m_files), target == m_dir);
        hook.CheckUnmetExpectations();
    }
    EXPECT_EQ(ReadFile(Path("elsewhere/a.txt")), "first line\nsecond line\n");
}
