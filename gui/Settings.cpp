// Layout of the settings dialog.

#include "Settings.h"

#include "DialogParts.h"
#include "ScreenReaderNames.h"
#include "EventRoute.h"

#include <wx/intl.h>
#include <wx/sizer.h>
#include <wx/stattext.h>

// Builds a dialog of labelled fields in a three-column grid, above a row with OK and Cancel, and
// routes the controls' events to virtual handlers that a derived class overrides. The constructor
// creates the controls row by row, ties labels to their text fields, and connects events last,
// when every pointer that RouteEvents reads is set. The destructor disconnects the same list. No
// setting is loaded, checked or saved here.
Settings::Settings(wxWindow* parent, wxWindowID id, const wxString& title, const wxPoint& position,
                   const wxSize& size, long style)
    : wxDialog(parent, id, title, position, size, style)
{
    // Zero rows lets the sizer count them from its items. Cells fill from left to right, so each
    // row below must add exactly three items, spacers included; one too few would shift every
    // later row.
    wxFlexGridSizer* grid = new wxFlexGridSizer(0, 3, 0, 0);
    grid->SetFlexibleDirection(wxBOTH);
    grid->SetNonFlexibleGrowMode(wxFLEX_GROWMODE_SPECIFIED);

    wxStaticText* rcsPath = AddGridLabel(this, grid, _("Path to RCS utilities"));
    m_textRcsPath = new wxTextCtrl(this, wxID_ANY);
    TieLabel(rcsPath, m_textRcsPath);
    // A column is as wide as its widest item: 300 pixels and the left border of 5 make the middle
    // one at least 305. The other text fields set no width and expand to fill it.
    m_textRcsPath->SetMinSize(wxSize(300, -1));
    grid->Add(m_textRcsPath, 0, wxEXPAND | wxLEFT | wxBOTTOM, 5);
    m_btnRcsPath = NewBrowseButton(this, _("Choose the folder of the RCS utilities"));
    grid->Add(m_btnRcsPath, 0, wxRIGHT | wxBOTTOM, 5);

    wxStaticText* diffPath = AddGridLabel(this, grid, _("Path to File-Compare tool"));
    m_textDiffPath = new wxTextCtrl(this, wxID_ANY);
    TieLabel(diffPath, m_textDiffPath);
    m_textDiffPath->SetToolTip(_("The comparison program, with any options of its own. Leave it "
                                 "empty to compare in Kestrow's own window."));
    grid->Add(m_textDiffPath, 0, wxEXPAND | wxLEFT | wxBOTTOM, 5);
    m_btnDiffPath = NewBrowseButton(this, _("Choose the File-Compare tool"));
    grid->Add(m_btnDiffPath, 0, wxRIGHT | wxBOTTOM, 5);
    // Said in sight: an empty field is a choice, not a setting left out.
    AddSpacer(grid);
    m_staticDiffNote = new wxStaticText(
        this, wxID_ANY,
        _("Empty: Kestrow compares in its own window, the two texts side by side."));
    grid->Add(m_staticDiffNote, 0, wxLEFT | wxRIGHT | wxBOTTOM, 5);
    AddSpacer(grid);

    AddSpacer(grid);
    // Starts unchecked, as nothing here sets it.
    m_checkDiffOrder =
        new wxCheckBox(this, wxID_ANY, _("Original file on the left, new file on the right"));
    grid->Add(m_checkDiffOrder, 0, wxLEFT | wxRIGHT | wxBOTTOM, 5);
    AddSpacer(grid);

    wxStaticText* binary = AddGridLabel(this, grid, _("Extensions for binary files"));
    m_textBinary = new wxTextCtrl(this, wxID_ANY);
    TieLabel(binary, m_textBinary);
    m_textBinary->SetToolTip(
        _("File extensions for files with a binary format (as opposed to text format)."));
    grid->Add(m_textBinary, 0, wxEXPAND | wxLEFT | wxRIGHT | wxBOTTOM, 5);
    AddSpacer(grid);

    // The returned label is not tied to a field: two buttons answer it, each with a text of its
    // own.
    AddGridLabel(this, grid, _("Store RCS files in subdirectory"));
    wxBoxSizer* radios = new wxBoxSizer(wxHORIZONTAL);
    // wxRB_GROUP starts a new group, and the No button, created next without it, joins that group,
    // so choosing one clears the other. Keep the two creations in this order.
    m_radioRcsDirYes =
        new wxRadioButton(this, wxID_ANY, _("Yes"), wxDefaultPosition, wxDefaultSize, wxRB_GROUP);
    m_radioRcsDirYes->SetToolTip(
        _("Store the \",v\" files in a RCS subdirectory below the work directory."));
    m_radioRcsDirYes->SetValue(true);
    radios->Add(m_radioRcsDirYes, 0, wxALL, 5);
    m_radioRcsDirNo = new wxRadioButton(this, wxID_ANY, _("No"));
    m_radioRcsDirNo->SetToolTip(
        _("Do not create RCS subdirectories.\nStore the \",v\" files alongside the work files."));
    radios->Add(m_radioRcsDirNo, 0, wxALL, 5);
    grid->Add(radios, 1, wxEXPAND, 5);
    AddSpacer(grid);

    wxStaticText* within = AddGridLabel(this, grid, _("Folders root's agent is kept within"));
    m_textSudoWithin = new wxTextCtrl(this, wxID_ANY);
    TieLabel(within, m_textSudoWithin);
    m_textSudoWithin->SetToolTip(
        _("For sudo:/path: the folders, separated by ':', that kestrow-cli serve --within is "
          "given, to match a sudo rule that names that command line. Leave it empty for "
          "kestrow-cli serve, which serves every folder."));
    grid->Add(m_textSudoWithin, 0, wxEXPAND | wxLEFT | wxRIGHT | wxBOTTOM, 5);
    AddSpacer(grid);

    wxStdDialogButtonSizer* buttons = NewOkCancelRow(this, m_buttonOK, m_buttonCancel);

    StackGridAndButtons(this, grid, wxTOP, buttons);
    RouteEvents(true);
}

// The controls still exist in this body; wxDialog's destructor, which runs later, deletes them as
// child windows.
Settings::~Settings()
{
    RouteEvents(false);
}

// Fills one grid cell with nothing. The border of 5 adds no space, since the flags name no side
// for it.
void Settings::AddSpacer(wxFlexGridSizer* grid)
{
    grid->Add(0, 0, 1, wxEXPAND, 5);
}

// One list serves both directions, so an event added here is also disconnected. The handlers are
// virtual, so a pointer to one reaches the derived class's override.
void Settings::RouteEvents(bool connect)
{
    Route(connect, this, wxEVT_INIT_DIALOG, &Settings::OnInitDialog, this);
    Route(connect, m_btnRcsPath, wxEVT_BUTTON, &Settings::OnBrowseRcsPath, this);
    Route(connect, m_btnDiffPath, wxEVT_BUTTON, &Settings::OnBrowseDiffPath, this);
    Route(connect, m_buttonCancel, wxEVT_BUTTON, &Settings::OnCancel, this);
    Route(connect, m_buttonOK, wxEVT_BUTTON, &Settings::OnOK, this);
}
