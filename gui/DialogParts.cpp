// Layout pieces that several windows share.

#include "DialogParts.h"

#include "ScreenReaderNames.h"

#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/intl.h>
#include <wx/radiobut.h>
#include <wx/settings.h>
#include <wx/textctrl.h>

#include <algorithm>
#include <cmath>

// Builds labels, rows, buttons and fonts that several windows share, and works out texts and
// colours for them. NewOkCancelRow, when its parent is a dialog, and EndWithCloseButton pass their
// button to ConfirmWith, which binds a key handler on the dialog. That handler asks
// WhereReturnGoes about the focus and lets Press send the click. ReadableOn moves a colour in
// steps with Blend until ContrastRatio is high enough.
wxStaticText* NewFileNameLabel(wxWindow* parent)
{
    wxStaticText* label = new wxStaticText(parent, wxID_ANY, "-");
    label->Wrap(-1);
    const wxFont gui = wxSystemSettings::GetFont(wxSYS_DEFAULT_GUI_FONT);
    label->SetFont(
        wxFont(gui.GetPointSize(), wxFONTFAMILY_DEFAULT, wxFONTSTYLE_NORMAL, wxFONTWEIGHT_BOLD));
    label->SetMinSize(wxSize(300, -1));
    return label;
}

wxBoxSizer* NewFileRow(wxWindow* parent, wxStaticText*& name)
{
    wxBoxSizer* row = new wxBoxSizer(wxHORIZONTAL);
    wxStaticText* caption = new wxStaticText(parent, wxID_ANY, _("File"));
    caption->Wrap(-1);
    row->Add(caption, 0, wxALL, 5);
    name = NewFileNameLabel(parent);
    row->Add(name, 0, wxALL, 5);
    return row;
}

wxButton* NewCloseButton(wxDialog* dialog)
{
    wxButton* close = new wxButton(dialog, wxID_ANY, _("Close"));
    // Escape presses this button, although its id is not wxID_CANCEL.
    dialog->SetEscapeId(close->GetId());
    return close;
}

wxButton* EndWithCloseButton(wxDialog* dialog, wxBoxSizer* outer, wxBoxSizer* buttonRow)
{
    wxButton* close = NewCloseButton(dialog);
    ConfirmWith(dialog, close, ConfirmKeys::OnlyWithCtrl);
    buttonRow->Add(close, 0, wxALL, 5);
    outer->Add(buttonRow, 0, wxEXPAND, 0);
    // From here on the dialog owns the sizer. Fit comes after the rows are in place, since it
    // sizes the dialog to them.
    dialog->SetSizer(outer);
    dialog->Layout();
    outer->Fit(dialog);
    return close;
}

wxFont TextLinesFont()
{
    return wxFont(wxFontInfo(wxSystemSettings::GetFont(wxSYS_DEFAULT_GUI_FONT).GetPointSize())
                      .Family(wxFONTFAMILY_TELETYPE));
}

wxButton* NewBrowseButton(wxWindow* parent, const wxString& name)
{
    wxButton* button =
        new wxButton(parent, wxID_ANY, "...", wxDefaultPosition, wxDefaultSize, wxBU_EXACTFIT);
    // Three dots say nothing when read aloud, so the button gets a spoken name of its own.
    NameForScreenReaders(button, name);
    return button;
}

namespace {

// What Return does where the focus is.
enum class ReturnIn
{
    Control,   // the control's own: a new line, a button's press, a list's choice
    Field,     // a one-line field
    Selection, // a check box, a radio button or a choice
};

ReturnIn WhereReturnGoes(const wxWindow* focus)
{
    // A wxTextCtrl is a wxTextEntry too, so it is tested first; otherwise a multi-line one would
    // count as a field.
    if (const auto* text = dynamic_cast<const wxTextCtrl*>(focus))
        return text->IsMultiLine() ? ReturnIn::Control : ReturnIn::Field;
    if (dynamic_cast<const wxTextEntry*>(focus))
        return ReturnIn::Field;
    if (dynamic_cast<const wxCheckBox*>(focus) || dynamic_cast<const wxRadioButton*>(focus) ||
        dynamic_cast<const wxChoice*>(focus))
        return ReturnIn::Selection;
    // A null focus also ends here, since each cast then gives null.
    return ReturnIn::Control;
}

bool IsReturn(const wxKeyEvent& event)
{
    return event.GetKeyCode() == WXK_RETURN || event.GetKeyCode() == WXK_NUMPAD_ENTER;
}

void Press(wxButton* button)
{
    if (!button->IsEnabled())
        return;
    wxCommandEvent click(wxEVT_BUTTON, button->GetId());
    click.SetEventObject(button);
    button->ProcessWindowEvent(click);
}

} // namespace

void ConfirmWith(wxDialog* dialog, wxButton* button, ConfirmKeys keys)
{
    button->SetDefault();
    // The dialog sees this event before the focused control does. The button is captured by
    // pointer, so it must live as long as the dialog can receive keys.
    dialog->Bind(wxEVT_CHAR_HOOK, [button, keys](wxKeyEvent& event) {
        if (!IsReturn(event) || (event.GetModifiers() & ~wxMOD_CONTROL) != 0) {
            event.Skip();
            return;
        }
        const ReturnIn where = WhereReturnGoes(wxWindow::FindFocus());
        // Ctrl+Return presses the button from anywhere, even from a multi-line text. Plain Return
        // does so only with FromFields, and only from a field, check box, radio button or choice.
        // Without FromFields, plain Return in a one-line field is swallowed, so it does not reach
        // the default button.
        if (event.GetModifiers() == wxMOD_CONTROL ||
            (keys == ConfirmKeys::FromFields && where != ReturnIn::Control))
            Press(button);
        else if (where != ReturnIn::Field)
            event.Skip();
    });
}

wxTextCtrl* AddMessageView(wxWindow* parent, wxSizer* sizer, const wxString& caption, int lines)
{
    wxStaticText* label = new wxStaticText(parent, wxID_ANY, caption);
    sizer->Add(label, 0, wxLEFT | wxRIGHT | wxTOP, 5);
    wxTextCtrl* text = new wxTextCtrl(parent, wxID_ANY, wxEmptyString, wxDefaultPosition,
                                      wxDefaultSize, wxTE_MULTILINE | wxTE_READONLY);
    // Four lines at a character height of 16 make 74 pixels. The sizer adds no height to this, as
    // the proportion below is 0.
    text->SetMinSize(wxSize(-1, text->GetCharHeight() * lines + 10));
    sizer->Add(text, 0, wxALL | wxEXPAND, 5);
    TieLabel(label, text);
    return text;
}

wxStdDialogButtonSizer* NewOkCancelRow(wxWindow* parent, wxButton*& ok, wxButton*& cancel)
{
    wxStdDialogButtonSizer* buttons = new wxStdDialogButtonSizer();
    ok = new wxButton(parent, wxID_OK);
    if (auto* dialog = dynamic_cast<wxDialog*>(parent))
        ConfirmWith(dialog, ok);
    buttons->AddButton(ok);
    cancel = new wxButton(parent, wxID_CANCEL);
    buttons->AddButton(cancel);
    // Arranges the buttons in the platform's order, so it follows both AddButton calls.
    buttons->Realize();
    return buttons;
}

void StackGridAndButtons(wxDialog* dialog, wxSizer* grid, int gridBorder, wxSizer* buttons)
{
    wxBoxSizer* outer = new wxBoxSizer(wxVERTICAL);
    // gridBorder holds flags for the sides that get a border, such as wxALL; the width is 5.
    outer->Add(grid, 1, wxEXPAND | gridBorder, 5);
    outer->Add(buttons, 0, wxEXPAND | wxBOTTOM, 5);
    dialog->SetSizer(outer);
    dialog->Layout();
    outer->Fit(dialog);
    dialog->Centre(wxBOTH);
}

wxStaticText* AddGridLabel(wxWindow* parent, wxSizer* grid, const wxString& text)
{
    wxStaticText* label = new wxStaticText(parent, wxID_ANY, text);
    label->Wrap(-1);
    grid->Add(label, 0, wxALL, 5);
    return label;
}

wxString CountText(size_t count, const wxString& none, const wxString& forms)
{
    // forms must be a format for one size_t, as in "%zu files"; none is returned as it stands.
    return count == 0 ? none : wxString::Format(forms, count);
}

wxString TitleAt(const wxString& title, const wxString& place)
{
    return place.empty() ? title : wxString::Format(_("%s - %s"), title, place);
}

wxString FilesNamed(const wxString& onlyName, size_t count)
{
    // Zero takes the plural branch and reads "0 files" in English.
    return count == 1 ? onlyName
                      : wxString::Format(wxPLURAL("%zu file", "%zu files", count), count);
}

wxColour Blend(const wxColour& from, const wxColour& to, double share)
{
    const auto mix = [share](unsigned char a, unsigned char b) {
        // Adding 0.5 rounds where the cast would cut off: 100 towards 200 with a share of 0.257
        // gives 126, not 125. The share must lie between 0 and 1 to stay within a byte.
        return static_cast<unsigned char>(a + (b - a) * share + 0.5);
    };
    return wxColour(mix(from.Red(), to.Red()), mix(from.Green(), to.Green()),
                    mix(from.Blue(), to.Blue()));
}

namespace {

// The relative luminance of a colour, as the contrast of texts counts it.
double Luminance(const wxColour& colour)
{
    const auto linear = [](unsigned char channel) {
        const double c = channel / 255.0;
        // A channel of 128 is 0.502 here and comes out as about 0.216.
        return c <= 0.03928 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * linear(colour.Red()) + 0.7152 * linear(colour.Green()) +
           0.0722 * linear(colour.Blue());
}

} // namespace

double ContrastRatio(const wxColour& a, const wxColour& b)
{
    const double la = Luminance(a);
    const double lb = Luminance(b);
    // Dividing the larger by the smaller makes the order of the arguments irrelevant. Equal
    // luminances give 1, and black with white gives 1.05 / 0.05 = 21.
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

// The darker or lighter end reads best on a background whose luminance is
// below or above the point where black and white read equally (0.179).
wxColour ReadableOn(const wxColour& colour, const wxColour& background)
{
    const wxColour end = Luminance(background) > 0.179 ? *wxBLACK : *wxWHITE;
    wxColour readable = colour;
    // Each step blends from the original colour, so step 5 is a quarter of the way and step 20 is
    // black or white itself. Stopping at the first step that suffices keeps the result near the
    // original, and a colour that is readable already comes back unchanged.
    for (int step = 1; step <= 20 && ContrastRatio(readable, background) < ReadableContrast; ++step)
        readable = Blend(colour, end, step / 20.0);
    return readable;
}

wxSearchCtrl* AddSearchField(wxWindow* parent, wxBoxSizer* row, const wxString& tooltip)
{
    wxStaticText* caption = new wxStaticText(parent, wxID_ANY, _("&Search"));
    row->Add(caption, 0, wxALL | wxALIGN_CENTER_VERTICAL, 5);
    // Created right after the caption, because on Windows the caption's Alt+S moves the focus to
    // the next control in that order.
    wxSearchCtrl* field = new wxSearchCtrl(parent, wxID_ANY);
    field->SetToolTip(tooltip);
    row->Add(field, 1, wxALL | wxALIGN_CENTER_VERTICAL, 5);
    TieLabel(caption, field);
    return field;
}
