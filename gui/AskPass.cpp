// Layout of the window in which a program Kestrow starts asks the user
// something.

#include "AskPass.h"

#include "DialogParts.h"

#include <wx/intl.h>
#include <wx/sizer.h>

namespace {

// Width of the answer field in average characters, not pixels: at 8 pixels a character, 320.
const int AnswerColumns = 40;

} // namespace

AskPass::AskPass(wxWindow* parent, bool withAnswer, bool secret)
    : wxDialog(parent, wxID_ANY, _("Kestrow: a question before connecting"))
{
    wxBoxSizer* outer = new wxBoxSizer(wxVERTICAL);
    m_staticQuestion = new wxStaticText(this, wxID_ANY, wxEmptyString);
    outer->Add(m_staticQuestion, 0, wxALL | wxEXPAND, 10);
    // Without an answer m_textAnswer stays null, so code using it must check first.
    if (withAnswer) {
        m_textAnswer = new wxTextCtrl(this, wxID_ANY, wxEmptyString, wxDefaultPosition,
                                      wxDefaultSize, secret ? wxTE_PASSWORD : 0);
        // Only the width is set; wxDefaultCoord leaves the height to the control.
        m_textAnswer->SetMinSize(
            wxSize(m_textAnswer->GetCharWidth() * AnswerColumns, wxDefaultCoord));
        outer->Add(m_textAnswer, 0, wxLEFT | wxRIGHT | wxEXPAND, 10);
    }
    outer->Add(NewOkCancelRow(this, m_btnOK, m_btnCancel), 0, wxALL | wxEXPAND, 10);
    // This attaches the layout without resizing the dialog, whose question is still empty at this
    // point.
    SetSizer(outer);
}
