// Tests of the settings file: what is read, written and kept.

#include "GuiTest.h"
#include "KestrowSettings.h"
#include "WindowAccess.h"
#include "ini.h"

#include <array>
#include <chrono>
#include <random>
#include <signal.h>
#include <sys/inotify.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace {

// Drives the application's own LoadSettings and SaveSettings against a settings file under the
// test's home folder. A test either writes the file by hand, loads it and looks at the
// application's m_settings, or fills m_settings, saves and looks at the file. Where both
// directions are tried, m_settings is cleared or changed between save and load, so that what is
// compared came from the file and not from memory. The last two tests go further: one kills a
// separate saving program over and over, the other plays restarts of the application and answers
// its settings dialog.
class ConfigurationStoreTest : public GuiTest
{
protected:
    // The path the application itself loads from and saves to, so a test can prepare the file
    // before Load or inspect it after a save.
    std::string IniPath() const { return m_home + "/Kestrow.ini"; }

    // Null for position or size means the caller does not want the window's geometry; the other
    // settings load all the same.
    void Load(wxPoint* position = nullptr, wxSize* size = nullptr)
    {
        App().LoadSettings(position, size);
    }

    // The key names of [Recent] in the order the file holds them. IniKeyName is asked for index 0,
    // 1, 2 and so on until it returns no length, so comparing the result checks names, order and
    // that nothing else is there.
    std::vector<std::string> RecentKeys() const
    {
        std::vector<std::string> keys;
        char buffer[INI_LINE_SIZE];
        for (int i = 0; IniKeyName("Recent", i, buffer, sizeof buffer, IniPath().c_str()) > 0; ++i)
            keys.push_back(buffer);
        return keys;
    }
};

} // namespace

// Four numbers, x y width height, each read on its own: one that cannot be read becomes -1 without
// spooiling those after it. So "-5 +7 abc 9" gives position -5,7 and size -1,9. Letters after
// digits are dropped (12px is 12), a number too large for its field counts as unreadable, and a
// fifth number is ignored.
TEST_F(ConfigurationStoreTest, FrameGeometryIsParsedFieldByField)
{
    const struct
    {
        const char* text;
        wxPoint position;
        wxSize size;
    } cases[] = {
        {"", {-1, -1}, {-1, -1}},
        {"1 2 3 4", {1, 2}, {3, 4}},
        {"100 200", {100, 200}, {-1, -1}},
        {"10 20 30 40 50", {10, 20}, {30, 40}},
        {"-5 +7 abc 9", {-5, 7}, {-1, 9}},
        {"12px 7 640 480x", {12, 7}, {640, 480}},
        {"99999999999 1 2 3", {-1, 1}, {2, 3}},
        {"garbage", {-1, -1}, {-1, -1}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        ASSERT_TRUE(IniWriteString("Settings", "Frame", c.text, IniPath().c_str()));
        // Starts from 0 rather than -1, so that a -1 found afterwards was put there by the load
        // and is not a leftover.
        wxPoint position(0, 0);
        wxSize size(0, 0);
        Load(&position, &size);
        EXPECT_EQ(position, c.position);
        EXPECT_EQ(size, c.size);
    }

    // Without places for the geometry the settings still load.
    ASSERT_TRUE(IniWriteString("Settings", "RCS", "/opt/rcs", IniPath().c_str()));
    Load(nullptr, nullptr);
    EXPECT_EQ(App().m_settings.rcsDir, "/opt/rcs");
}

TEST_F(ConfigurationStoreTest, MissingFileGivesDefaultsAndFallbacks)
{
    Load();

    // The fallbacks depend on what the machine running the test has installed, so the expected
    // value is worked out the same way: the path when the program exists, empty when it does not.
    EXPECT_EQ(App().m_settings.rcsDir, access("/usr/bin/rcs", F_OK) == 0 ? "/usr/bin" : "");
    EXPECT_EQ(App().m_settings.diffTool, access("/usr/bin/meld", F_OK) == 0 ? "/usr/bin/meld" : "");
    EXPECT_FALSE(App().m_settings.diffOrder);
    EXPECT_EQ(App().m_settings.binaryExtensions,
              "bin bmp doc docx exe jpg jpeg obj ods odt pdf png xls xlsx zip");
    EXPECT_TRUE(App().m_settings.useRcsSubdir);
    EXPECT_TRUE(App().m_settings.recentDirs.empty());
}

// A stored path is taken as it stands, with its spaces and arguments, whether or not such a
// program exists. An empty Binary is different: it counts as not set and brings back the default
// list, whereas an empty Diff is kept as the user's choice.
TEST_F(ConfigurationStoreTest, StoredValuesWinOverFallbacksAndDefaults)
{
    WriteFile(IniPath(), "[Settings]\n"
                         "RCS=/opt/rcs tools\n"
                         "Diff=/nowhere/diff -x\n"
                         "Diff-order=yes\n"
                         "Binary=\n");
    Load();

    EXPECT_EQ(App().m_settings.rcsDir, "/opt/rcs tools");
    EXPECT_EQ(App().m_settings.diffTool, "/nowhere/diff -x");
    EXPECT_TRUE(App().m_settings.diffOrder);
    EXPECT_EQ(App().m_settings.binaryExtensions,
              "bin bmp doc docx exe jpg jpeg obj ods odt pdf png xls xlsx zip");
}

// The words no, false and 0 turn the flag off. A text that is neither yes nor no, such as "maybe"
// or an empty one, leaves the default, which is on.
TEST_F(ConfigurationStoreTest, RcsDirectoryFlagFollowsTheBooleanRule)
{
    const struct
    {
        const char* text;
        bool expected;
    } cases[] = {{"no", false},   {"false", false}, {"0", false},
                 {"maybe", true}, {"yes", true},    {"", true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        ASSERT_TRUE(IniWriteString("Settings", "RCS-dir", c.text, IniPath().c_str()));
        Load();
        EXPECT_EQ(App().m_settings.useRcsSubdir, c.expected);
    }
}

// Reading stops at the first number missing: with path1, path2 and path4 stored, path3 ends the
// list and /four is not loaded. A save must therefore number its entries without gaps.
TEST_F(ConfigurationStoreTest, RecentDirectoriesLoadUpToTheFirstGap)
{
    WriteFile(IniPath(), "[Recent]\npath1=/one\npath2=/two\npath4=/four\n");
    Load();
    EXPECT_EQ(App().m_settings.recentDirs,
              wxArrayString(2, std::array<wxString, 2>{"/one", "/two"}.data()));
}

TEST_F(ConfigurationStoreTest, AtMostFortyRecentDirectoriesAreSaved)
{
    // Keys past the limit from an earlier, longer list. The save has to remove them, not just
    // write path1 to path40 over what is there.
    WriteFile(IniPath(), "[Recent]\npath41=/stale\npath50=/stale\n");
    for (int i = 1; i <= 45; ++i)
        App().m_settings.recentDirs.Add(wxString::Format("/dir/%d", i));

    App().SaveSettings(nullptr, nullptr);

    std::vector<std::string> expected;
    for (int i = 1; i <= 40; ++i)
        expected.push_back("path" + std::to_string(i));
    EXPECT_EQ(RecentKeys(), expected);
    App().m_settings.recentDirs.clear();
    Load();
    ASSERT_EQ(App().m_settings.recentDirs.size(), 40u);
    // Index 39 is the fortieth entry, so the cut falls at the end: /dir/1 to /dir/40 stay and
    // /dir/41 to /dir/45 are dropped.
    EXPECT_EQ(App().m_settings.recentDirs[39], "/dir/40");
}

// A save writes the whole file once, into its replacement, which is renamed
// over it: the file itself is never opened for writing, and what else it
// held (a comment, a key of the user's) stays.
TEST_F(ConfigurationStoreTest, SavingWritesTheWholeFileOnce)
{
    WriteFile(IniPath(), "; my notes\n[Settings]\nRCS=/old\nMine=kept\n[Recent]\npath1=/a\n");
    for (int i = 1; i <= 5; ++i)
        App().m_settings.recentDirs.Add(wxString::Format("/dir/%d", i));
    // Non-blocking, so that the reading loop below ends once the queued events are used up instead
    // of waiting for more.
    const int watch = inotify_init1(IN_NONBLOCK);
    ASSERT_GE(watch, 0);
    // The folder is watched rather than the file, since the rename puts another file in its place
    // and the replacement has to be seen too. The watch starts after the test's own WriteFile,
    // whose write would otherwise be among the events.
    ASSERT_GE(inotify_add_watch(watch, m_home.c_str(), IN_CLOSE_WRITE | IN_MOVED_TO), 0);

    const wxPoint position(1, 2);
    const wxSize size(300, 200);
    App().SaveSettings(&position, &size);

    std::vector<std::string> events;
    // Aligned because the bytes are read in place as inotify_event structures.
    alignas(inotify_event) char buffer[4096];
    ssize_t length;
    // One read may bring several events, so the inner loop walks through the buffer until the
    // length read is used up.
    while ((length = read(watch, buffer, sizeof buffer)) > 0)
        for (char* at = buffer; at < buffer + length;) {
            const auto* event = reinterpret_cast<const inotify_event*>(at);
            events.push_back(std::string(event->mask & IN_MOVED_TO ? "renamed to " : "written ") +
                             event->name);
            // Events vary in size: len counts the name that follows the fixed part, including the
            // zero bytes that pad it.
            at += sizeof(inotify_event) + event->len;
        }
    close(watch);
    // The exact list, in order: a second write of the replacement, or a direct write of
    // Kestrow.ini, would add an entry and fail.
    EXPECT_EQ(events, (std::vector<std::string>{"written Kestrow.in~", "renamed to Kestrow.ini"}));
    const std::string saved = ReadFile(IniPath());
    // Finding the text with rfind at position 0 asks whether the file begins with it, so the
    // user's comment is still the first line.
    EXPECT_EQ(saved.rfind("; my notes\n[Settings]\n", 0), 0u) << saved;
    EXPECT_NE(saved.find("Mine=kept\n"), std::string::npos) << saved;
    EXPECT_NE(saved.find("Frame=1 2 300 200\n"), std::string::npos) << saved;
    EXPECT_NE(saved.find("path5=/dir/5\n"), std::string::npos) << saved;
}

// The sort order, and the widths of the history graph and of the comparison
// window's file list, where they are in range.
TEST_F(ConfigurationStoreTest, StoredSortOrderIsReadWhereItNamesAColumn)
{
    // A column counts from -1 to 6 and a width from 0 to 4000, both ends included. Outside the
    // range, or where the text is no number, the default is used: column 7 becomes -1, width 4001
    // becomes 0.
    const struct
    {
        const char *column, *ascending, *graph;
        int expectedColumn;
        bool expectedAscending;
        int expectedGraph;
    } cases[] = {{"3", "0", "250", 3, false, 250}, {"6", "1", "4000", 6, true, 4000},
                 {"-1", "no", "0", -1, false, 0},  {"7", "0", "4001", -1, false, 0},
                 {"-2", "1", "-5", -1, true, 0},   {"size", "yes", "wide", -1, true, 0},
                 {"", "", "", -1, true, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.column) + " " + c.ascending + " " + c.graph);
        ASSERT_TRUE(IniWriteString("Settings", "SortColumn", c.column, IniPath().c_str()));
        ASSERT_TRUE(IniWriteString("Settings", "SortAscending", c.ascending, IniPath().c_str()));
        ASSERT_TRUE(IniWriteString("Settings", "HistoryGraph", c.graph, IniPath().c_str()));
        // Both widths get the same text, as they follow the same range and default.
        ASSERT_TRUE(IniWriteString("Settings", "ComparisonFiles", c.graph, IniPath().c_str()));
        Load();
        EXPECT_EQ(App().m_settings.sortColumn, c.expectedColumn);
        EXPECT_EQ(App().m_settings.sortAscending, c.expectedAscending);
        EXPECT_EQ(App().m_settings.historyGraphWidth, c.expectedGraph);
        EXPECT_EQ(App().m_settings.comparisonFilesWidth, c.expectedGraph);
    }
}

// The values are ones an ini file could easily spoil: quotes at the start, a semicolon and a hash
// sign that might pass for comments, spaces, and letters outside ASCII.
TEST_F(ConfigurationStoreTest, SavedConfigurationReadsBackTheSame)
{
    App().m_settings.rcsDir = "/opt/my rcs";
    App().m_settings.diffTool = "\"/opt/a diff\" --flag ;x";
    App().m_settings.diffToolChosen = true;
    App().m_settings.diffOrder = true;
    App().m_settings.binaryExtensions = "png zip";
    App().m_settings.useRcsSubdir = false;
    App().m_settings.sudoWithin = "/etc:/srv/www";
    App().m_settings.recentDirs.Add("/home/me/notes");
    App().m_settings.recentDirs.Add(wxString::FromUTF8("/home/me/R\xC3\xA9sum\xC3\xA9 # 2"));
    const wxPoint position(12, 34);
    const wxSize size(640, 480);
    App().SaveSettings(&position, &size);

    const wxArrayString recent = App().m_settings.recentDirs;
    // Every setting compared below is first moved away from its saved value, the flags to their
    // opposite, so a key that was not stored or not read shows up.
    App().m_settings.rcsDir = App().m_settings.diffTool = App().m_settings.binaryExtensions = "";
    App().m_settings.diffOrder = false;
    App().m_settings.useRcsSubdir = true;
    App().m_settings.sudoWithin = "";
    App().m_settings.recentDirs.clear();
    wxPoint loadedPosition;
    wxSize loadedSize;
    Load(&loadedPosition, &loadedSize);

    EXPECT_EQ(App().m_settings.rcsDir, "/opt/my rcs");
    EXPECT_EQ(App().m_settings.diffTool, "\"/opt/a diff\" --flag ;x");
    EXPECT_TRUE(App().m_settings.diffOrder);
    EXPECT_EQ(App().m_settings.binaryExtensions, "png zip");
    EXPECT_FALSE(App().m_settings.useRcsSubdir);
    EXPECT_EQ(App().m_settings.sudoWithin, "/etc:/srv/www");
    EXPECT_EQ(App().m_settings.recentDirs, recent);
    EXPECT_EQ(loadedPosition, position);
    EXPECT_EQ(loadedSize, size);
}

// Frame is the one setting changed, and its line is rewritten without the spaces around the equals
// sign. The other lines of [Settings] keep their spacing and trailing comment. Keys the file
// lacked go to the end of their section, after its blank line, and path1 is written anew although
// its value is the same.
TEST_F(ConfigurationStoreTest, HandEditedFileKeepsEverythingButTheChangedKeys)
{
    WriteFile(IniPath(), "; Kestrow settings, edited by hand\n"
                         "[Settings]\n"
                         "Frame = 10 20 700 500\n"
                         "RCS   =   /usr/bin   ; where the tools are\n"
                         "Diff=\"/usr/bin/meld\"\n"
                         "Diff-order = 0\n"
                         "Binary = bin png\n"
                         "RCS-dir=1\n"
                         "\n"
                         "[Recent]\n"
                         "path1 = /home/me/notes\n");
    wxPoint position;
    wxSize size;
    Load(&position, &size);
    // Just the position moves; the size stays as loaded, so Frame must become 30 40 700 500.
    position = wxPoint(30, 40);

    App().SaveSettings(&position, &size);

    EXPECT_EQ(ReadFile(IniPath()), "; Kestrow settings, edited by hand\n"
                                   "[Settings]\n"
                                   "Frame=30 40 700 500\n"
                                   "RCS   =   /usr/bin   ; where the tools are\n"
                                   "Diff=\"/usr/bin/meld\"\n"
                                   "Diff-order = 0\n"
                                   "Binary = bin png\n"
                                   "RCS-dir=1\n"
                                   "\n"
                                   "Filter=0\n" // the keys the file did not have
                                   "Subfolders=0\n"
                                   "SortColumn=-1\n"
                                   "SortAscending=1\n"
                                   "HistoryGraph=0\n"
                                   "ComparisonFiles=0\n"
                                   "SudoWithin=\n"
                                   "[Recent]\n"
                                   "path1=/home/me/notes\n");
}

TEST_F(ConfigurationStoreTest, DirectoryNamedWithALineBreakIsNotRemembered)
{
    WriteFile(IniPath(), "[Settings]\nRCS=/usr/bin\n");
    App().m_settings.rcsDir = "/usr/bin";
    App().m_settings.recentDirs.Add("/a");
    // Written as it is, this name would spread over three lines and read back as a section header
    // and an RCS key of its own. The entry is left out whole rather than shortened, as is the one
    // ending in a carriage return.
    App().m_settings.recentDirs.Add("/home/me/x\n[Settings]\nRCS=/tmp/evil");
    App().m_settings.recentDirs.Add("/b\r");
    App().m_settings.recentDirs.Add("/c");

    App().SaveSettings(nullptr, nullptr);
    App().m_settings.recentDirs.clear();
    Load();

    EXPECT_EQ(App().m_settings.rcsDir, "/usr/bin");
    // The entries left are numbered anew, /a as path1 and /c as path2; a gap where the others
    // stood would have ended the list after /a.
    EXPECT_EQ(App().m_settings.recentDirs,
              wxArrayString(2, std::array<wxString, 2>{"/a", "/c"}.data()));
    EXPECT_EQ(ReadFile(IniPath()).find("evil"), std::string::npos);
}

// A save killed at any moment leaves the settings file whole: the old or
// the new content, byte for byte, and what the killed save left behind
// does not stop the next one.
TEST_F(ConfigurationStoreTest, SettingsSurviveASaveKilledAtAnyMoment)
{
    const std::string a = Path("a.ini");
    const std::string b = Path("b.ini");
    // The two contents a save may leave are made first, by the same program that is killed later,
    // so that the comparison can be exact.
    ASSERT_EQ(RunProgram({KESTROW_SAVE_LOOP, a, "a"}).status, 0);
    ASSERT_EQ(RunProgram({KESTROW_SAVE_LOOP, b, "b"}).status, 0);
    const std::string first = ReadFile(a);
    const std::string second = ReadFile(b);
    // Guards of the test itself: equal contents could not tell old from new, and path40 shows that
    // the list saved is a full one.
    ASSERT_NE(first, second);
    ASSERT_NE(first.find("path40="), std::string::npos);

    const std::string file = Path("Kestrow.ini");
    WriteFile(file, first);
    // A fixed seed gives the same series of delays in each run, though where in a save a kill
    // falls still varies.
    std::mt19937 random(1217);
    int sawFirst = 0, sawSecond = 0;
    for (int round = 0; round < 40; ++round) {
        ProcessGroup saving({KESTROW_SAVE_LOOP, file, "loop"});
        // Between 5 and just under 255 milliseconds, enough spread to hit the program at different
        // points of its loop.
        std::this_thread::sleep_for(std::chrono::microseconds(5000 + random() % 250000));
        saving.Signal(SIGKILL);
        const std::optional<int> status = saving.WaitForExit(std::chrono::seconds(30));
        // The program must have died by the signal; had it ended by itself, the round would have
        // shown nothing about an interrupted save.
        ASSERT_TRUE(status && WIFSIGNALED(*status)) << "round " << round;

        // The file is not put back between rounds, so each save starts from what the kill before
        // it left in the folder.
        const std::string content = ReadFile(file);
        ASSERT_TRUE(content == first || content == second) << "round " << round << ":\n" << content;
        (content == first ? sawFirst : sawSecond)++;
    }
    // Both contents were caught, so the kills fell at varied moments.
    EXPECT_GT(sawFirst, 0);
    EXPECT_GT(sawSecond, 0);
    // After the last kill an undisturbed save must still succeed and bring exactly its own
    // content, whatever was left lying about.
    ASSERT_EQ(RunProgram({KESTROW_SAVE_LOOP, file, "b"}).status, 0);
    EXPECT_EQ(ReadFile(file), second);
}

// A comparison program never set is the default one wherever it is
// installed, and is not stored; one the user set, empty included, is kept
// across restarts whether the default one is there or not.
TEST_F(ConfigurationStoreTest, AnEmptyDiffStaysEmpty)
{
    const wxString meld = wxString::FromUTF8(Path("bin/meld"));
    // Puts the application's default comparison program back when the test ends, also when a
    // failed ASSERT returns early. The member app must stay declared before the member before,
    // which is initialized from it, and the guard must be made before the default is changed
    // below.
    struct Comparer
    {
        KestrowApp& app;
        const wxString before = app.m_defaultComparer;
        ~Comparer() { app.m_defaultComparer = before; }
    } kept{App()};
    App().m_defaultComparer = meld;
    // An empty file stands in for the program. Removing one that is not there fails without harm,
    // as happens in the first restart.
    const auto install = [this](bool installed) {
        if (installed) {
            MakeDirectory(Path("bin"));
            WriteFile(Path("bin/meld"), "");
        } else {
            unlink(Path("bin/meld").c_str());
        }
    };
    // Restarts: load, save as a closing window does, with the default
    // comparison program installed or not at each start.
    const auto restart = [this, &install](bool installed) {
        install(installed);
        Load();
        App().SaveSettings(nullptr, nullptr);
        return App().m_settings.diffTool;
    };

    EXPECT_EQ(restart(false), "");
    // The key must be missing, not empty: an empty one means the user wants no program and would
    // keep the default from being found later.
    EXPECT_FALSE(IniHasKey("Settings", "Diff", IniPath().c_str()));
    EXPECT_EQ(restart(true), meld) << "installed since";
    EXPECT_EQ(restart(false), "") << "gone again";
    EXPECT_EQ(restart(true), meld);

    // The user empties the field in the settings: Kestrow's own window.
    WhenShown<KestrowSettings>([meld](KestrowSettings& shown) {
        SettingsAccess controls(&shown);
        EXPECT_EQ(controls.DiffPath()->GetValue(), meld);
        controls.DiffPath()->SetValue("");
        Press(controls.OK());
    });
    {
        KestrowSettings dialog(nullptr, App().m_settings, wxString::FromUTF8(m_home));
        ASSERT_EQ(dialog.ShowModal(), wxID_OK);
        App().m_settings = dialog.Chosen();
    }
    App().SaveSettings(nullptr, nullptr);
    // The program is there, gone and there again, and the empty choice has to outlast all three
    // starts, each of which also saves.
    for (bool installed : {true, false, true})
        EXPECT_EQ(restart(installed), "") << installed;

    // Leaving the field as shown is no choice: the default stays the default.
    ASSERT_EQ(unlink(IniPath().c_str()), 0);
    EXPECT_EQ(restart(true), meld);
    WhenShown<KestrowSettings>([](KestrowSettings& shown) {
        SettingsAccess controls(&shown);
        // Another setting is changed so that the dialog has something to hand back, while the
        // field of the comparison program is left alone.
        controls.DiffOrder()->SetValue(true);
        Press(controls.OK());
    });
    {
        KestrowSettings dialog(nullptr, App().m_settings, wxString::FromUTF8(m_home));
        ASSERT_EQ(dialog.ShowModal(), wxID_OK);
        App().m_settings = dialog.Chosen();
    }
    App().SaveSettings(nullptr, nullptr);
    // With the program gone the result must be empty; had pressing OK stored the path shown, that
    // path would still come back here.
    EXPECT_EQ(restart(false), "");
    EXPECT_TRUE(App().m_settings.diffOrder);
}
