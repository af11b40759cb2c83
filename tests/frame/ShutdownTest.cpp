// Tests of what closing the main window stores.

#include "WindowAccess.h"
#include "GuiTest.h"
#include "ini.h"
#include "TemporaryFiles.h"

#include <wx/filefn.h>

using ShutdownTest = GuiTest;

// Closes a window, reads the ini file it leaves, then opens a second window from the stored
// settings to see that they bring back the same folder, entries and size.
TEST_F(ShutdownTest, ClosingStoresPathBoxEntriesGeometryAndRemovesTemporaryFiles)
{
    KestrowFrame* frame = App().CreateMainWindow(wxPoint(20, 30), wxSize(700, 450));
    frame->Show();
    Flush();
    KestrowFrameAccess w(frame);
    std::vector<std::string> dirs;
    // The names run backwards so that the box's own order can be told from a sorted one: e goes in
    // first and must come back as path1, a as path5.
    for (const char* name : {"e", "d", "c", "b", "a"}) {
        dirs.push_back(Path(name));
        MakeDirectory(dirs.back());
        WriteFile(dirs.back() + "/in-" + name + ".txt", name);
        w.ComboPath()->Append(wxString::FromUTF8(dirs.back()));
    }
    const wxString temporary = NewCopyFolder() + "/main-1.1.c";
    WriteFile(temporary.utf8_string(), "revision");
    // Read from the frame, since a window manager may not grant the position and size asked for,
    // and before Close, after which the frame is gone.
    const wxPoint position = frame->GetPosition();
    const wxSize size = frame->GetSize();

    EXPECT_TRUE(frame->Close());
    // wxWidgets deletes a closed frame only later, once pending events have run.
    Flush();

    EXPECT_TRUE(wxTopLevelWindows.empty());
    const std::string ini = m_home + "/Kestrow.ini";
    char buffer[INI_LINE_SIZE];
    for (int i = 0; i < 5; ++i) {
        const std::string key = "path" + std::to_string(i + 1);
        IniReadString("Recent", key.c_str(), "", buffer, sizeof buffer, ini.c_str());
        EXPECT_EQ(buffer, dirs[i]);
    }
    EXPECT_FALSE(IniHasKey("Recent", "path6", ini.c_str()));
    IniReadString("Settings", "Frame", "", buffer, sizeof buffer, ini.c_str());
    EXPECT_EQ(
        std::string(buffer),
        wxString::Format("%d %d %d %d", position.x, position.y, size.x, size.y).utf8_string());
    EXPECT_FALSE(PathExists(temporary.utf8_string()));

    wxPoint storedPosition;
    wxSize storedSize;
    // Emptied so that the entries checked below can come only from the ini file.
    App().m_settings.recentDirs.clear();
    App().LoadSettings(&storedPosition, &storedSize);
    KestrowFrameAccess restarted(App().CreateMainWindow(storedPosition, storedSize));
    EXPECT_EQ(restarted.CurrentDir(), wxString::FromUTF8(dirs[0]));
    ASSERT_TRUE(Eventually([&restarted] { return !restarted.Scanning(); }));
    ASSERT_EQ(restarted.RowCount(), 1u);
    EXPECT_EQ(restarted.Model()->CellText(0, 0), "in-e.txt");
    EXPECT_EQ(restarted.ComboPath()->GetStrings(), App().m_settings.recentDirs);
    EXPECT_EQ(restarted.ComboPath()->GetCount(), 5u);
    EXPECT_EQ(restarted.f->GetSize(), size);
}
