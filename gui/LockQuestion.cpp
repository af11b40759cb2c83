// Layout of the question asked before someone's lock is broken and its
// holder told by mail.

#include "LockQuestion.h"

#include "DialogParts.h"
#include "ScreenReaderNames.h"

#include <wx/intl.h>
#include <wx/sizer.h>

namespace {

// A short reason fits the field.
const int ReasonColumns = 50;

} // namespace

// The question is still empty when SetSizerAndFit measures the dialog at the end, so a text set
// later needs a new fit to be shown whole.
LockQuestion::LockQuestion(wxWindow* parent) : wxDialog(parent, wxID_ANY, "Kestrow")
{
    wxBoxSizer* outer = new wxBoxSizer(wxVERTICAL);
    m_staticQuestion = new wxStaticText(this, wxID_ANY, wxEmptyString);
    outer->Add(m_staticQuestion, 0, wxALL, 10);
    m_staticReason = new wxStaticText(this, wxID_ANY, _("&Reason (optional)"));
    outer->Add(m_staticReason, 0, wxLEFT | wxRIGHT, 10);
    m_textReason = new wxTextCtrl(this, wxID_ANY);
    // The height of -1 leaves the field its natural height; only the width is asked for.
    m_textReason->SetMinSize(wxSize(m_textReason->GetCharWidth() * ReasonColumns, -1));
    TieLabel(m_staticReason, m_textReason);
    outer->Add(m_textReason, 0, wxEXPAND | wxALL, 10);

    wxStdDialogButtonSizer* buttons = new wxStdDialogButtonSizer();
    m_buttonYes = new wxButton(this, wxID_YES);
    m_buttonNo = new wxButton(this, wxID_NO);
    buttons->AddButton(m_buttonYes);
    buttons->AddButton(m_buttonNo);
    // Realize puts the buttons in the platform's order and has to follow the AddButton calls.
    buttons->Realize();
    outer->Add(buttons, 0, wxEXPAND | wxBOTTOM, 5);
    // The dialog has no OK button, so Yes is named as the one that accepts.
    SetAffirmativeId(wxID_YES);
    SetEscapeId(wxID_NO);
    m_buttonNo->SetDefault();
    SetSizerAndFit(outer);
}
