// Tests of the main window's layout and geometry.

#include "FrameTest.h"
#include "GuiTest.h"
#include "WindowAccess.h"

#include <wx/display.h>
#include <wx/filefn.h>
#include <wx/uiaction.h>

#include <map>

#include <gtk/gtk.h>

namespace {

class MainWindowLayoutTest : public GuiTest
{
protected:
    KestrowFrame* Open(const wxPoint& position = wxPoint(-1, -1),
                       const wxSize& size = wxSize(-1, -1))
    {
        KestrowFrame* frame = App().CreateMainWindow(position, size);
        frame->Show();
        Flush();
        return frame;
    }
};

struct ButtonCase
{
    const char* label;   // as it reads
    char mnemonic;       // the underlined letter, or 0
    const char* tooltip; // empty: the button has none
    wxButton* (KestrowFrameAccess::*button)() const;
};

} // namespace

// The least size holds every control at its natural size, and never less
// than 520 pixels across.
TEST_F(MainWindowLayoutTest, HasTitleIconAndMinimumWidth)
{
    KestrowFrame* frame = Open();

    EXPECT_EQ(frame->GetTitle(), "Kestrow");
    EXPECT_GE(frame->GetMinSize().GetWidth(), 520);
    EXPECT_EQ(frame->GetMinSize(), frame->ClientToWindowSize(frame->GetSizer()->CalcMin()));
    EXPECT_GE(frame->GetSize().GetWidth(), frame->GetMinSize().GetWidth());
    ASSERT_EQ(frame->GetIcons().GetIconCount(), 1u);
    const wxIcon icon = frame->GetIcons().GetIconByIndex(0);
    ASSERT_TRUE(icon.IsOk());
    EXPECT_EQ(icon.GetWidth(), 64);
    EXPECT_EQ(icon.GetHeight(), 64);
}

// A native list of one row height (it never measures rows it does not
// show), with type-ahead search on the names.
TEST_F(MainWindowLayoutTest, ListIsANativeListOfSixColumnsInOrder)
{
    KestrowFrameAccess w(Open());

    const char* const headings[] = {"Name", "Date", "Size", "Version", "Status", "Lock"};
    ASSERT_EQ(w.List()->GetColumnCount(), 6u);
    for (unsigned column = 0; column < 6; ++column) {
        wxDataViewColumn* shown = w.List()->GetColumn(column);
        EXPECT_EQ(shown->GetTitle(), headings[column]);
        EXPECT_EQ(shown->GetModelColumn(), column);
        EXPECT_EQ(shown->GetAlignment(), wxALIGN_LEFT);
    }
    EXPECT_TRUE(w.List()->HasFlag(wxDV_MULTIPLE));
    GtkTreeView* view = GTK_TREE_VIEW(w.List()->GtkGetTreeView());
    EXPECT_TRUE(gtk_tree_view_get_fixed_height_mode(view));
    EXPECT_TRUE(gtk_tree_view_get_enable_search(view));
    EXPECT_EQ(gtk_tree_view_get_search_column(view), 0);
}

TEST_F(MainWindowLayoutTest, ButtonsHaveTheirLabelsAndTooltips)
{
    KestrowFrameAccess w(Open());

    const ButtonCase cases[] = {
        {"...", 0, "", &KestrowFrameAccess::Browse},
        {"Settings", 'S', "", &KestrowFrameAccess::Settings},
        {"Check In", 'I', "Checks in the file, and optionally unlocks it.",
         &KestrowFrameAccess::CheckIn},
        {"Check Out", 'O', "Checks out the file, and locks it.", &KestrowFrameAccess::CheckOut},
        {"Compare", 'C', "Shows the changes in the working file relative to the repository.",
         &KestrowFrameAccess::Compare},
        {"History", 'H', "Show the change log of the file.", &KestrowFrameAccess::History},
        {"Tags", 'T',
         "List tag names.\nAdd a tag for the current version of all files.\n"
         "Roll back the files to the version of a tag.",
         &KestrowFrameAccess::Tags},
    };
    for (const ButtonCase& c : cases) {
        SCOPED_TRACE(c.label);
        wxButton* button = (w.*c.button)();
        EXPECT_EQ(button->GetLabelText(), c.label);
        wxString marked = c.label;
        if (c.mnemonic)
            marked.insert(marked.find(c.mnemonic), "&");
        EXPECT_EQ(button->GetLabel(), marked);
        EXPECT_EQ(button->GetToolTipText(), c.tooltip);
        // Wide enough to show the label whole.
        EXPECT_GE(button->GetSize().GetWidth(), button->GetBestSize().GetWidth());
    }
    EXPECT_EQ(w.StaticPath()->GetLabel(), "&Path");
    EXPECT_EQ(w.StaticPath()->GetLabelText(), "Path");
    EXPECT_EQ(w.Hyperlink()->GetLabel(), "Morvalen");
    EXPECT_TRUE(w.Hyperlink()->GetURL().StartsWith("https://"));
}

TEST_F(MainWindowLayoutTest, RefreshTimerRunsEverySecond)
{
    KestrowFrameAccess w(Open());

    EXPECT_TRUE(w.Timer().IsRunning());
    EXPECT_EQ(w.Timer().GetInterval(), 1000);
    EXPECT_FALSE(w.Timer().IsOneShot());
    EXPECT_EQ(w.Timer().GetOwner(), w.f);
}

TEST_F(MainWindowLayoutTest, WithoutRecentDirectoriesShowsWorkingDirectory)
{
    KestrowFrameAccess w(Open());

    EXPECT_EQ(w.CurrentDir(), wxGetCwd());
    EXPECT_EQ(w.ComboPath()->GetValue(), wxGetCwd());
    EXPECT_EQ(w.ComboPath()->GetCount(), 0u);
}

TEST_F(MainWindowLayoutTest, RecentDirectoriesFillPathBoxUpToFirstEmptyEntry)
{
    App().m_settings.recentDirs = wxArrayString();
    for (const char* dir : {"/srv/one", "/srv/two", "", "/srv/after-gap"})
        App().m_settings.recentDirs.Add(dir);

    KestrowFrameAccess w(Open());

    EXPECT_EQ(w.CurrentDir(), "/srv/one");
    EXPECT_EQ(w.ComboPath()->GetValue(), "/srv/one");
    ASSERT_EQ(w.ComboPath()->GetCount(), 2u);
    EXPECT_EQ(w.ComboPath()->GetString(0), "/srv/one");
    EXPECT_EQ(w.ComboPath()->GetString(1), "/srv/two");
}

// The first start, with no stored geometry: every column whole, the
// longest name included, and fifteen rows, centred on the work area.
TEST_F(MainWindowLayoutTest, FirstStartShowsEveryColumnAndFifteenRows)
{
    const std::string dir = Path("work");
    MakeDirectory(dir);
    for (int i = 0; i < 30; ++i)
        WriteFile(dir + "/file" + std::to_string(i), "x\n");
    const std::string longName = "a-rather-long-name-of-a-configuration-file.conf";
    WriteFile(dir + "/" + longName, "x\n");
    App().m_settings.recentDirs.Add(wxString::FromUTF8(dir));
    KestrowFrameAccess w(Open());
    Flush();

    wxDataViewCtrl* list = w.List();
    const wxSize client = list->GetClientSize();
    int total = 0;
    for (unsigned column = 0; column < list->GetColumnCount(); ++column)
        total += list->GetColumn(column)->GetWidth();
    EXPECT_LE(total, client.GetWidth());
    EXPECT_GT(list->GetColumn(0)->GetWidth(), list->GetTextExtent(longName).GetWidth());
    const wxRect first = list->GetItemRect(w.Model()->GetItem(0));
    const wxRect second = list->GetItemRect(w.Model()->GetItem(1));
    const int pitch = second.y - first.y;
    ASSERT_GT(pitch, 0);
    EXPECT_GE((client.GetHeight() - first.y) / pitch, 15) << "pitch " << pitch;

    const wxRect screen = wxDisplay(w.f).GetClientArea();
    const wxRect rect = w.f->GetRect();
    EXPECT_TRUE(screen.Contains(rect))
        << rect.x << "," << rect.y << " " << rect.width << "x" << rect.height;
    EXPECT_NEAR(rect.x + rect.width / 2, screen.x + screen.width / 2, 30);
    // A large screen gives the list room: two-thirds of it at least.
    EXPECT_GE(rect.width, screen.width * 2 / 3);
    EXPECT_GE(rect.height, screen.height * 2 / 3);
}

TEST_F(MainWindowLayoutTest, StoredPositionWithoutSizeMovesOnly)
{
    KestrowFrame* reference = Open();
    const wxSize laidOut = reference->GetSize();
    delete reference;

    KestrowFrame* frame = Open(wxPoint(40, 60), wxSize(-1, -1));

    EXPECT_EQ(frame->GetPosition(), wxPoint(40, 60));
    EXPECT_EQ(frame->GetSize(), laidOut);
}

namespace {

// The buttons whose labels must show whole.
std::vector<wxButton*> ButtonsOf(const KestrowFrameAccess& w)
{
    return {w.Browse(),  w.Settings(), w.CheckIn(), w.CheckOut(),
            w.Compare(), w.History(),  w.Log(),     w.Tags()};
}

} // namespace

// A stored size smaller than the controls need gives way to their natural
// sizes, the list's headings and a tree's folder column included; a long
// line below the list wraps within the window instead of widening it.
TEST_F(MainWindowLayoutTest, StoredSizeTooSmallForTheControlsGivesWay)
{
    const std::string dir = Path("work");
    MakeDirectory(dir + "/sub");
    WriteFile(dir + "/sub/a-file", "x\n");
    App().m_settings.recentDirs.Add(wxString::FromUTF8(dir));
    App().m_settings.subfolders = true;
    KestrowFrameAccess w(Open(wxPoint(10, 20), wxSize(300, 200)));
    ASSERT_TRUE(Eventually([&w] { return !w.Scanning(); }));
    Flush();

    const wxSize shown = w.f->GetSize();
    EXPECT_GE(shown.x, w.f->GetMinSize().x);
    EXPECT_GE(shown.y, w.f->GetMinSize().y);
    for (wxButton* button : ButtonsOf(w)) {
        SCOPED_TRACE(button->GetLabelText());
        EXPECT_GE(button->GetSize().x, button->GetBestSize().x);
        EXPECT_LE(button->GetRect().GetRight(), w.f->GetClientSize().x);
    }
    int headings = 0;
    for (unsigned column = 0; column < w.List()->GetColumnCount(); ++column)
        headings += w.List()->GetColumn(column)->GetWidth();
    EXPECT_LE(headings, w.List()->GetClientSize().x);

    wxString longLine = "The line";
    for (int words = 0; words < 40; ++words)
        longLine += " and a word";
    w.PlaceLine()->SetLabel(longLine);
    w.PlaceLine()->Show();
    w.f->Layout();
    Flush();
    EXPECT_EQ(w.f->GetSize().x, shown.x);
    EXPECT_EQ(w.PlaceLine()->GetLabel(), longLine);
    EXPECT_LE(w.PlaceLine()->GetRect().GetRight(), w.f->GetClientSize().x);
    EXPECT_GT(w.PlaceLine()->GetSize().y, 2 * w.PlaceLine()->GetCharHeight());
}

TEST_F(MainWindowLayoutTest, StoredSizeIsApplied)
{
    KestrowFrame* frame = Open(wxPoint(10, 20), wxSize(700, 500));

    EXPECT_EQ(frame->GetSize(), wxSize(700, 500));
    EXPECT_EQ(frame->GetPosition(), wxPoint(10, 20));
}

// A first start on a tree with deep folders: the folder column takes no
// more than its share, so that names read and Status and Lock stay in
// sight, and a folder too long for its column shows its deepest part.
TEST_F(MainWindowLayoutTest, FirstStartOnATreeShowsNamesFoldersStatusAndLock)
{
    const std::string dir = Path("work");
    std::string deep = dir;
    for (const char* level : {"srv", "configuration-of-the-web-servers", "production",
                              "frontends-in-the-first-datacentre", "apache2", "sites-available"})
        MakeDirectory(deep += std::string("/") + level);
    for (int i = 0; i < 20; ++i)
        WriteFile(deep + "/virtual-host-" + std::to_string(i) + ".example.org.conf", "x\n");
    App().m_settings.recentDirs.Add(wxString::FromUTF8(dir));
    App().m_settings.subfolders = true;
    KestrowFrameAccess w(Open());
    ASSERT_TRUE(Eventually([&w] { return !w.Scanning() && w.Model()->ShownCount() == 20; }));
    Flush();

    wxDataViewCtrl* list = w.List();
    int total = 0;
    std::map<unsigned, int> width;
    for (unsigned column = 0; column < list->GetColumnCount(); ++column) {
        total += list->GetColumn(column)->GetWidth();
        width[list->GetColumn(column)->GetModelColumn()] = list->GetColumn(column)->GetWidth();
    }
    const int name = width[FileListModel::ColumnName], folder = width[FileListModel::ColumnFolder],
              status = width[FileListModel::ColumnStatus], lock = width[FileListModel::ColumnLock];
    EXPECT_LE(total, list->GetClientSize().GetWidth()) << "Status and Lock in sight";
    EXPECT_GE(name, list->GetTextExtent("virtual-host-12.example").GetWidth());
    EXPECT_GE(status, list->GetTextExtent("Not versioned").GetWidth());
    EXPECT_GE(lock, list->GetTextExtent("Lock").GetWidth());
    EXPECT_GE(folder, list->GetTextExtent("Folder").GetWidth());
    EXPECT_LT(folder,
              list->GetTextExtent(wxString::FromUTF8(deep.substr(dir.size() + 1))).GetWidth())
        << "the folder gives way";
}

namespace {

class ColumnFittingTest : public FrameTest
{
protected:
    // A tree whose files lie in folders of these names, one below the other.
    std::string MakeTree(const std::string& name, const std::vector<std::string>& levels)
    {
        std::string deep = Path(name);
        MakeDirectory(deep);
        for (const std::string& level : levels)
            MakeDirectory(deep += "/" + level);
        for (int i = 0; i < 5; ++i)
            WriteFile(deep + "/host-" + std::to_string(i) + ".conf", "x\n");
        return Path(name);
    }

    // The last column takes what room the others leave: it is not among
    // them.
    std::map<unsigned, int> Widths()
    {
        std::map<unsigned, int> widths;
        for (unsigned column = 0; column + 1 < W().List()->GetColumnCount(); ++column)
            widths[W().List()->GetColumn(column)->GetModelColumn()] =
                W().List()->GetColumn(column)->GetWidth();
        return widths;
    }

    void Listed(const std::string& dir)
    {
        EnterPath(wxString::FromUTF8(dir));
        ASSERT_TRUE(Eventually([this, dir] {
            return !W().Scanning() && W().CurrentDir() == wxString::FromUTF8(dir);
        }));
        Flush();
    }

    void Resize(const wxSize& size)
    {
        W().f->SetSize(size);
        for (int round = 0; round < 10; ++round) {
            wxMilliSleep(10);
            Flush();
        }
    }

    // Drags the handle at the right of the list's first heading by dx.
    void DragNameHandle(int dx)
    {
        wxDataViewCtrl* list = W().List();
        const int edge = list->GetColumn(0)->GetWidth();
        const wxPoint handle = list->ClientToScreen(wxPoint(edge - 1, 8));
        wxUIActionSimulator mouse;
        mouse.MouseMove(handle);
        Flush();
        mouse.MouseDown();
        Flush();
        for (int step = 1; step <= 4; ++step) {
            mouse.MouseMove(handle + wxPoint(dx * step / 4, 0));
            wxMilliSleep(10);
            Flush();
        }
        mouse.MouseUp();
        for (int round = 0; round < 10; ++round) {
            wxMilliSleep(10);
            Flush();
        }
    }
};

} // namespace

// The columns fit the room again when the window grows and when another
// folder is listed, a tree's folders taking more of a wider list, until the
// user sizes a column: from then on the widths stay as the user left them.
TEST_F(ColumnFittingTest, ColumnsFitAgainUntilTheUserSizesOne)
{
    const std::string deep =
        MakeTree("deep", {"srv", "configuration-of-the-web-servers", "production",
                          "frontends-in-the-first-datacentre", "apache2", "sites-available"});
    const std::string shallow = MakeTree("shallow", {"conf.d"});
    App().m_settings.subfolders = true;
    OpenOn(deep);
    ASSERT_TRUE(Eventually([this] { return !W().Scanning(); }));
    Flush();
    const int narrowFolder = Widths()[FileListModel::ColumnFolder];

    Resize(wxSize(1260, 900));
    const int wideFolder = Widths()[FileListModel::ColumnFolder];
    EXPECT_GT(wideFolder, narrowFolder + 100);

    Listed(shallow);
    const int shallowFolder = Widths()[FileListModel::ColumnFolder];
    EXPECT_LT(shallowFolder, wideFolder);
    EXPECT_GE(shallowFolder, W().List()->GetTextExtent("conf.d").x);

    const int name = Widths()[FileListModel::ColumnName];
    W().f->Raise();
    Flush();
    DragNameHandle(-60);
    const std::map<unsigned, int> sized = Widths();
    ASSERT_NEAR(sized.at(FileListModel::ColumnName), name - 60, 6) << "the drag sized the names";
    Resize(wxSize(900, 700));
    EXPECT_EQ(Widths(), sized);
    Listed(deep);
    EXPECT_EQ(Widths(), sized);
}
