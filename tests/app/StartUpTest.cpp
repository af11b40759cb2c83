// Tests of start-up: the configuration directory and the main window.

#include "GuiTest.h"
#include "KestrowFrame.h"
#include "WindowAccess.h"

#include <wx/filefn.h>
#include <wx/filename.h>
#include <wx/stdpaths.h>

using StartUpTest = GuiTest;

TEST_F(StartUpTest, CreatesConfigurationDirectoryNamedAfterProgramUnderHome)
{
    const wxString expected = wxString(m_home) + "/." + wxTheApp->GetAppName();
    // The directory has to be absent beforehand, or its existence after OnInit would not show that
    // start-up made it.
    ASSERT_FALSE(wxDirExists(expected));

    ASSERT_TRUE(App().OnInit());

    EXPECT_EQ(theApp, &App());
    EXPECT_EQ(App().m_userDataDir, expected);
    EXPECT_TRUE(wxDirExists(expected));
    // wxPathOnly drops the file name and the separator before it, so /opt/x/prog gives /opt/x.
    EXPECT_EQ(App().m_settings.programDir, wxPathOnly(wxStandardPaths::Get().GetExecutablePath()));
    EXPECT_FALSE(App().m_settings.programDir.EndsWith("/"));
}

TEST_F(StartUpTest, OpensOneShownMainWindow)
{
    ASSERT_TRUE(App().OnInit());

    // Asserted, not just expected, because GetFirst returns null on an empty list and the next
    // line dereferences it.
    ASSERT_EQ(wxTopLevelWindows.GetCount(), 1u);
    wxWindow* window = wxTopLevelWindows.GetFirst()->GetData();
    EXPECT_NE(dynamic_cast<KestrowFrame*>(window), nullptr);
    EXPECT_TRUE(window->IsShown());
}

TEST_F(StartUpTest, KeepsAnExistingConfigurationDirectory)
{
    const wxString dir = wxString(m_home) + "/." + wxTheApp->GetAppName();
    ASSERT_TRUE(wxMkdir(dir));
    // The marker file shows that start-up leaves the contents alone; a directory removed and made
    // anew would lack it.
    WriteFile((dir + "/kept").utf8_string(), "kept");

    ASSERT_TRUE(App().OnInit());

    EXPECT_EQ(ReadFile((dir + "/kept").utf8_string()), "kept");
}

// A stored size at least as large as the window's least size is taken as
// it is (a smaller one gives way to the controls, as the layout tests show).
TEST_F(StartUpTest, OpensTheFirstRecentDirectoryAtTheStoredGeometry)
{
    const wxString dir = wxString(m_home) + "/." + wxTheApp->GetAppName();
    ASSERT_TRUE(wxMkdir(dir));
    // Written before OnInit, which reads it. Frame holds x, y, width and height, so 15 25 800 460
    // means position (15, 25) and size 800 by 460.
    WriteFile((dir + "/Kestrow.ini").utf8_string(),
              "[Settings]\nFrame=15 25 800 460\n[Recent]\npath1=" + m_root + "\npath2=/srv\n");

    ASSERT_TRUE(App().OnInit());

    KestrowFrame* frame = dynamic_cast<KestrowFrame*>(wxTopLevelWindows.GetFirst()->GetData());
    ASSERT_NE(frame, nullptr);
    EXPECT_EQ(frame->GetSize(), wxSize(800, 460));
    EXPECT_EQ(frame->GetPosition(), wxPoint(15, 25));
    // The size is asserted first so that index 0 below is valid.
    ASSERT_EQ(App().m_settings.recentDirs.size(), 2u);
    EXPECT_EQ(App().m_settings.recentDirs[0], wxString::FromUTF8(m_root));
}

TEST_F(StartUpTest, DirectoryFromTheCommandLineIsListedAndBecomesTheFirstRecent)
{
    const wxString dir = wxString(m_home) + "/." + wxTheApp->GetAppName();
    ASSERT_TRUE(wxMkdir(dir));
    const std::string named = Path("named dir");
    MakeDirectory(named);
    WriteFile(named + "/first.txt", "x\n");
    const wxString namedDir = wxString::FromUTF8(named);
    const wxString root = wxString::FromUTF8(m_root);

    // Already among the recent directories, it moves to the top; new, it
    // is put there.
    for (const bool known : {true, false}) {
        SCOPED_TRACE(known ? "known" : "new");
        // Rewritten in each round, so that both start from a known list: root then named in the
        // first, root alone in the second.
        WriteFile((dir + "/Kestrow.ini").utf8_string(),
                  "[Recent]\npath1=" + m_root + (known ? "\npath2=" + named : "") + "\n");
        // Set before OnInit, which takes the directory to open from here.
        App().m_startDirectory = namedDir;

        ASSERT_TRUE(App().OnInit());

        // The first round's window is not closed here, and wxWidgets appends new top-level windows
        // to the list, so the last one belongs to this round.
        KestrowFrame* frame = dynamic_cast<KestrowFrame*>(wxTopLevelWindows.GetLast()->GetData());
        ASSERT_NE(frame, nullptr);
        KestrowFrameAccess w(frame);
        EXPECT_EQ(w.CurrentDir(), namedDir);
        // The listing is filled by a scan that may still run after OnInit returns, so rows are
        // counted only once it has ended.
        ASSERT_TRUE(Eventually([&w] { return !w.Scanning(); }));
        ASSERT_EQ(w.RowCount(), 1u);
        EXPECT_EQ(w.Model()->CellText(0, 0), "first.txt");
        // Both rounds end with the same two entries: the known directory is moved, not duplicated.
        EXPECT_EQ(App().m_settings.recentDirs,
                  wxArrayString(2, std::vector<wxString>{namedDir, root}.data()));
    }
}
