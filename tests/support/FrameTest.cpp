// Reading and driving the main window's list in tests.

#include "FrameTest.h"

// These helpers let a test read the main window's list and act on it as a user would. Reading goes
// straight to the list's model or to the window's files. Acting changes a control, sends the
// matching event by hand and then flushes the toolkit; the path helpers also wait until the new
// listing is in and laid out.
std::vector<std::string> FrameTest::Names()
{
    std::vector<std::string> names;
    for (size_t row = 0; row < W().RowCount(); ++row)
        names.push_back(Cell(static_cast<long>(row), FileListModel::ColumnName));
    return names;
}

std::string FrameTest::Cell(long row, int column)
{
    return W()
        .Model()
        ->CellText(static_cast<unsigned>(row), static_cast<unsigned>(column))
        .utf8_string();
}

wxColour FrameTest::RowColour(long row)
{
    return W().Model()->RowColour(static_cast<unsigned>(row));
}

uint32_t FrameTest::RowStatus(long row)
{
    return W().Files().Row(static_cast<size_t>(row)).status;
}

// Gives the row among the window's files, as RowStatus takes it, or -1 for an unknown name. Select
// and SelectAlso take the model's row instead, so SelectOnly converts between the two.
long FrameTest::RowOf(const std::string& name)
{
    const size_t row = W().Files().Find(name);
    return row == WorkingDirectory::npos ? -1 : static_cast<long>(row);
}

namespace {

void TellSelectionChanged(wxDataViewCtrl* list)
{
    wxDataViewEvent changed(wxEVT_DATAVIEW_SELECTION_CHANGED, list, list->GetSelection());
    list->ProcessWindowEvent(changed);
}

} // namespace

void FrameTest::Select(long row)
{
    W().List()->UnselectAll();
    W().List()->Select(W().Model()->GetItem(static_cast<unsigned>(row)));
    TellSelectionChanged(W().List());
    Flush();
}

void FrameTest::SelectOnly(const std::vector<std::string>& names)
{
    // The window hears of each step: for two names it is told of an empty selection, then of one
    // row, then of both.
    ClearSelection();
    for (const std::string& name : names)
        SelectAlso(W().Model()->RowOf(static_cast<size_t>(RowOf(name))));
}

void FrameTest::SelectAlso(long row)
{
    W().List()->Select(W().Model()->GetItem(static_cast<unsigned>(row)));
    TellSelectionChanged(W().List());
    Flush();
}

void FrameTest::ClearSelection()
{
    W().List()->UnselectAll();
    TellSelectionChanged(W().List());
    Flush();
}

namespace {

// What the list's layout comes to: its size and each column's width.
std::vector<int> ListLayout(wxDataViewCtrl* list)
{
    std::vector<int> layout = {list->GetSize().GetWidth(), list->GetSize().GetHeight()};
    for (unsigned i = 0; i < list->GetColumnCount(); ++i)
        layout.push_back(list->GetColumn(i)->GetWidth());
    return layout;
}

} // namespace

void FrameTest::WaitForTheListing()
{
    EXPECT_TRUE(Eventually([this] { return !W().Scanning(); }, 10000)) << "the listing ended";
    // The lines below the list went with it: the list is laid out anew, and
    // its columns fitted to the room it gets, as the toolkit gets round to
    // it; a layout that stays the same over a few turns has settled.
    std::vector<int> before;
    int unchanged = 0;
    EXPECT_TRUE(Eventually([&] {
        Flush();
        const std::vector<int> now = ListLayout(W().List());
        // The first look always counts 0, as before is still empty, so settling takes at least
        // four equal looks in a row (0, 1, 2, 3); a changed size or width starts the count again.
        unchanged = now == before ? unchanged + 1 : 0;
        before = now;
        return unchanged >= 3;
    })) << "the list's layout settled";
}

void FrameTest::EnterPath(const wxString& text)
{
    W().ComboPath()->SetValue(text);
    wxCommandEvent enter(wxEVT_TEXT_ENTER, W().ComboPath()->GetId());
    enter.SetEventObject(W().ComboPath());
    enter.SetString(text);
    W().ComboPath()->ProcessWindowEvent(enter);
    Flush();
    WaitForTheListing();
}

void FrameTest::ChooseRecent(unsigned int index)
{
    // Setting the selection in code sends no event, so the choice is announced below with both its
    // index and its text.
    W().ComboPath()->SetSelection(static_cast<int>(index));
    wxCommandEvent choice(wxEVT_COMBOBOX, W().ComboPath()->GetId());
    choice.SetEventObject(W().ComboPath());
    choice.SetInt(static_cast<int>(index));
    choice.SetString(W().ComboPath()->GetString(index));
    W().ComboPath()->ProcessWindowEvent(choice);
    Flush();
    WaitForTheListing();
}

void FrameTest::Click(wxButton* button)
{
    Press(button);
    Flush();
}

void FrameTest::ChooseFromMenu(int id)
{
    const std::unique_ptr<wxMenu> menu = W().FileMenu();
    // A failed ASSERT leaves only this helper: the calling test goes on, without the command
    // having been sent.
    ASSERT_NE(menu->FindItem(id), nullptr);
    ASSERT_TRUE(menu->FindItem(id)->IsEnabled());
    wxCommandEvent chosen(wxEVT_MENU, id);
    W().f->ProcessWindowEvent(chosen);
    Flush();
}
