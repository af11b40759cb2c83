// Tests of sorting the file list by any column.

#include "FrameTest.h"
#include "RcsFiles.h"
#include "RowOrder.h"
#include "TextBytes.h"

#include <wx/evtloop.h>
#include <wx/uiaction.h>

#include <gtk/gtk.h>
#include <random>
#include <sys/stat.h>
#include <utime.h>

namespace {

// The main window stays in use all along: rows change as the watcher hears
// of their files.
class WatchedFrame : public KestrowFrame
{
public:
    using KestrowFrame::KestrowFrame;

protected:
    bool IsApplicationActive() const override { return true; }
};

class SortTest : public FrameTest
{
protected:
    void SetUp() override
    {
        FrameTest::SetUp();
        m_dir = Path("work");
        MakeDirectory(m_dir + "/RCS");
        MakeFiles();
    }

    std::string File(const std::string& name) const { return m_dir + "/" + name; }

    void CheckIn(const std::string& name, const std::string& content, const std::string& revision)
    {
        WriteFile(File(name), content);
        RunRcs({"ci", "-q", "-u", "-r" + revision, "-t-x", "-mx", File(name)}, TestUser);
    }

    // Replaces what a read-only working file holds.
    void Rewrite(const std::string& name, const std::string& content)
    {
        chmod(File(name).c_str(), 0644);
        WriteFile(File(name), content);
    }

    void SetTime(const std::string& name, time_t time)
    {
        const utimbuf times{time, time};
        ASSERT_EQ(utime(File(name).c_str(), &times), 0);
    }

    // Seven files, each column's values told apart by the real tools: names
    // that differ only by case and one that is not UTF-8, revisions of many
    // digits and one on a default branch, two files of one date and one
    // size, every status and both kinds of lock, and a file without its
    // working file.
    void MakeFiles()
    {
        CheckIn("a.txt", "a\n", "1.2");
        RunRcs({"co", "-q", "-l1.2", File("a.txt")}, TestUser);
        WriteFile(File("a.txt"), "on a branch\n");
        RunRcs({"ci", "-q", "-u", "-r1.2.1", "-mx", File("a.txt")}, TestUser);
        RunRcs({"rcs", "-q", "-b1.2.1", File("a.txt")}, TestUser);
        Rewrite("a.txt", "0123456789"); // updated on server
        CheckIn("b.txt", "0123456789", "1.9");
        CheckIn("B.txt", "b\n", "1.10");
        RunRcs({"co", "-q", "-l", File("B.txt")}, TestUser);
        WriteFile(File("B.txt"), std::string(30, 'B')); // locally changed
        CheckIn("c.txt", std::string(15, 'c'), "1.2");
        CheckIn("Zeta", std::string(20, 'z'), "2.100");
        RunRcs({"rcs", "-q", "-l", File("Zeta")}, OtherUser);
        CheckIn("gone.c", "gone\n", "10.1");
        ASSERT_EQ(unlink(File("gone.c").c_str()), 0);
        WriteFile(File("\xe9t\xe9"), "12345"); // not versioned

        const time_t t = time(nullptr) - 3600;
        SetTime("Zeta", t - 60);
        SetTime("a.txt", t);
        SetTime("b.txt", t);
        SetTime("c.txt", t + 30);
        SetTime("B.txt", t + 60);
        SetTime("\xe9t\xe9", t + 120);
    }

    // The names in the order the list shows them.
    std::vector<std::string> Shown()
    {
        std::vector<std::string> names;
        for (unsigned row = 0; row < W().Model()->ShownCount(); ++row)
            names.push_back(Cell(row, FileListModel::ColumnName));
        return names;
    }

    // The rows shown as "folder/name".
    std::vector<std::string> FolderAndName()
    {
        std::vector<std::string> rows;
        for (unsigned row = 0; row < W().Model()->ShownCount(); ++row)
            rows.push_back(Cell(row, FileListModel::ColumnFolder) + "/" +
                           Cell(row, FileListModel::ColumnName));
        return rows;
    }

    long ShownRowOf(const std::string& name)
    {
        const size_t file = W().Files().Find(name);
        return file == WorkingDirectory::npos ? -1 : W().Model()->RowOf(file);
    }

    std::vector<std::string> SelectedNames()
    {
        std::vector<std::string> names;
        for (FileId id : W().SelectedFiles())
            names.push_back(W().Files().Row(W().Files().PositionOf(id)).name);
        std::sort(names.begin(), names.end());
        return names;
    }

    std::string CurrentName()
    {
        const wxDataViewItem item = W().List()->GetCurrentItem();
        if (!item.IsOk())
            return "";
        return Cell(W().Model()->GetRow(item), FileListModel::ColumnName);
    }

    GtkTreeViewColumn* Heading(int modelColumn)
    {
        for (unsigned i = 0; i < W().List()->GetColumnCount(); ++i)
            if (static_cast<int>(W().List()->GetColumn(i)->GetModelColumn()) == modelColumn)
                return GTK_TREE_VIEW_COLUMN(W().List()->GetColumn(i)->GetGtkHandle());
        ADD_FAILURE() << "no column " << modelColumn;
        return nullptr;
    }

    // Clicks the column's heading with the mouse, as a user does, once the
    // heading has its place (a column just added gets it at the next
    // layout); the list then sorts by that column.
    void ClickHeading(int modelColumn)
    {
        GtkWidget* button = gtk_tree_view_column_get_button(Heading(modelColumn));
        GtkWidget* top = gtk_widget_get_toplevel(button);
        GtkAllocation size;
        int x = 0, y = 0;
        ASSERT_TRUE(Eventually([&] {
            gtk_widget_get_allocation(button, &size);
            return gtk_widget_get_mapped(button) && size.width > 1 &&
                   gtk_widget_translate_coordinates(button, top, 0, 0, &x, &y) &&
                   W().List()->GetColumnCount() > 0;
        }));
        Flush();
        gtk_widget_get_allocation(button, &size);
        ASSERT_TRUE(gtk_widget_translate_coordinates(button, top, 0, 0, &x, &y));
        int originX = 0, originY = 0;
        gdk_window_get_origin(gtk_widget_get_window(top), &originX, &originY);
        const SortOrder before = W().Sort();
        wxUIActionSimulator mouse;
        mouse.MouseMove(originX + x + size.width / 2, originY + y + size.height / 2);
        mouse.MouseClick();
        ASSERT_TRUE(Eventually([&] {
            return W().Sort().column != before.column ||
                   W().Sort().ascending != before.ascending;
        }));
        ASSERT_EQ(W().Sort().column, modelColumn);
    }

    // The heading showing the arrow, and which way it points.
    void ExpectArrow(int modelColumn, bool ascending)
    {
        for (unsigned i = 0; i < W().List()->GetColumnCount(); ++i) {
            const int model = static_cast<int>(W().List()->GetColumn(i)->GetModelColumn());
            GtkTreeViewColumn* column = Heading(model);
            EXPECT_EQ(gtk_tree_view_column_get_sort_indicator(column), model == modelColumn)
                << "column " << model;
        }
        EXPECT_EQ(gtk_tree_view_column_get_sort_order(Heading(modelColumn)),
                  ascending ? GTK_SORT_ASCENDING : GTK_SORT_DESCENDING);
    }

    std::string m_dir;
};

using NameList = std::vector<std::string>;

// How the list shows the name that is not UTF-8.
std::string Latin1()
{
    return FromBytes("\xe9t\xe9").utf8_string();
}

} // namespace

TEST(RowOrderTest, RevisionsCompareNumberByNumber)
{
    const struct
    {
        const char *a, *b;
        int order;
    } cases[] = {
        {"1.9", "1.10", -1},
        {"1.10", "1.10", 0},
        {"2.1", "1.100", 1},
        {"1.2", "1.2.1.1", -1},     // a branch after its branch point
        {"1.2.1.1", "1.3", -1},     // and before the next revision
        {"1.2.1.9", "1.2.1.10", -1},
        {"1.2.2.1", "1.2.10.1", -1},
        {"1.99999999999999999999", "1.100000000000000000000", -1}, // past 64 bits
        {"1.010", "1.9", 1},        // leading zeros do not count
        {"", "1.1", 1},             // no revision after every revision
        {"", "", 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.a) + " " + c.b);
        EXPECT_EQ(CompareRevisions(c.a, c.b), c.order);
        EXPECT_EQ(CompareRevisions(c.b, c.a), -c.order);
    }
}

TEST(RowOrderTest, NamesCompareWithoutCaseThenByBytes)
{
    const struct
    {
        const char *a, *b;
        int order;
    } cases[] = {
        {"apple", "Banana", -1}, {"README", "Readme", -1}, {"Readme", "readme", -1},
        {"readme", "readme", 0}, {"abc", "ABCD", -1},      {"Z", "\xe9", -1}, // Latin-1 é
        {"\xc3\xa9", "\xe9", -1}, // UTF-8 é before the Latin-1 byte
        {"a_b", "aB", -1},        // '_' (0x5f) against the letter b, not B (0x42)
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.a) + " " + c.b);
        EXPECT_EQ(CompareNames(c.a, c.b), c.order);
        EXPECT_EQ(CompareNames(c.b, c.a), -c.order);
    }
}

// The quick sort of a whole list and the comparison that places single rows
// agree on every column both ways, on values made to tie in their first
// bytes or numbers: names with long common prefixes and in every case,
// revisions of many numbers and digits, times a nanosecond apart and
// before 1970, rows without a value.
TEST(RowOrderTest, SortingTheListAgreesWithPlacingEachRow)
{
    std::mt19937 random(31);
    const auto pick = [&random](const std::vector<std::string>& from) {
        return from[random() % from.size()];
    };
    const std::vector<std::string> names = {"config-server-main.c", "Config-server-main.C",
                                            "config-server-main", "config-server-mail.c", "a",
                                            "A", "\xe9t\xe9", "\xc3\xa9t\xc3\xa9", "Makefile"};
    const std::vector<std::string> revisions = {"",        "1.1",      "1.10",         "1.9",
                                                "1.2.1.1", "1.2.1.10", "1.2.10.1.3.4", "1.2",
                                                "01.2",    "99999999999999999999.1"};
    const std::vector<std::string> holders = {"", "", "root", "rootkit", "alice"};
    const std::vector<std::string> folders = {"", "etc", "etc/ssh", "etc-old", "Etc"};
    WorkingDirectory files;
    files.BeginTree("/nowhere");
    for (const std::string& folder : folders) {
        FolderRows rows;
        rows.folder = folder;
        for (int i = 0; i < 60; ++i) {
            FileRow row;
            row.name = pick(names) + std::to_string(i);
            row.facts.exists = random() % 5 != 0;
            row.facts.size = static_cast<int64_t>(random() % 3);
            row.facts.modifiedSeconds = static_cast<int64_t>(random() % 3) - 1;
            row.facts.modifiedNanoseconds = static_cast<int64_t>(random() % 2);
            row.head = pick(revisions);
            row.lockHolder = pick(holders);
            row.status = 1u << (random() % 8);
            row.unreadable = random() % 20 == 0;
            rows.rows.push_back(row);
        }
        std::sort(rows.rows.begin(), rows.rows.end(),
                  [](const FileRow& a, const FileRow& b) { return a.name < b.name; });
        files.AddFolder(std::move(rows), {[](size_t) {}, [](size_t) {}, [](size_t) {}});
    }
    for (int column = -1; column < FileListModel::ColumnCount; ++column)
        for (bool ascending : {true, false}) {
            SCOPED_TRACE(std::to_string(column) + (ascending ? " up" : " down"));
            const SortOrder order{column, ascending};
            std::vector<size_t> placed(files.Count());
            for (size_t i = 0; i < placed.size(); ++i)
                placed[i] = placed.size() - 1 - i;
            std::vector<size_t> sorted = placed;
            std::sort(placed.begin(), placed.end(), [&](size_t a, size_t b) {
                return RowBefore(files, order, a, b);
            });
            SortPositions(files, order, sorted);
            EXPECT_EQ(sorted, placed);
        }
}

// A click on a heading sorts by its column's value, a second click turns
// the order round; rows without the value stay last, and rows equal in it
// keep the listing's order. The arrow and the settings follow each click.
TEST_F(SortTest, EachHeadingSortsByItsValueBothWays)
{
    OpenOn(m_dir);
    const NameList listed = {"B.txt", "Zeta", "a.txt", "b.txt", "c.txt", "gone.c", Latin1()};
    ASSERT_EQ(Shown(), listed);
    const std::string e = Latin1();
    const struct
    {
        int column;
        NameList ascending, descending;
    } cases[] = {
        {FileListModel::ColumnName,
         {"a.txt", "B.txt", "b.txt", "c.txt", "gone.c", "Zeta", e},
         {e, "Zeta", "gone.c", "c.txt", "b.txt", "B.txt", "a.txt"}},
        {FileListModel::ColumnDate,
         {"Zeta", "a.txt", "b.txt", "c.txt", "B.txt", e, "gone.c"},
         {e, "B.txt", "c.txt", "a.txt", "b.txt", "Zeta", "gone.c"}},
        {FileListModel::ColumnSize,
         {e, "a.txt", "b.txt", "c.txt", "Zeta", "B.txt", "gone.c"},
         {"B.txt", "Zeta", "c.txt", "a.txt", "b.txt", e, "gone.c"}},
        {FileListModel::ColumnVersion,
         {"c.txt", "a.txt", "b.txt", "B.txt", "Zeta", "gone.c", e},
         {"gone.c", "Zeta", "B.txt", "b.txt", "a.txt", "c.txt", e}},
        {FileListModel::ColumnStatus,
         {"B.txt", "a.txt", "gone.c", e, "Zeta", "b.txt", "c.txt"},
         {"Zeta", "b.txt", "c.txt", e, "gone.c", "a.txt", "B.txt"}},
        {FileListModel::ColumnLock,
         {"B.txt", "Zeta", "a.txt", "b.txt", "c.txt", "gone.c", e},
         {"Zeta", "B.txt", "a.txt", "b.txt", "c.txt", "gone.c", e}},
    };
    ASSERT_EQ(Cell(ShownRowOf("a.txt"), FileListModel::ColumnVersion), "1.2.1.1");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.column);
        ClickHeading(c.column);
        EXPECT_EQ(Shown(), c.ascending);
        ExpectArrow(c.column, true);
        EXPECT_EQ(App().m_settings.sortColumn, c.column);
        EXPECT_TRUE(App().m_settings.sortAscending);
        ClickHeading(c.column);
        EXPECT_EQ(Shown(), c.descending);
        ExpectArrow(c.column, false);
        EXPECT_FALSE(App().m_settings.sortAscending);
    }
}

// Sort by in the context menu reaches the same from the keyboard, with the
// column that sorts the list checked.
TEST_F(SortTest, SortByInTheContextMenu)
{
    OpenOn(m_dir);
    const std::unique_ptr<wxMenu> before = W().FileMenu();
    wxMenu* sortBy = before->FindItemByPosition(before->GetMenuItemCount() - 1)->GetSubMenu();
    ASSERT_NE(sortBy, nullptr);
    ASSERT_EQ(sortBy->GetMenuItemCount(), 6u);
    const char* const titles[] = {"Name", "Date", "Size", "Version", "Status", "Lock"};
    for (size_t i = 0; i < 6; ++i) {
        EXPECT_EQ(sortBy->FindItemByPosition(i)->GetItemLabelText(), titles[i]);
        EXPECT_FALSE(sortBy->FindItemByPosition(i)->IsChecked());
    }

    wxCommandEvent chosen(wxEVT_MENU, ID_SORT_BY + FileListModel::ColumnSize);
    W().f->ProcessWindowEvent(chosen);
    Flush();

    EXPECT_EQ(Shown(), (NameList{Latin1(), "a.txt", "b.txt", "c.txt", "Zeta", "B.txt",
                              "gone.c"}));
    ExpectArrow(FileListModel::ColumnSize, true);
    const std::unique_ptr<wxMenu> after = W().FileMenu();
    wxMenu* checked = after->FindItemByPosition(after->GetMenuItemCount() - 1)->GetSubMenu();
    EXPECT_TRUE(checked->FindItemByPosition(FileListModel::ColumnSize)->IsChecked());
    EXPECT_FALSE(checked->FindItemByPosition(FileListModel::ColumnName)->IsChecked());
}

// The selected files and the focused one stay so when the list is sorted
// again, and when a change or a new file moves rows while it is sorted.
TEST_F(SortTest, SelectionAndFocusStayOnTheirFilesAsRowsMove)
{
    wxGUIEventLoop loop;
    wxEventLoopActivator running(&loop);
    OpenOn<WatchedFrame>(m_dir);
    ClickHeading(FileListModel::ColumnName);
    Select(ShownRowOf("c.txt"));
    SelectAlso(ShownRowOf("Zeta"));
    W().List()->SetCurrentItem(W().Model()->GetItem(static_cast<unsigned>(ShownRowOf("Zeta"))));
    ASSERT_EQ(CurrentName(), "Zeta");

    ClickHeading(FileListModel::ColumnSize);
    EXPECT_EQ(SelectedNames(), (NameList{"Zeta", "c.txt"}));
    EXPECT_EQ(CurrentName(), "Zeta");

    Rewrite("c.txt", std::string(100, 'c'));
    Rewrite("Zeta", std::string(40, 'z'));
    WriteFile(File("d.txt"), std::string(12, 'd'));
    const NameList moved = {Latin1(), "a.txt", "b.txt", "d.txt", "B.txt",
                         "Zeta",               "c.txt", "gone.c"};
    EXPECT_TRUE(Eventually([&] { return Shown() == moved; })) << testing::PrintToString(Shown());
    EXPECT_EQ(SelectedNames(), (NameList{"Zeta", "c.txt"}));
    EXPECT_EQ(CurrentName(), "Zeta");
    EXPECT_EQ(Cell(ShownRowOf("c.txt"), FileListModel::ColumnStatus), "Updated on server");
}

// Sorted by folder over a tree: folder by folder, a folder before those
// below it; rows that a scan brings come in the order the list is sorted by.
TEST_F(SortTest, ATreeSortsByFolderAndItsScanComesInOrder)
{
    for (const char* folder : {"etc", "etc/ssh", "etc-old", "Etc2"}) {
        MakeDirectory(File(folder));
        WriteFile(File(std::string(folder) + "/x"), "x\n");
    }
    WriteFile(File("etc/ssh/sshd_config"), std::string(1000, 's'));
    App().m_settings.subfolders = true;
    App().m_settings.sortColumn = FileListModel::ColumnSize;
    App().m_settings.sortAscending = false;
    OpenOn(m_dir);
    ASSERT_TRUE(Eventually([this] { return !W().Scanning(); }));

    // Largest first; the four files of two bytes in folder order, the
    // missing file last.
    EXPECT_EQ(FolderAndName(), (NameList{"etc/ssh/sshd_config", "/B.txt", "/Zeta", "/c.txt",
                                         "/a.txt", "/b.txt", "/" + Latin1(), "Etc2/x", "etc/x",
                                         "etc/ssh/x", "etc-old/x", "/gone.c"}));
    ExpectArrow(FileListModel::ColumnSize, false);

    ClickHeading(FileListModel::ColumnFolder);
    EXPECT_EQ(FolderAndName(), (NameList{"/B.txt", "/Zeta", "/a.txt", "/b.txt", "/c.txt", "/gone.c",
                              "/" + Latin1(), "Etc2/x", "etc/x", "etc/ssh/sshd_config",
                              "etc/ssh/x", "etc-old/x"}));
}

// The column and the direction are kept in the settings when the window
// closes, and the list comes sorted so at the next start.
TEST_F(SortTest, TheOrderIsKeptAcrossRestarts)
{
    KestrowFrame* first = OpenOn(m_dir);
    ClickHeading(FileListModel::ColumnVersion);
    ClickHeading(FileListModel::ColumnVersion);
    ASSERT_TRUE(first->Close());
    Flush();

    App().m_settings.sortColumn = -1;
    App().m_settings.sortAscending = true;
    App().LoadSettings(nullptr, nullptr);
    EXPECT_EQ(App().m_settings.sortColumn, FileListModel::ColumnVersion);
    EXPECT_FALSE(App().m_settings.sortAscending);

    OpenOn(m_dir);
    EXPECT_EQ(Shown(), (NameList{"gone.c", "Zeta", "B.txt", "b.txt", "a.txt", "c.txt",
                              Latin1()}));
    ExpectArrow(FileListModel::ColumnVersion, false);
}
