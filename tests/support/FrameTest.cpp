#include "FrameTest.h"

std::vector<std::string> FrameTest::Names()
{
    std::vector<std::string> names;
    for (long row = 0; row < W().List()->GetItemCount(); ++row)
        names.push_back(Cell(row, 0));
    return names;
}

std::string FrameTest::Cell(long row, int column)
{
    return W().List()->CellText(row, column).utf8_string();
}

long FrameTest::RowOf(const std::string& name)
{
    return W().List()->FindItem(-1, wxString::FromUTF8(name));
}

void FrameTest::Select(long row)
{
    W().List()->SetItemState(row, wxLIST_STATE_SELECTED, wxLIST_STATE_SELECTED);
    Flush();
}

void FrameTest::ClearSelection()
{
    for (long row = 0; row < W().List()->GetItemCount(); ++row)
        W().List()->SetItemState(row, 0, wxLIST_STATE_SELECTED);
    Flush();
}

void FrameTest::EnterPath(const wxString& text)
{
    W().ComboPath()->SetValue(text);
    wxCommandEvent enter(wxEVT_TEXT_ENTER, W().ComboPath()->GetId());
    enter.SetEventObject(W().ComboPath());
    enter.SetString(text);
    W().ComboPath()->ProcessWindowEvent(enter);
    Flush();
}

void FrameTest::ChooseRecent(unsigned int index)
{
    W().ComboPath()->SetSelection(static_cast<int>(index));
    wxCommandEvent choice(wxEVT_COMBOBOX, W().ComboPath()->GetId());
    choice.SetEventObject(W().ComboPath());
    choice.SetInt(static_cast<int>(index));
    choice.SetString(W().ComboPath()->GetString(index));
    W().ComboPath()->ProcessWindowEvent(choice);
    Flush();
}

void FrameTest::Click(wxButton* button)
{
    Press(button);
    Flush();
}
