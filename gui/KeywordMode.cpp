// Layout of the dialog that sets how archives expand the RCS keywords.

#include "KeywordMode.h"

#include "DialogParts.h"

#include <wx/intl.h>

namespace {

// How wide the sentences on the modes run, in characters.
const int MeaningColumns = 60;

// wxTRANSLATE only marks a literal for the message catalog and leaves it in English, so that the
// table can be constant; the constructor looks the translation up with wxGetTranslation when the
// dialog is built.
struct ModeText
{
    const char* label;
    const char* meaning;
};

// In the order of the modes: kv, kvl, k, o, b, v.
const ModeText ModeTexts[] = {
    {wxTRANSLATE("Keywords and their values (-kkv)"),
     wxTRANSLATE("The default for text: each keyword gets its value, such as $Id: name,v 1.3 "
                 "2024/05/17 10:02:11 alice Exp $.")},
    {wxTRANSLATE("Values and the lock's holder (-kkvl)"),
     wxTRANSLATE("As the default, and the name of the lock's holder is written too whenever the "
                 "revision is locked, also in a read-only copy.")},
    {wxTRANSLATE("Keywords only (-kk)"),
     wxTRANSLATE("The keywords without their values ($Id$), so that revisions compare and merge "
                 "without the differences of their values.")},
    {wxTRANSLATE("As checked in (-ko)"),
     wxTRANSLATE("The text as it was checked in: keywords keep whatever they held then, and none "
                 "is expanded.")},
    {wxTRANSLATE("Binary (-kb)"),
     wxTRANSLATE("For files that are really binary, such as images: checked out byte for byte, "
                 "nothing expanded, and compared as binary.")},
    {wxTRANSLATE("Values only (-kv)"),
     wxTRANSLATE("Only the values, without the keywords: a checked-out file cannot have them "
                 "expanded again, and cannot be checked out locked.")},
};

} // namespace

// Both vectors are filled in step with ModeTexts, so an index means the same mode in all three: 0
// is kv, 2 is k and 4 is b. A change of the table's order changes what each index stands for.
KeywordMode::KeywordMode(wxWindow* parent) : FileDialogLayout(parent, _("Keyword mode"))
{
    AddGridLabel(this, m_grid, _("Mode"));
    wxBoxSizer* modes = new wxBoxSizer(wxVERTICAL);
    for (const ModeText& text : ModeTexts) {
        // The vector is empty only in the first pass, so the first button opens the group with
        // wxRB_GROUP and the later ones join it. That makes the choices exclude one another, and
        // it needs the push_back to come after the button is made.
        wxRadioButton* choice =
            new wxRadioButton(this, wxID_ANY, wxGetTranslation(text.label), wxDefaultPosition,
                              wxDefaultSize, m_radioModes.empty() ? wxRB_GROUP : 0);
        // A screen reader says the tooltip as the choice's description.
        choice->SetToolTip(wxGetTranslation(text.meaning));
        modes->Add(choice, 0, wxTOP, 5);
        wxStaticText* meaning = new wxStaticText(this, wxID_ANY, wxGetTranslation(text.meaning));
        // Wrap takes pixels, hence the product: with characters 8 pixels wide the sentence breaks
        // at 480.
        meaning->Wrap(meaning->GetCharWidth() * MeaningColumns);
        modes->Add(meaning, 0, wxLEFT | wxBOTTOM, 3 * meaning->GetCharWidth());
        m_radioModes.push_back(choice);
        m_staticMeanings.push_back(meaning);
    }
    m_grid->Add(modes, 0, wxBOTTOM | wxRIGHT, 5);

    // An empty cell stands where a label would, so that the line on differing modes comes below
    // the choices.
    m_grid->Add(0, 0, 1, wxEXPAND, 5);
    m_staticMixed = new wxStaticText(this, wxID_ANY,
                                     _("The files' modes differ now: each gets "
                                       "the mode chosen."));
    m_grid->Add(m_staticMixed, 0, wxBOTTOM | wxRIGHT, 5);

    FinishLayout();
}
