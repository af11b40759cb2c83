// Tests of the settings dialog.

#include "Modal.h"
#include "ToolsTest.h"
#include "WindowAccess.h"

#include <wx/filefn.h>

namespace {

// The comparison-program chooser, opening in folder and offering name,
// answered with path. Programs on Linux have no extension: every file is
// offered.
FileChoice ComparerChoice(const wxString& folder, const wxString& offeredName, const wxString& path)
{
    // The offered name goes before the folder here, the reverse of the parameters; both are
    // wxString, so a swap would still compile. The callers pass an empty path for a chooser that
    // is cancelled.
    return {"Select File-compare program",
            "All files (*)|*",
            offeredName,
            folder,
            wxFD_OPEN | wxFD_FILE_MUST_EXIST,
            path};
}

// Tests put their starting values in App().m_settings, run the dialog through RunSettings and
// compare what it chose, kept in m_chosen, with what they expect. RunSettings doesn't write the
// choice back to the application's settings.
class SettingsTest : public ToolsTest
{
protected:
    // Shows the dialog on the application's settings; act works the
    // controls and must end the dialog. Keeps what the dialog chose.
    int RunSettings(std::function<void(SettingsAccess&)> act)
    {
        KestrowSettings dialog(nullptr, App().m_settings, Wx(m_dir));
        // Registered before ShowModal, which blocks until the dialog ends: act runs inside the
        // modal loop, and a run whose act presses neither OK nor Cancel would hang there.
        WhenShown<KestrowSettings>([act](KestrowSettings& shown) {
            SettingsAccess controls(&shown);
            act(controls);
        });
        const int result = dialog.ShowModal();
        // Read whatever the result, so a test can also see what a cancelled dialog hands back.
        m_chosen = dialog.Chosen();
        return result;
    }

    // Sets these five settings alone; another one, such as sudoWithin, is set by the test that
    // needs it.
    void SetStored(const wxString& rcs, const wxString& diff, bool order, const wxString& binary,
                   bool subdir)
    {
        App().m_settings.rcsDir = rcs;
        App().m_settings.diffTool = diff;
        App().m_settings.diffOrder = order;
        App().m_settings.binaryExtensions = binary;
        App().m_settings.useRcsSubdir = subdir;
    }

    // What the dialog hands its caller.
    std::vector<std::string> Stored()
    {
        // In the order of SetStored's parameters, with the two flags as words, so that a failed
        // comparison tells which setting differs.
        return {m_chosen.rcsDir.utf8_string(), m_chosen.diffTool.utf8_string(),
                m_chosen.diffOrder ? "order" : "no order", m_chosen.binaryExtensions.utf8_string(),
                m_chosen.useRcsSubdir ? "subdir" : "beside"};
    }

    // The choice of the latest RunSettings; each run replaces it.
    UserSettings m_chosen;
};

} // namespace

// The two cases hold opposite values of both flags, so the check box and the radio buttons are
// each seen on and off. OK is pressed with nothing changed, which must hand back exactly what was
// shown.
TEST_F(SettingsTest, ShowsEverySettingAndStoresTheFieldsOnOK)
{
    const struct
    {
        wxString rcs;
        bool order;
        bool subdir;
        // Expected in the field and again in the result: with an empty rcs the field shows m_root,
        // and OK then hands back that path, not the empty text.
        wxString shownRcs;
    } cases[] = {
        {"/opt/rcs tools", true, false, "/opt/rcs tools"},
        // An empty tool directory means the program's own, and shows it.
        {"", false, true, Wx(m_root)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.shownRcs.utf8_string());
        // The program's path holds a blank, so its quotes and the option after it must come
        // through unchanged.
        SetStored(c.rcs, "\"/usr/bin/my diff\" --two", c.order, "png zip", c.subdir);
        TestModalHook noMessages;
        // Capturing by reference is fine here, as RunSettings returns only after the dialog has
        // ended.
        EXPECT_EQ(RunSettings([&](SettingsAccess& controls) {
                      EXPECT_EQ(controls.RcsPath()->GetValue(), c.shownRcs);
                      EXPECT_EQ(controls.DiffPath()->GetValue(), "\"/usr/bin/my diff\" --two");
                      EXPECT_EQ(controls.DiffOrder()->GetValue(), c.order);
                      EXPECT_EQ(controls.Binary()->GetValue(), "png zip");
                      EXPECT_EQ(controls.RcsDirYes()->GetValue(), c.subdir);
                      EXPECT_EQ(controls.RcsDirNo()->GetValue(), !c.subdir);
                      Press(controls.OK());
                  }),
                  wxID_OK);
        noMessages.CheckUnmetExpectations();
        EXPECT_EQ(Stored(),
                  (std::vector<std::string>{c.shownRcs.utf8_string(), "\"/usr/bin/my diff\" --two",
                                            c.order ? "order" : "no order", "png zip",
                                            c.subdir ? "subdir" : "beside"}));
    }

    // Every field is stored as typed, without a check.
    EXPECT_EQ(RunSettings([](SettingsAccess& controls) {
                  // Each of the five values differs from the last case's (order goes from false to
                  // true, the subdirectory from yes to no), so a field the dialog left out of its
                  // choice would show below.
                  controls.RcsPath()->SetValue("no such dir");
                  controls.DiffPath()->SetValue("");
                  controls.DiffOrder()->SetValue(true);
                  controls.Binary()->SetValue("  odd ..list ");
                  controls.RcsDirNo()->SetValue(true);
                  Press(controls.OK());
              }),
              wxID_OK);
    EXPECT_EQ(Stored(),
              (std::vector<std::string>{"no such dir", "", "order", "  odd ..list ", "beside"}));
}

// The folders root's agent is kept within are shown, and stored as typed.
TEST_F(SettingsTest, TheFoldersRootsAgentIsKeptWithinAreShownAndStored)
{
    App().m_settings.sudoWithin = "/etc:/srv/www";
    EXPECT_EQ(RunSettings([](SettingsAccess& controls) {
                  EXPECT_EQ(controls.SudoWithin()->GetValue(), "/etc:/srv/www");
                  EXPECT_EQ(controls.SudoWithin()->GetToolTipText(),
                            "For sudo:/path: the folders, separated by ':', that kestrow-cli serve "
                            "--within is given, to match a sudo rule that names that command line. "
                            "Leave it empty for kestrow-cli serve, which serves every folder.");
                  controls.SudoWithin()->SetValue(" /etc : /var/www ");
                  Press(controls.OK());
              }),
              wxID_OK);
    EXPECT_EQ(m_chosen.sudoWithin, " /etc : /var/www ");
    // The text keeps its blanks, but the list made from it is split at ':' and trimmed: " /etc :
    // /var/www " gives "/etc" and "/var/www".
    EXPECT_EQ(m_chosen.SudoWithinFolders(), (std::vector<std::string>{"/etc", "/var/www"}));
    // A value from the environment replaces the typed folders altogether; it isn't added to them.
    m_chosen.sudoWithinFromEnvironment = "/opt";
    EXPECT_EQ(m_chosen.SudoWithinFolders(), std::vector<std::string>{"/opt"});
}

TEST_F(SettingsTest, LayoutTextsAndButtonsThatShowTheirLabel)
{
    // The dialog is never shown, so what is checked here must be in place once it is constructed.
    KestrowSettings dialog(nullptr, App().m_settings, Wx(m_dir));
    SettingsAccess controls(&dialog);
    EXPECT_EQ(dialog.GetTitle(), "Settings");
    EXPECT_FALSE(dialog.HasFlag(wxRESIZE_BORDER));
    EXPECT_EQ(controls.DiffOrder()->GetLabel(), "Original file on the left, new file on the right");
    EXPECT_EQ(controls.DiffPath()->GetToolTipText(),
              "The comparison program, with any options of its own. Leave it empty to compare in "
              "Kestrow's own window.");
    // In sight, not only in the tooltip: below the field it speaks of.
    EXPECT_EQ(controls.DiffNote()->GetLabel(),
              "Empty: Kestrow compares in its own window, the two texts side by side.");
    // IsShown tells the label's own flag, not whether it is on the screen, so it holds in a dialog
    // that isn't open.
    EXPECT_TRUE(controls.DiffNote()->IsShown());
    // y grows downwards: the note lies below the program's field and above the order's check box.
    EXPECT_GT(controls.DiffNote()->GetPosition().y, controls.DiffPath()->GetPosition().y);
    EXPECT_LT(controls.DiffNote()->GetPosition().y, controls.DiffOrder()->GetPosition().y);
    EXPECT_EQ(controls.Binary()->GetToolTipText(),
              "File extensions for files with a binary format (as opposed to text format).");
    EXPECT_EQ(controls.RcsDirYes()->GetToolTipText(),
              "Store the \",v\" files in a RCS subdirectory below the work directory.");
    EXPECT_EQ(
        controls.RcsDirNo()->GetToolTipText(),
        "Do not create RCS subdirectories.\nStore the \",v\" files alongside the work files.");
    EXPECT_GE(controls.RcsPath()->GetSize().GetWidth(), 300);
    for (wxButton* button : {controls.RcsPathButton(), controls.DiffPathButton()}) {
        EXPECT_EQ(button->GetLabel(), "...");
        // A button narrower than its best size would cut off the dots.
        EXPECT_GE(button->GetSize().GetWidth(), button->GetBestSize().GetWidth());
    }
}

TEST_F(SettingsTest, ChoosersFillTheFieldsAndCancelStoresNothing)
{
    SetStored("/usr/bin", "/usr/bin/meld", false, "png", true);
    const std::string tools = Path("my tools");
    const std::string program = Path("bin/compare");
    MakeDirectory(tools);
    MakeDirectory(Path("bin"));
    WriteFile(program, "#!/bin/sh\n");

    TestModalHook hook;
    // Both choosers expect "/usr/bin", since cancelling the first must leave the field as it was.
    ExpectDirectoryChoice cancelDir("", "/usr/bin"), chooseDir(Wx(tools), "/usr/bin");
    ExpectFileChoice cancelFile(ComparerChoice("/usr/bin", "meld", "")),
        chooseFile(ComparerChoice("/usr/bin", "meld", Wx(program)));
    // Added in the order in which the buttons are pressed below.
    hook.AddExpectation(cancelDir);
    hook.AddExpectation(chooseDir);
    hook.AddExpectation(cancelFile);
    hook.AddExpectation(chooseFile);
    EXPECT_EQ(RunSettings([&](SettingsAccess& controls) {
                  Press(controls.RcsPathButton());
                  EXPECT_EQ(controls.RcsPath()->GetValue(), "/usr/bin");
                  Press(controls.RcsPathButton());
                  EXPECT_EQ(controls.RcsPath()->GetValue(), Wx(tools));
                  Press(controls.DiffPathButton());
                  EXPECT_EQ(controls.DiffPath()->GetValue(), "/usr/bin/meld");
                  Press(controls.DiffPathButton());
                  EXPECT_EQ(controls.DiffPath()->GetValue(), Wx(program));
                  // Changed as well, so that Cancel has more than the two paths to discard.
                  controls.DiffOrder()->SetValue(true);
                  Press(controls.Cancel());
              }),
              wxID_CANCEL);
    hook.CheckUnmetExpectations();
    EXPECT_EQ(Stored(),
              (std::vector<std::string>{"/usr/bin", "/usr/bin/meld", "no order", "png", "subdir"}));
}

// Each chooser opens in the folder of its field's value: the comparison
// program's folder whatever options follow it, and the listed directory
// for an empty field.
TEST_F(SettingsTest, ChoosersOpenWhereTheValueIs)
{
    // The folder of sh differs between systems, so the expected one is looked up.
    const wxString shell = FindProgram("sh");
    ASSERT_FALSE(shell.empty());
    MakeDirectory(m_dir);
    // Quotes keep a blank inside the path: "/opt/my tools/diff prog" splits into the folder
    // "/opt/my tools" and the name "diff prog", without --two. A bare "sh -x" is found as a
    // program first, then split.
    const struct
    {
        wxString diff;
        wxString folder;
        wxString name;
    } cases[] = {
        {"/usr/bin/meld", "/usr/bin", "meld"},
        {"\"/opt/my tools/diff prog\" --two", "/opt/my tools", "diff prog"},
        {"sh -x", wxPathOnly(shell), "sh"},
        {"", Wx(m_dir), ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.diff.utf8_string());
        TestModalHook hook;
        ExpectFileChoice cancel(ComparerChoice(c.folder, c.name, ""));
        ExpectDirectoryChoice cancelDir("", Wx(m_dir));
        hook.AddExpectation(cancel);
        hook.AddExpectation(cancelDir);
        RunSettings([&](SettingsAccess& controls) {
            // Typed into the open dialog, not stored beforehand: the chooser goes by what the
            // field holds when its button is pressed.
            controls.DiffPath()->SetValue(c.diff);
            Press(controls.DiffPathButton());
            // Emptied in the field itself, because an empty stored directory would be shown as the
            // program's own.
            controls.RcsPath()->SetValue("");
            Press(controls.RcsPathButton());
            Press(controls.Cancel());
        });
        hook.CheckUnmetExpectations();
    }
}
