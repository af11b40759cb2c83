// Layout of the comparison window.

#include "ComparisonWindow.h"

#include "DialogParts.h"
#include "EventRoute.h"
#include "NativeText.h"
#include "ScreenReaderNames.h"

#include <wx/accel.h>
#include <wx/intl.h>
#include <wx/settings.h>
#include <wx/sizer.h>

namespace {

// Each pane shows about eighty columns and a screenful of lines.
const wxSize PaneMinSize(480, 420);

// Neither the file list nor the panes can be dragged narrower than this.
const int SmallestSide = 60;

// Long lines scroll instead of wrapping, so a line of text takes one row in either pane, and the
// selection stays visible while the focus is elsewhere, such as on a button.
const long PaneStyle = wxTE_MULTILINE | wxTE_READONLY | wxTE_RICH2 | wxTE_DONTWRAP | wxTE_NOHIDESEL;

} // namespace

// Creates the controls first and then the parts that depend on them: SetKeys reads the ids of the
// buttons, and RouteEvents needs the controls it connects. The two reserved ids stand for the
// commands that have no button, the next and the previous file.
ComparisonWindow::ComparisonWindow(wxWindow* parent)
    : wxFrame(parent, wxID_ANY, _("Compare"), wxDefaultPosition, wxDefaultSize,
              wxDEFAULT_FRAME_STYLE | wxTAB_TRAVERSAL),
      m_idNextFile(NewControlId()), m_idPreviousFile(NewControlId())
{
    SetBackgroundColour(wxSystemSettings::GetColour(wxSYS_COLOUR_BTNFACE));
    wxBoxSizer* outer = new wxBoxSizer(wxVERTICAL);
    m_splitter = new wxSplitterWindow(this, wxID_ANY, wxDefaultPosition, wxDefaultSize,
                                      wxSP_LIVE_UPDATE | wxSP_NOBORDER);
    m_splitter->SetMinimumPaneSize(SmallestSide);
    CreateFileList();
    CreatePanes();
    // Starts with the panes alone. The file list is already a child of the splitter but stays out
    // of the layout until ShowFileList splits it.
    m_splitter->Initialize(m_panes);
    outer->Add(m_splitter, 1, wxEXPAND, 0);
    outer->Add(CreateControlRow(), 0, wxEXPAND, 0);
    outer->Add(CreateOptionRow(), 0, wxEXPAND, 0);
    SetSizer(outer);
    // Fits the frame to the minimum sizes of its contents and keeps the user from making it
    // smaller than that.
    outer->SetSizeHints(this);
    SetKeys();
    KeepUsableBesideModalDialogs(this);
    RouteEvents(true);
}

ComparisonWindow::~ComparisonWindow()
{
    // The connections go first, since two of them are made by the ids that are given back next.
    RouteEvents(false);
    UnreserveControlId(m_idNextFile);
    UnreserveControlId(m_idPreviousFile);
}

// The list's columns are fitted to their texts by the window that fills it.
void ComparisonWindow::CreateFileList()
{
    m_listFiles = new wxDataViewListCtrl(m_splitter, wxID_ANY, wxDefaultPosition, wxDefaultSize,
                                         wxDV_SINGLE | wxDV_ROW_LINES);
    m_listFiles->AppendTextColumn(_("File"), wxDATAVIEW_CELL_INERT, wxCOL_WIDTH_AUTOSIZE,
                                  wxALIGN_LEFT, wxDATAVIEW_COL_RESIZABLE);
    m_listFiles->AppendTextColumn(_("Changes"), wxDATAVIEW_CELL_INERT, wxCOL_WIDTH_AUTOSIZE,
                                  wxALIGN_RIGHT, wxDATAVIEW_COL_RESIZABLE);
    NameForScreenReaders(m_listFiles, _("Files"));
    // A visible child that the splitter does not manage yet could lie over the panes.
    // SplitVertically shows it again.
    m_listFiles->Hide();
}

void ComparisonWindow::CreatePanes()
{
    m_panes = new wxPanel(m_splitter, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxTAB_TRAVERSAL);
    wxBoxSizer* panes = new wxBoxSizer(wxHORIZONTAL);
    // The references are to the window's own members, so a call both builds a column and sets the
    // pointers to its caption and text.
    auto addPane = [this, panes](wxStaticText*& caption, wxTextCtrl*& text) {
        wxBoxSizer* column = new wxBoxSizer(wxVERTICAL);
        caption = NewFileNameLabel(m_panes);
        // Lifts the minimum width of 300 pixels that NewFileNameLabel sets, so the caption asks
        // only for the room of its text.
        caption->SetMinSize(wxDefaultSize);
        column->Add(caption, 0, wxALL, 5);
        text = new wxTextCtrl(m_panes, wxID_ANY, wxEmptyString, wxDefaultPosition, wxDefaultSize,
                              PaneStyle);
        text->SetFont(TextLinesFont());
        text->SetMinSize(PaneMinSize);
        column->Add(text, 1, wxLEFT | wxRIGHT | wxEXPAND, 5);
        panes->Add(column, 1, wxEXPAND, 0);
    };
    addPane(m_staticLeft, m_textLeft);
    addPane(m_staticRight, m_textRight);
    // Takes both text controls, so it comes after the second addPane call.
    ShareVerticalScrolling(m_textLeft, m_textRight);
    m_panes->SetSizer(panes);
}

// The first call splits the window and later ones only move the sash. The width for the split has
// to be positive: wxSplitterWindow takes zero as the middle and a negative number as the width of
// the right pane.
void ComparisonWindow::ShowFileList(int width)
{
    if (m_splitter->IsSplit())
        m_splitter->SetSashPosition(width);
    else
        m_splitter->SplitVertically(m_listFiles, m_panes, width);
}

// The underlined letters must differ across this row and the option row, as both belong to the
// same window. P, N, L, R, U, E and V are taken here, and K, W and S there.
wxBoxSizer* ComparisonWindow::CreateControlRow()
{
    wxBoxSizer* row = new wxBoxSizer(wxHORIZONTAL);
    m_staticChanges = new wxStaticText(this, wxID_ANY, wxEmptyString);
    row->Add(m_staticChanges, 0, wxALL | wxALIGN_CENTER_VERTICAL, 5);
    m_btnPrevious = new wxButton(this, wxID_ANY, _("&Previous change"));
    m_btnPrevious->SetToolTip(_("Go to the change before this one (Alt+Up or Shift+F7)."));
    row->Add(m_btnPrevious, 0, wxALL, 5);
    m_btnNext = new wxButton(this, wxID_ANY, _("&Next change"));
    m_btnNext->SetToolTip(_("Go to the next change (Alt+Down or F7)."));
    row->Add(m_btnNext, 0, wxALL, 5);
    m_btnCopyLeft = new wxButton(this, wxID_ANY, _("Copy change to the &left"));
    row->Add(m_btnCopyLeft, 0, wxALL, 5);
    m_btnCopyRight = new wxButton(this, wxID_ANY, _("Copy change to the &right"));
    row->Add(m_btnCopyRight, 0, wxALL, 5);
    m_btnUndo = new wxButton(this, wxID_ANY, _("&Undo"));
    m_btnUndo->SetToolTip(_("Take back the last copy or typing (Ctrl+Z)."));
    row->Add(m_btnUndo, 0, wxALL, 5);
    m_btnRedo = new wxButton(this, wxID_ANY, _("R&edo"));
    m_btnRedo->SetToolTip(_("Do again what was taken back (Ctrl+Shift+Z)."));
    row->Add(m_btnRedo, 0, wxALL, 5);
    m_btnSave = new wxButton(this, wxID_ANY, _("Sa&ve"));
    m_btnSave->SetToolTip(_("Write the changed files where they are (Ctrl+S)."));
    row->Add(m_btnSave, 0, wxALL, 5);
    return row;
}

wxBoxSizer* ComparisonWindow::CreateOptionRow()
{
    wxBoxSizer* row = new wxBoxSizer(wxHORIZONTAL);
    m_checkKeywords = new wxCheckBox(this, wxID_ANY, _("Ignore &keyword values"));
    m_checkKeywords->SetToolTip(
        _("Lines that differ only in the values of RCS keywords such as $Id$ count as equal."));
    row->Add(m_checkKeywords, 0, wxALL | wxALIGN_CENTER_VERTICAL, 5);
    m_checkWhiteSpace = new wxCheckBox(this, wxID_ANY, _("Ignore &white space"));
    m_checkWhiteSpace->SetToolTip(
        _("Lines that differ only in blanks, tabs or line ends count as equal."));
    row->Add(m_checkWhiteSpace, 0, wxALL | wxALIGN_CENTER_VERTICAL, 5);
    // Takes the spare width, which pushes the patch button and Close to the right edge.
    row->AddStretchSpacer();
    m_btnSavePatch = new wxButton(this, wxID_ANY, _("&Save as patch..."));
    m_btnSavePatch->SetToolTip(
        _("Write the differences as a unified diff that patch applies to the older file."));
    row->Add(m_btnSavePatch, 0, wxALL, 5);
    m_btnClose = new wxButton(this, wxID_ANY, _("Close"));
    row->Add(m_btnClose, 0, wxALL, 5);
    return row;
}

// Runs after CreateControlRow and CreateOptionRow, because it reads the ids of their buttons. A
// key added here also needs a wxEVT_MENU route for its id in RouteEvents.
void ComparisonWindow::SetKeys()
{
    wxAcceleratorEntry keys[] = {
        {wxACCEL_ALT, WXK_DOWN, m_btnNext->GetId()},
        {wxACCEL_NORMAL, WXK_F7, m_btnNext->GetId()},
        {wxACCEL_ALT, WXK_UP, m_btnPrevious->GetId()},
        {wxACCEL_SHIFT, WXK_F7, m_btnPrevious->GetId()},
        {wxACCEL_ALT, WXK_LEFT, m_btnCopyLeft->GetId()},
        {wxACCEL_ALT, WXK_RIGHT, m_btnCopyRight->GetId()},
        {wxACCEL_CTRL, 'Z', m_btnUndo->GetId()},
        {wxACCEL_CTRL | wxACCEL_SHIFT, 'Z', m_btnRedo->GetId()},
        {wxACCEL_CTRL, 'S', m_btnSave->GetId()},
        {wxACCEL_CTRL, WXK_PAGEDOWN, m_idNextFile},
        {wxACCEL_CTRL, WXK_PAGEUP, m_idPreviousFile},
        {wxACCEL_NORMAL, WXK_ESCAPE, m_btnClose->GetId()},
        {wxACCEL_CTRL, 'W', m_btnClose->GetId()},
    };
    SetAcceleratorTable(wxAcceleratorTable(WXSIZEOF(keys), keys));
}

// The keys send menu events with the buttons' ids.
void ComparisonWindow::RouteEvents(bool connect)
{
    // One list serves both directions, so what the constructor connects is also what the
    // destructor disconnects.
    Route(connect, m_btnPrevious, wxEVT_BUTTON, &ComparisonWindow::OnPrevious, this);
    Route(connect, m_btnNext, wxEVT_BUTTON, &ComparisonWindow::OnNext, this);
    RouteId(connect, this, wxEVT_MENU, m_btnPrevious->GetId(), &ComparisonWindow::OnPrevious, this);
    RouteId(connect, this, wxEVT_MENU, m_btnNext->GetId(), &ComparisonWindow::OnNext, this);
    RouteId(connect, this, wxEVT_MENU, m_btnClose->GetId(), &ComparisonWindow::OnClose, this);
    // Each pair is connected twice, once for the click on the button and once for the key that
    // SetKeys ties to the same id. An edit added here needs its key there as well.
    const std::pair<wxButton*, void (ComparisonWindow::*)(wxCommandEvent&)> edits[] = {
        {m_btnCopyLeft, &ComparisonWindow::OnCopyLeft},
        {m_btnCopyRight, &ComparisonWindow::OnCopyRight},
        {m_btnUndo, &ComparisonWindow::OnUndo},
        {m_btnRedo, &ComparisonWindow::OnRedo},
        {m_btnSave, &ComparisonWindow::OnSave},
    };
    for (const auto& [button, handler] : edits) {
        Route(connect, button, wxEVT_BUTTON, handler, this);
        RouteId(connect, this, wxEVT_MENU, button->GetId(), handler, this);
    }
    // Mouse and key events do not travel up to the parent window, so they are connected on each
    // pane.
    for (wxTextCtrl* pane : {m_textLeft, m_textRight}) {
        Route(connect, pane, wxEVT_LEFT_UP, &ComparisonWindow::OnPaneMouseUp, this);
        Route(connect, pane, wxEVT_KEY_UP, &ComparisonWindow::OnPaneKeyUp, this);
    }
    // Closing has two handlers: OnClose answers the Close button and its keys, while OnCloseWindow
    // answers the frame's own close event, which the title bar also sends.
    Route(connect, this, wxEVT_CLOSE_WINDOW, &ComparisonWindow::OnCloseWindow, this);
    Route(connect, this, wxEVT_ACTIVATE, &ComparisonWindow::OnActivated, this);
    RouteId(connect, this, wxEVT_MENU, m_idNextFile, &ComparisonWindow::OnNextFile, this);
    RouteId(connect, this, wxEVT_MENU, m_idPreviousFile, &ComparisonWindow::OnPreviousFile, this);
    Route(connect, m_listFiles, wxEVT_DATAVIEW_SELECTION_CHANGED,
          &ComparisonWindow::OnFileSelected, this);
    Route(connect, m_checkKeywords, wxEVT_CHECKBOX, &ComparisonWindow::OnOptions, this);
    Route(connect, m_checkWhiteSpace, wxEVT_CHECKBOX, &ComparisonWindow::OnOptions, this);
    Route(connect, m_btnSavePatch, wxEVT_BUTTON, &ComparisonWindow::OnSavePatch, this);
    Route(connect, m_btnClose, wxEVT_BUTTON, &ComparisonWindow::OnClose, this);
    Route(connect, m_splitter, wxEVT_SPLITTER_SASH_POS_CHANGED,
          &ComparisonWindow::OnFileListDragged, this);
    // An override must skip the event, or the frame's own handler does not run and the sizer is
    // not laid out again.
    Route(connect, this, wxEVT_SIZE, &ComparisonWindow::OnResized, this);
}
