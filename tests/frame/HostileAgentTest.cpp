// Tests of the main window against a server that is compromised: the
// agent that the real ssh starts there, through a real sshd, is a stand-in
// that sends what such a server could (tests/support/hostile_names_agent).
// Names that would lead out of a folder are refused and said; nothing the
// window writes for the place lands outside the folder the user chose or
// the program's temporary folder.

#include "AnnotationModel.h"
#include "FrameTest.h"
#include "KestrowAnnotations.h"
#include "KestrowHistory.h"
#include "KestrowLog.h"
#include "KestrowTags.h"
#include "Modal.h"
#include "PlaceNames.h"
#include "RecordingTools.h"
#include "SshServer.h"

#include <filesystem>
#include <map>
#include <memory>
#include <sstream>
#include <sys/stat.h>

namespace {

const std::string Marker = "# the user's own settings\n";

class HostileAgentTest : public FrameTest
{
protected:
    void SetUp() override
    {
        FrameTest::SetUp();
        MakeDirectory(Path("here"));
        MakeDirectory(Path("served"));
        MakeDirectory(Path("agent"));
        m_export = m_home + "/v1/v2/export";
        MakeDirectory(m_export);
        for (const std::string& marker : Markers())
            WriteFile(marker, Marker);
        m_server = std::make_unique<SshServer>(Path("sshd"), Path("agent"));
    }

    void TearDown() override
    {
        Flush();
        DestroyTopLevelWindows();
        Flush();
        m_server.reset();
        FrameTest::TearDown();
    }

    // Where a name from the agent could lead: the home and the export
    // folder's parents, the test's folder.
    std::vector<std::string> Markers() const
    {
        return {m_home + "/.bashrc", m_home + "/v1/.bashrc", m_home + "/v1/v2/.bashrc",
                m_home + "/b", Path(".bashrc")};
    }

    // Every file below the home and the test's folder, with its bytes, but
    // for those of the export folder, the temporary folder, the test's own
    // programs and servers, and what GTK keeps of its choosers (the recent
    // files, its settings' cache).
    std::map<std::string, std::string> FilesOutside() const
    {
        std::map<std::string, std::string> files;
        for (const auto& entry : std::filesystem::recursive_directory_iterator(m_root)) {
            const std::string path = entry.path().string();
            bool ours = false;
            for (const std::string& folder :
                 {m_export, m_temp, Path("sshd"), Path("agent"), Path("comparer"),
                  m_home + "/.cache", m_home + "/.local"})
                ours = ours || path.rfind(folder + "/", 0) == 0;
            if (!ours && !entry.is_directory())
                files[path] = entry.is_regular_file() ? ReadFile(path) : "(not a file)";
        }
        return files;
    }

    // Opens the agent's listing, in the mode given, of a tree.
    void OpenWithAgent(const std::string& mode)
    {
        ASSERT_TRUE(m_server->Started()) << m_server->Problem();
        const std::string script = Path("agent/kestrow-cli");
        WriteFile(script,
                  "#!/bin/sh\nexec '" KESTROW_HOSTILE_NAMES_AGENT "' " + mode + " \"$@\"\n");
        chmod(script.c_str(), 0755);
        App().m_settings.sshCommand = wxString::FromUTF8(m_server->SshCommand());
        App().m_settings.subfolders = true;
        OpenOn(Path("here"));
        EnterPath(wxString::FromUTF8("kestrow-test:" + Path("served")));
        ASSERT_TRUE(Eventually([this] { return !W().Opening() && !W().Scanning(); }, 30000));
    }

    // The rows as the list shows them, "folder|name".
    std::vector<std::string> Rows()
    {
        std::vector<std::string> rows;
        for (long row = 0; row < static_cast<long>(W().RowCount()); ++row)
            rows.push_back(Cell(row, FileListModel::ColumnFolder) + "|" +
                           Cell(row, FileListModel::ColumnName));
        return rows;
    }

    // The refusals the line below the list says, a line each.
    std::vector<std::string> Refusals()
    {
        std::vector<std::string> said;
        std::istringstream lines(W().PlaceLine()->GetToolTipText().utf8_string());
        for (std::string line; std::getline(lines, line);)
            said.push_back(line);
        return said;
    }

    // Exports REL_1 into the export folder; after the folder chooser, the
    // messages expected come.
    void ExportRel1(const std::vector<wxModalExpectation*>& messages = {})
    {
        TestModalHook hook;
        ExpectDirectoryChoice choose(wxString::FromUTF8(m_export),
                                     wxString::FromUTF8(Path("served")));
        hook.AddExpectation(choose);
        for (wxModalExpectation* message : messages)
            hook.AddExpectation(*message);
        WhenShown<KestrowTags>([](KestrowTags& dialog) {
            TagsAccess controls(&dialog);
            controls.Choice()->SetSelection(controls.Choice()->FindString("REL_1"));
            wxCommandEvent choice(wxEVT_CHOICE, controls.Choice()->GetId());
            choice.SetEventObject(controls.Choice());
            controls.Choice()->ProcessWindowEvent(choice);
            Press(controls.Export());
        });
        Click(W().Tags());
        hook.CheckUnmetExpectations();
    }

    // The files of the export folder, by their paths below it.
    std::map<std::string, std::string> Exported() const
    {
        std::map<std::string, std::string> files;
        for (const auto& entry : std::filesystem::recursive_directory_iterator(m_export))
            if (!entry.is_directory())
                files[entry.path().lexically_relative(m_export).string()] =
                    entry.is_regular_file() ? ReadFile(entry.path()) : "(not a file)";
        return files;
    }

    std::string m_export;
    std::unique_ptr<SshServer> m_server;
};

} // namespace

// Every name that is no plain name, and every folder that leads out of the
// listed one, is refused and said below the list, its row not shown; the
// export, a comparison, the annotations and the log of the files that are
// shown write only below the export folder and the temporary folder, and
// the window goes on.
TEST_F(HostileAgentTest, NamesThatLeadOutAreRefusedAndNothingIsWrittenOutside)
{
    const std::string sent = "kestrow-test sent a file name Kestrow will not use: ";
    const std::string folder = "kestrow-test sent a folder name Kestrow will not use: ";
    const struct
    {
        const char* mode;
        std::vector<std::string> refusals;
    } cases[] = {
        {"names",
         {sent + "'../../.bashrc'", sent + "'/abs/path'", sent + "'a/../../b'",
          sent + "'sub/x.txt'", sent + "'nul\\x00byte'", sent + "''", sent + "'.'", sent + "'..'"}},
        {"folders",
         {folder + "'../..'", folder + "'/etc'", folder + "'a/../../b'", folder + "'sub/'",
          folder + "'sub//z'", folder + "'..'"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.mode);
        const RecordingComparer comparer(Path(std::string("comparer/") + c.mode));
        const std::map<std::string, std::string> before = FilesOutside();
        OpenWithAgent(c.mode);
        EXPECT_EQ(Rows(), (std::vector<std::string>{"|good.txt", "sub|deep.txt"}));
        ASSERT_TRUE(Eventually([&] { return Refusals().size() == c.refusals.size(); }))
            << ::testing::PrintToString(Refusals());
        EXPECT_EQ(Refusals(), c.refusals);
        EXPECT_TRUE(W().PlaceLine()->IsShown());
        EXPECT_EQ(W().PlaceLine()->GetLabel().utf8_string(),
                  c.refusals[0] + " (and " + std::to_string(c.refusals.size() - 1) + " more)");

        ExportRel1();
        EXPECT_EQ(Exported(),
                  (std::map<std::string, std::string>{{"good.txt", "agent's text\n"},
                                                      {"sub/deep.txt", "agent's text\n"}}));

        App().m_settings.diffTool = wxString::FromUTF8(comparer.Path());
        SelectOnly({"good.txt"});
        TestModalHook noMessages;
        Click(W().Compare());
        size_t annotated = 0;
        WhenShown<KestrowAnnotations>([&annotated](KestrowAnnotations& dialog) {
            AnnotationsAccess window(&dialog);
            annotated =
                static_cast<wxDataViewVirtualListModel*>(window.List()->GetModel())->GetCount();
            Press(window.Close());
        });
        wxCommandEvent annotate(wxEVT_MENU, ID_ANNOTATE);
        W().f->ProcessWindowEvent(annotate);
        std::vector<std::vector<std::string>> sets;
        WhenShown<KestrowLog>([&sets](KestrowLog& dialog) {
            LogWindowAccess window(&dialog);
            EXPECT_TRUE(Eventually([&dialog] { return !dialog.Reading(); }, 30000));
            sets = LogWindowAccess::Rows(window.Sets());
            Press(window.Close());
        });
        Click(W().Log());
        noMessages.CheckUnmetExpectations();

        const std::vector<RecordedRun> runs = comparer.Runs();
        ASSERT_EQ(runs.size(), 1u);
        for (size_t copy : {1, 2})
            EXPECT_EQ(runs[0].at(copy).rfind(m_temp + "/", 0), 0u) << runs[0].at(copy);
        EXPECT_EQ(annotated, 1u);
        ASSERT_EQ(sets.size(), 1u);
        EXPECT_EQ(sets[0][3], "2") << "the files shown, and no other";
        EXPECT_EQ(FilesOutside(), before);
        for (const std::string& marker : Markers())
            EXPECT_EQ(ReadFile(marker), Marker) << marker;
        EXPECT_TRUE(W().f->IsShown());
        W().f->Destroy();
        Flush();
        std::filesystem::remove_all(m_export);
        MakeDirectory(m_export);
    }
}

// A name sent twice in one folder is shown once, and the second is said.
TEST_F(HostileAgentTest, ANameSentTwiceIsShownOnce)
{
    OpenWithAgent("twice");
    EXPECT_EQ(Rows(), (std::vector<std::string>{"|good.txt", "sub|deep.txt"}));
    EXPECT_EQ(Refusals(),
              (std::vector<std::string>{
                  "kestrow-test sent the file 'good.txt' twice; Kestrow shows it once",
                  "kestrow-test sent the file 'sub/deep.txt' twice; Kestrow shows it once"}));
}

// Even a plain name cannot lead out through a link that stands in the
// export folder: the link is not followed, the file below it is refused in
// the system's words, and what the link points to stays as it was.
TEST_F(HostileAgentTest, ALinkInTheExportFolderIsNotFollowed)
{
    MakeDirectory(m_home + "/elsewhere");
    std::filesystem::create_directory_symlink(m_home + "/elsewhere", m_export + "/sub");
    std::filesystem::create_symlink(m_home + "/.bashrc", m_export + "/good.txt");
    OpenWithAgent("names");
    ExpectMessage overwrite("One or more files already exists in the output directory.\nContinue "
                            "(and overwrite these files)?.",
                            wxID_YES);
    ExpectRefusal refused({wxString::FromUTF8(m_export + "/sub/deep.txt: Not a directory")});
    ExportRel1({&overwrite, &refused});

    EXPECT_TRUE(std::filesystem::is_empty(m_home + "/elsewhere"));
    EXPECT_EQ(ReadFile(m_home + "/.bashrc"), Marker);
    struct stat st;
    ASSERT_EQ(lstat((m_export + "/good.txt").c_str(), &st), 0);
    EXPECT_TRUE(S_ISREG(st.st_mode)) << "the link itself was replaced";
    EXPECT_EQ(ReadFile(m_export + "/good.txt"), "agent's text\n");
}

// Control characters from the place show as what they are wherever the
// window shows names, lock holders, authors and log messages: in the list,
// the history, the annotations and the log. A line break in a name stays.
TEST_F(HostileAgentTest, ControlCharactersOfThePlaceAreShownEscaped)
{
    const std::string escapes = "\\x1b[2J\\x1b]0;owned\\x07";
    OpenWithAgent("controls");
    EXPECT_EQ(Names(), (std::vector<std::string>{"bell\\x07clear" + escapes + ".txt",
                                                 "csi\\x9b31m.txt", "good.txt", "line\nbreak.txt",
                                                 "txt.\\u202eexe", "deep.txt"}));
    EXPECT_EQ(Cell(RowOf("good.txt"), FileListModel::ColumnLock), "eve" + escapes);

    const std::string author = "mal\\x1b[2J\\u202e\\x07";
    const std::string message = "Fix" + escapes + " the \\u202egnirts";
    std::vector<std::string> history;
    SelectOnly({"good.txt"});
    TestModalHook noMessages;
    WhenShown<KestrowHistory>([&](KestrowHistory& dialog) {
        HistoryAccess controls(&dialog);
        controls.Select({0});
        Flush();
        history = {controls.Cell(0, RevisionListModel::ColumnAuthor),
                   controls.Cell(0, RevisionListModel::ColumnDescription),
                   controls.Message()->GetValue().utf8_string()};
        Press(controls.Close());
    });
    Click(W().History());
    EXPECT_EQ(history, (std::vector<std::string>{author, message + " second line",
                                                 message + "\nsecond line"}));

    std::vector<std::string> annotation;
    WhenShown<KestrowAnnotations>([&annotation](KestrowAnnotations& dialog) {
        AnnotationsAccess window(&dialog);
        auto* model = static_cast<wxDataViewVirtualListModel*>(window.List()->GetModel());
        wxVariant value;
        model->GetValueByRow(value, 0, AnnotationModel::ColumnAuthor);
        annotation = {value.GetString().utf8_string(),
                      window.StaticFile()->GetLabel().utf8_string()};
        Press(window.Close());
    });
    SelectOnly({"bell\x07"
                "clear\x1b[2J\x1b]0;owned\x07.txt"});
    wxCommandEvent annotate(wxEVT_MENU, ID_ANNOTATE);
    W().f->ProcessWindowEvent(annotate);
    EXPECT_EQ(annotation, (std::vector<std::string>{author, "bell\\x07clear" + escapes + ".txt"}));

    std::vector<std::vector<std::string>> sets;
    std::string setMessage;
    WhenShown<KestrowLog>([&](KestrowLog& dialog) {
        LogWindowAccess window(&dialog);
        EXPECT_TRUE(Eventually([&dialog] { return !dialog.Reading(); }, 30000));
        sets = LogWindowAccess::Rows(window.Sets());
        setMessage = window.Message()->GetValue().utf8_string();
        Press(window.Close());
    });
    Click(W().Log());
    noMessages.CheckUnmetExpectations();
    ASSERT_EQ(sets.size(), 1u);
    EXPECT_EQ(sets[0][1], author);
    EXPECT_EQ(sets[0][2], message);
    EXPECT_EQ(setMessage, message + "\nsecond line");
}

// A place that refuses the connection, or a comparison, in its own words,
// with escape sequences, a right-to-left override and 2 KB (a greeting
// holds no more than 4 KB) or 20 KB of text, is said to have said so, in
// 500 characters shown as what they are; the window goes on with what it
// listed.
TEST_F(HostileAgentTest, APlacesRefusalIsItsOwnCutAndEscaped)
{
    ASSERT_TRUE(m_server->Started()) << m_server->Problem();
    const std::string address = "kestrow-test:" + Path("served");
    const auto said = [](size_t padding) {
        return "kestrow-test says: " +
               ("\\x1b[2J\\x1b]0;owned\\x07Your session expired. Enter your password again in "
                "the next window.\\u202edrowssap" +
                std::string(padding, 'A'))
                   .substr(0, MaxShownCharacters) +
               "...";
    };
    {
        SCOPED_TRACE("the connection refused");
        TestModalHook hook;
        ExpectMessage refused(
            wxString::FromUTF8(address + " could not be opened:\n" + said(2 * 1024)));
        hook.AddExpectation(refused);
        OpenWithAgent("refuses");
        hook.CheckUnmetExpectations();
        EXPECT_EQ(W().ComboPath()->GetValue(), wxString::FromUTF8(Path("here")));
        EXPECT_TRUE(W().f->IsShown());
        W().f->Destroy();
        Flush();
    }
    {
        SCOPED_TRACE("a comparison refused");
        OpenWithAgent("fails");
        ASSERT_EQ(W().ComboPath()->GetValue(), wxString::FromUTF8(address));
        TestModalHook hook;
        ExpectMessage refused(
            wxString::FromUTF8("The RCS tools reported a problem:\n\n" + said(20 * 1024)));
        hook.AddExpectation(refused);
        SelectOnly({"good.txt"});
        Click(W().Compare());
        hook.CheckUnmetExpectations();
        EXPECT_EQ(W().RowCount(), 2u);
        EXPECT_TRUE(W().f->IsShown());
    }
}

// A set's patch saved from the log names the files it was asked for, in
// their own headers: a header the place sent that names another file, or
// holds a line of its own, is not written.
TEST_F(HostileAgentTest, APatchNamesOnlyTheFilesAskedFor)
{
    OpenWithAgent("headers");
    const std::string saved = m_home + "/changes.patch";
    TestModalHook hook;
    ExpectFileChoice choose({"Save as patch",
                             "Patches (*.patch;*.diff)|*.patch;*.diff|All files (*)|*",
                             "changes.patch", wxString::FromUTF8(Path("served")),
                             wxFD_SAVE | wxFD_OVERWRITE_PROMPT, wxString::FromUTF8(saved)});
    hook.AddExpectation(choose);
    WhenShown<KestrowLog>([](KestrowLog& dialog) {
        LogWindowAccess window(&dialog);
        EXPECT_TRUE(Eventually([&dialog] { return !dialog.Reading(); }, 30000));
        LogWindowAccess::Select(window.Sets(), 0);
        Press(window.SavePatch());
        Press(window.Close());
    });
    Click(W().Log());
    hook.CheckUnmetExpectations();

    std::vector<std::string> headers;
    std::istringstream lines(ReadFile(saved));
    for (std::string line; std::getline(lines, line);)
        if (line.rfind("--- ", 0) == 0 || line.rfind("+++ ", 0) == 0)
            headers.push_back(line);
    EXPECT_EQ(headers, (std::vector<std::string>{"--- good.txt", "+++ good.txt", "--- sub/deep.txt",
                                                 "+++ sub/deep.txt"}));
}
