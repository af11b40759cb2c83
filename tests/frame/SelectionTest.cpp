// Tests of the selection through a command: it stays on the files the user
// chose, where they are still shown, and the list stays where it was.

#include "Modal.h"
#include "ToolsTest.h"

#include <gtk/gtk.h>

#include <cstdio>

namespace {

// The main window on forty files, each locked and changed by the user.
class SelectionTest : public ToolsTest
{
protected:
    void SetUp() override
    {
        ToolsTest::SetUp();
        std::vector<RcsFile> files;
        for (int i = 0; i < 40; ++i)
            files.push_back({Name(i), FileState::LockedChanged});
        MakeRcsFiles(m_dir, files);
        OpenOn(m_dir);
        // Short enough that forty rows scroll, whatever size was stored.
        W().f->SetSize(wxSize(700, 600));
        Flush();
        m_tools->Clear();
    }

    static std::string Name(int i)
    {
        char name[8];
        std::snprintf(name, sizeof name, "f%02d", i);
        return name;
    }

    void Show(int choice)
    {
        W().Filter()->SetSelection(choice);
        wxCommandEvent chosen(wxEVT_CHOICE, W().Filter()->GetId());
        W().Filter()->ProcessWindowEvent(chosen);
        Flush();
    }

    // The file's row as the list shows it (-1 when it does not).
    long ShownRowOf(const std::string& name)
    {
        return W().Model()->RowOf(static_cast<size_t>(RowOf(name)));
    }

    GtkTreeView* View() { return GTK_TREE_VIEW(W().List()->GtkGetTreeView()); }

    // Scrolls the list so that the file's row is its first in sight.
    void ScrollTo(const std::string& name)
    {
        GtkTreePath* path = gtk_tree_path_new_from_indices(static_cast<int>(ShownRowOf(name)), -1);
        gtk_tree_view_scroll_to_cell(View(), path, nullptr, TRUE, 0, 0);
        gtk_tree_path_free(path);
        // The list scrolls as it measures its rows, a few at a time: until
        // it stands still.
        double last = -1;
        ASSERT_TRUE(Eventually(
            [&] {
                const double now = ScrolledBy();
                const bool still = now > 0 && now == last;
                last = now;
                wxMilliSleep(50);
                return still;
            },
            5000));
    }

    // How far the list is scrolled down, in pixels.
    double ScrolledBy()
    {
        return gtk_adjustment_get_value(gtk_scrollable_get_vadjustment(GTK_SCROLLABLE(View())));
    }

    // Whether the file's row is in sight with a row in sight on either side.
    bool WellInSight(const std::string& name)
    {
        GtkTreePath *first = nullptr, *last = nullptr;
        if (!gtk_tree_view_get_visible_range(View(), &first, &last))
            return false;
        const long row = ShownRowOf(name);
        const bool inside =
            row > gtk_tree_path_get_indices(first)[0] && row < gtk_tree_path_get_indices(last)[0];
        gtk_tree_path_free(first);
        gtk_tree_path_free(last);
        return inside;
    }

    std::vector<std::string> SelectedNames()
    {
        std::vector<std::string> names;
        for (FileId id : W().SelectedFiles())
            names.push_back(W().Files().Row(W().Files().PositionOf(id)).name);
        return names;
    }

    void CheckInSelected()
    {
        WhenShown<KestrowCheckIn>([](KestrowCheckIn& dialog) {
            CheckInAccess(&dialog).TextModifications()->SetValue("Settled");
            Press(CheckInAccess(&dialog).OK());
        });
        TestModalHook noMessages;
        Click(W().CheckIn());
        noMessages.CheckUnmetExpectations();
        Flush();
    }
};

} // namespace

// Under "All files" the checked-in file stays selected; under "Changed" it
// leaves the list and the selection with it, and no other file takes its
// place, so that a second Check In has nothing to work on. Either way the
// list stays where it was.
TEST_F(SelectionTest, ACheckInLeavesTheSelectionOnTheChosenFiles)
{
    const struct
    {
        int choice;
        const char* checkedIn;
        std::vector<std::string> selected;
    } cases[] = {
        {0, "f12", {"f12"}},
        {2, "f13", {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.checkedIn);
        Show(c.choice);
        ScrollTo("f10");
        Select(ShownRowOf(c.checkedIn));
        // As a click leaves it: the row has the focus too.
        W().List()->SetCurrentItem(W().List()->GetSelection());
        Flush();
        const double scrolled = ScrolledBy();
        ASSERT_TRUE(WellInSight(c.checkedIn)) << "the list moves a row at its edge into sight";
        CheckInSelected();
        EXPECT_NE(Rlog(File(c.checkedIn), "-h").find("head: 1.2\n"), std::string::npos);
        EXPECT_EQ(SelectedNames(), c.selected);
        EXPECT_EQ(W().CheckIn()->IsEnabled(), !c.selected.empty());
        EXPECT_EQ(ScrolledBy(), scrolled);
    }
}
