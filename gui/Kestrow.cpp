// Layout of the main window.

#include "Kestrow.h"

#include "DialogParts.h"
#include "EventRoute.h"
#include "NativeList.h"
#include "ScreenReaderNames.h"
#include "WrappingLine.h"

#include <wx/intl.h>

#include <algorithm>

namespace {
// The label and target of the link at the left of the command row. Neither is marked for
// translation, so they read the same in each language.
const char* const MakerName = "Morvalen";
const char* const MakerUrl = "https://morvalen.example/kestrow";
// The window is never narrower than this, whatever its controls need.
const int LeastWidth = 520;
} // namespace

// Makes the controls row by row, which also sets the Tab order, then sizes the window, and only
// then starts the timer and connects the events. The three row functions fill in the control
// pointers that RouteEvents uses, so they have to come first.
Kestrow::Kestrow(wxWindow* parent, wxWindowID id, const wxString& title, const wxPoint& pos,
                 const wxSize& size, long style)
    : wxFrame(parent, id, title, pos, size, style)
{
    wxBoxSizer* outer = new wxBoxSizer(wxVERTICAL);
    outer->Add(CreatePathRow(), 0, wxEXPAND | wxTOP, 5);
    outer->Add(CreateListRow(), 1, wxEXPAND, 5);
    outer->Add(CreateCommandRow(), 0, wxEXPAND, 5);

    // The sizer must be set before FitMinimumToControls, which asks the window for it and uses it
    // without a check for null.
    SetSizer(outer);
    Layout();
    Fit();
    FitMinimumToControls();

    // The ticks go to this window, where RouteEvents binds them. The timer repeats once a second
    // until it is stopped or destroyed with the window; a tick is delivered by the event loop, so
    // none comes in the middle of this constructor.
    m_timer.SetOwner(this, wxID_ANY);
    m_timer.Start(1000);

    Centre(wxBOTH);
    SetKeys();
    RouteEvents(true);
}

// Disconnects while the child controls still exist: the base class deletes them after this body,
// and by then their last events find no handler here.
Kestrow::~Kestrow()
{
    RouteEvents(false);
}

wxBoxSizer* Kestrow::CreatePathRow()
{
    wxBoxSizer* row = new wxBoxSizer(wxHORIZONTAL);

    m_staticPath = new wxStaticText(this, wxID_ANY, _("&Path"));
    // -1 turns wrapping off, so the caption stays on one line.
    m_staticPath->Wrap(-1);
    row->Add(m_staticPath, 0, wxALL, 5);

    // Without wxTE_PROCESS_ENTER the box sends no wxEVT_TEXT_ENTER, and Return would never reach
    // OnPathEntered.
    m_comboPath = new wxComboBox(this, wxID_ANY, wxEmptyString, wxDefaultPosition, wxDefaultSize, 0,
                                 nullptr, wxTE_PROCESS_ENTER);
    // The proportion of 1 gives the path box the row's spare width; the buttons keep their natural
    // size.
    row->Add(m_comboPath, 1, wxLEFT | wxBOTTOM, 5);
    TieLabel(m_staticPath, m_comboPath);

    m_buttonBrowse = NewBrowseButton(this, _("Choose a folder"));
    row->Add(m_buttonBrowse, 0, 0, 5);

    // A fixed gap of 20 pixels that sets Settings apart from the path and its browse button.
    row->Add(20, 0, 0, wxEXPAND, 5);

    m_buttonSettings = new wxButton(this, wxID_ANY, _("&Settings"));
    row->Add(m_buttonSettings, 0, wxLEFT | wxRIGHT | wxBOTTOM, 5);
    return row;
}

wxBoxSizer* Kestrow::CreateListRow()
{
    wxBoxSizer* row = new wxBoxSizer(wxVERTICAL);
    m_listFiles = new wxDataViewCtrl(this, wxID_ANY, wxDefaultPosition, wxDefaultSize,
                                     wxDV_MULTIPLE | wxDV_HORIZ_RULES);
    // The columns are there before any model is: the list stays empty until the behaviour class
    // supplies one.
    AddListColumns();
    EnableTypeAheadSearch(m_listFiles, 0);
    NameForScreenReaders(m_listFiles, _("Files"));
    row->Add(m_listFiles, 1, wxEXPAND | wxLEFT | wxRIGHT, 5);

    wxBoxSizer* below = new wxBoxSizer(wxHORIZONTAL);
    wxStaticText* show = new wxStaticText(this, wxID_ANY, _("Sho&w"));
    below->Add(show, 0, wxALL | wxALIGN_CENTER_VERTICAL, 5);
    // The behaviour class fills in the choices with their counts.
    m_choiceFilter = new wxChoice(this, wxID_ANY);
    m_choiceFilter->SetToolTip(_("Which files the list shows."));
    below->Add(m_choiceFilter, 0, wxTOP | wxBOTTOM | wxALIGN_CENTER_VERTICAL, 5);
    // The caption's letter, Alt+W, is meant for the choice, which has no label of its own, so the
    // two are tied together.
    TieLabel(show, m_choiceFilter);
    m_checkSubfolders = new wxCheckBox(this, wxID_ANY, _("Include su&bfolders"));
    m_checkSubfolders->SetToolTip(_("List every file in the folders below this one too."));
    below->Add(m_checkSubfolders, 0, wxLEFT | wxALIGN_CENTER_VERTICAL, 10);
    // Takes the width left over in this line, and wraps within it instead of pushing the window
    // wider.
    m_staticSelection = new WrappingLine(this);
    below->Add(m_staticSelection, 1, wxALL | wxALIGN_CENTER_VERTICAL, 5);
    row->Add(below, 0, wxEXPAND | wxLEFT | wxRIGHT, 5);
    row->Add(CreateScanRow(), 0, wxEXPAND | wxLEFT | wxRIGHT, 5);
    return row;
}

// Hidden until a tree is listed, or a folder elsewhere is reached. Each
// line wraps at the window's width, which it never widens.
wxBoxSizer* Kestrow::CreateScanRow()
{
    // Three parts from top to bottom: the connection with Reconnect, the running scan with Stop,
    // and the two lines on unreadable and unwatched folders. Each text sits beside its button in a
    // row of its own, so one pair can be shown without the other.
    wxBoxSizer* row = new wxBoxSizer(wxVERTICAL);
    wxBoxSizer* place = new wxBoxSizer(wxHORIZONTAL);
    m_staticPlace = new WrappingLine(this);
    place->Add(m_staticPlace, 1, wxALL | wxALIGN_CENTER_VERTICAL, 5);
    m_buttonReconnect = new wxButton(this, wxID_ANY, _("Reconnect"));
    m_buttonReconnect->SetToolTip(_("Try again to reach the folder whose connection was lost."));
    place->Add(m_buttonReconnect, 0, wxALL | wxALIGN_CENTER_VERTICAL, 5);
    row->Add(place, 0, wxEXPAND, 0);
    wxBoxSizer* scan = new wxBoxSizer(wxHORIZONTAL);
    m_staticScan = new WrappingLine(this);
    scan->Add(m_staticScan, 1, wxALL | wxALIGN_CENTER_VERTICAL, 5);
    m_buttonStop = new wxButton(this, wxID_STOP, _("Stop"));
    m_buttonStop->SetToolTip(_("Stop reading the folders; the files found so far stay listed."));
    scan->Add(m_buttonStop, 0, wxALL | wxALIGN_CENTER_VERTICAL, 5);
    row->Add(scan, 0, wxEXPAND, 0);
    m_staticUnreadable = new WrappingLine(this);
    row->Add(m_staticUnreadable, 0, wxALL | wxEXPAND, 5);
    m_staticUnwatched = new WrappingLine(this);
    row->Add(m_staticUnwatched, 0, wxALL | wxEXPAND, 5);
    // The casts give the list's entries one common type, which the loop needs to deduce it. A
    // hidden control takes no room in its sizer, so the window's first minimum leaves these six
    // out; showing one later calls for a new layout and FitMinimumToControls again.
    for (wxWindow* shown :
         {static_cast<wxWindow*>(m_staticPlace), static_cast<wxWindow*>(m_buttonReconnect),
          static_cast<wxWindow*>(m_staticScan), static_cast<wxWindow*>(m_buttonStop),
          static_cast<wxWindow*>(m_staticUnreadable), static_cast<wxWindow*>(m_staticUnwatched)})
        shown->Hide();
    return row;
}

// The controls' natural sizes in the user's language set the least size,
// which a stored size smaller than it gives way to.
void Kestrow::FitMinimumToControls()
{
    // CalcMin counts the client area only, while SetMinSize and GetSize work with the whole
    // window, so the title bar and borders are added first.
    const wxSize needed = ClientToWindowSize(GetSizer()->CalcMin());
    // Only the width has a floor. If the controls need 480 by 400, the least size becomes 520 by
    // 400.
    const wxSize least(std::max(needed.x, LeastWidth), needed.y);
    // An unchanged minimum ends the call here, before the window's size is looked at, so calling
    // this after each change of a text costs little.
    if (least == GetMinSize())
        return;
    SetMinSize(least);
    // The window is enlarged here to meet the new minimum, each dimension by itself: with a
    // minimum of 520 by 400, a window of 600 by 350 becomes 600 by 400 and keeps its width.
    const wxSize now = GetSize();
    if (now.x < least.x || now.y < least.y)
        SetSize(std::max(now.x, least.x), std::max(now.y, least.y));
}

// The id carries the column: ID_SORT_BY gives 0, the name, and ID_SORT_BY + 6 gives 6, the folder.
// RouteEvents binds just these seven ids, so the difference is never negative.
void Kestrow::OnSortByMenu(wxCommandEvent& event)
{
    OnSortBy(static_cast<unsigned>(event.GetId() - ID_SORT_BY));
}

// Each heading the list has now sorts by its column.
void Kestrow::RouteHeadings()
{
    // The call goes through the virtual OnSortBy, so a heading click and a "Sort by" entry end in
    // the same override.
    RouteHeadingClicks(m_listFiles, [this](unsigned column) { OnSortBy(column); });
}

// Adds or removes the column as needed and does nothing when the list is already as asked.
void Kestrow::ShowFolderColumn(bool shown)
{
    // The number of columns is the only record of the state: six without Folder, seven with it.
    // Another fixed column in AddListColumns means changing this 6 too.
    const bool showing = m_listFiles->GetColumnCount() > 6;
    if (shown == showing)
        return;
    if (shown) {
        // A folder too long for its column shows its deepest part.
        auto* folders = new wxDataViewTextRenderer();
        folders->EnableEllipsize(wxELLIPSIZE_START);
        // Position 1 puts Folder right after Name, though it reads model column 6. From here on
        // positions and model columns differ: Date still reads model column 1 but stands at
        // position 2.
        m_listFiles->InsertColumn(1,
                                  new wxDataViewColumn(_("Folder"), folders, 6, wxDVC_DEFAULT_WIDTH,
                                                       wxALIGN_LEFT, wxDATAVIEW_COL_RESIZABLE));
        // The new column brings a heading that was not there when the headings were last
        // connected.
        RouteHeadings();
    } else {
        // Position 1 is sure to be Folder: it was inserted there, and the columns can be resized
        // but not moved by the user. The list frees the column with its renderer, so the next
        // showing makes new ones.
        m_listFiles->DeleteColumn(m_listFiles->GetColumn(1));
    }
}

// Every column has a width of its own from the start: the list then keeps
// to rows of one height and never measures a row it does not show. The
// behaviour class fits the widths to the listed files.
void Kestrow::AddListColumns()
{
    // wxTRANSLATE only marks the texts for the translation catalogue; the loop below looks each
    // one up at run time. Their order is the order of the model's columns.
    const char* const headings[] = {wxTRANSLATE("Name"),   wxTRANSLATE("Date"),
                                    wxTRANSLATE("Size"),   wxTRANSLATE("Version"),
                                    wxTRANSLATE("Status"), wxTRANSLATE("Lock")};
    for (unsigned column = 0; column < sizeof headings / sizeof headings[0]; ++column)
        m_listFiles->AppendTextColumn(wxGetTranslation(headings[column]), column,
                                      wxDATAVIEW_CELL_INERT, wxDVC_DEFAULT_WIDTH, wxALIGN_LEFT,
                                      wxDATAVIEW_COL_RESIZABLE);
}

// F5 lists the directory again; Ctrl+L goes to the path box; Ctrl+Shift+L
// shows the log; Ctrl+B annotates the selected file; Ctrl+R reverts the
// selected files.
void Kestrow::SetKeys()
{
    // An accelerator arrives as a menu event with the id given here, so each id needs a wxEVT_MENU
    // route in RouteEvents, even where no menu shows it. The two entries for L differ by Shift
    // alone.
    wxAcceleratorEntry keys[] = {
        {wxACCEL_NORMAL, WXK_F2, ID_RENAME}, {wxACCEL_NORMAL, WXK_F5, wxID_REFRESH},
        {wxACCEL_CTRL, 'L', ID_FOCUS_PATH},  {wxACCEL_CTRL | wxACCEL_SHIFT, 'L', ID_LOG},
        {wxACCEL_CTRL, 'B', ID_ANNOTATE},    {wxACCEL_CTRL, 'R', ID_REVERT}};
    // The table copies the entries, so the local array may go when this function returns.
    SetAcceleratorTable(wxAcceleratorTable(WXSIZEOF(keys), keys));
}

// The link stands at the left and the command buttons at the right.
wxBoxSizer* Kestrow::CreateCommandRow()
{
    wxBoxSizer* row = new wxBoxSizer(wxVERTICAL);
    wxBoxSizer* buttons = new wxBoxSizer(wxHORIZONTAL);

    m_hyperlink =
        new wxHyperlinkCtrl(this, wxID_ANY, MakerName, MakerUrl, wxDefaultPosition, wxDefaultSize,
                            wxHL_ALIGN_LEFT | wxHL_CONTEXTMENU | wxNO_BORDER);
    buttons->Add(m_hyperlink, 0, wxALL, 5);
    // An empty spacer with proportion 1 swallows the spare width and so pushes the buttons to the
    // right edge.
    buttons->Add(0, 0, 1, wxEXPAND, 5);

    // Each label keeps its text; the & marks the letter that Alt takes.
    m_buttonCheckIn = CreateCommandButton(ID_CHECK_IN, _("Check &In"),
                                          _("Checks in the file, and optionally unlocks it."));
    m_buttonCheckOut =
        CreateCommandButton(ID_CHECK_OUT, _("Check &Out"), _("Checks out the file, and locks it."));
    m_buttonCompare =
        CreateCommandButton(ID_COMPARE, _("&Compare"),
                            _("Shows the changes in the working file relative to the repository."));
    m_buttonHistory =
        CreateCommandButton(ID_HISTORY, _("&History"), _("Show the change log of the file."));
    m_buttonLog = CreateCommandButton(
        ID_LOG, _("&Log"),
        _("Show what changed in the listed folder (with subfolders, in the whole tree), as "
          "the sets of revisions checked in together."));
    // No command id here: the button is connected by its pointer in RouteEvents, and no menu entry
    // or key shares its handler there.
    m_buttonTags = CreateCommandButton(wxID_ANY, _("&Tags"),
                                       _("List tag names.\n"
                                         "Add a tag for the current version of all files.\n"
                                         "Roll back the files to the version of a tag."));
    // This list sets the order on screen. It matches the order of creation above, and so the Tab
    // order; a new button belongs in both at the same place.
    for (wxButton* button : {m_buttonCheckIn, m_buttonCheckOut, m_buttonCompare, m_buttonHistory,
                             m_buttonLog, m_buttonTags})
        buttons->Add(button, 0, wxALL, 5);

    row->Add(buttons, 0, wxEXPAND, 5);
    return row;
}

// The id decides how a click is handled: a button with one of the command ids is caught by the
// window's own route for that id, so it needs no route by pointer.
wxButton* Kestrow::CreateCommandButton(wxWindowID id, const wxString& label,
                                       const wxString& tooltip)
{
    wxButton* button = new wxButton(this, id, label);
    button->SetToolTip(tooltip);
    return button;
}

// One list serves both directions, so a new route is added once and is undone by the destructor
// with the same arguments. The handlers are virtual: the overrides of a derived class are called
// although the base class's methods are named here.
void Kestrow::RouteEvents(bool connect)
{
    Route(connect, this, wxEVT_CLOSE_WINDOW, &Kestrow::OnCloseWindow, this);
    // Picking an entry from the drop-down list and pressing Return on a typed path are separate
    // events with separate handlers.
    Route(connect, m_comboPath, wxEVT_COMBOBOX, &Kestrow::OnRecentPath, this);
    Route(connect, m_comboPath, wxEVT_TEXT_ENTER, &Kestrow::OnPathEntered, this);
    Route(connect, m_buttonBrowse, wxEVT_BUTTON, &Kestrow::OnBrowse, this);
    Route(connect, m_buttonSettings, wxEVT_BUTTON, &Kestrow::OnSettings, this);
    Route(connect, m_listFiles, wxEVT_DATAVIEW_SELECTION_CHANGED, &Kestrow::OnFileSelected, this);
    Route(connect, m_choiceFilter, wxEVT_CHOICE, &Kestrow::OnFilter, this);
    Route(connect, m_checkSubfolders, wxEVT_CHECKBOX, &Kestrow::OnSubfolders, this);
    Route(connect, m_buttonStop, wxEVT_BUTTON, &Kestrow::OnStopScan, this);
    Route(connect, m_buttonReconnect, wxEVT_BUTTON, &Kestrow::OnReconnect, this);
    Route(connect, m_listFiles, wxEVT_DATAVIEW_ITEM_ACTIVATED, &Kestrow::OnFileActivated, this);
    Route(connect, m_listFiles, wxEVT_DATAVIEW_ITEM_CONTEXT_MENU, &Kestrow::OnFileContextMenu,
          this);
    Route(connect, m_listFiles, wxEVT_SIZE, &Kestrow::OnListResized, this);
    // The window sees a key here before the control that has the focus. An override must skip the
    // keys it does not use, or typing in the path box and the list stops working.
    Route(connect, this, wxEVT_CHAR_HOOK, &Kestrow::OnKeyInWindow, this);
    // A button's click and its context-menu entry reach the same handler.
    for (const wxEventTypeTag<wxCommandEvent>& type : {wxEVT_BUTTON, wxEVT_MENU}) {
        // Button clicks are command events and travel up from the button to this window, which is
        // why they can be caught here by id. The accelerator for ID_LOG comes in as wxEVT_MENU and
        // so calls OnLog just as the Log button does.
        RouteId(connect, this, type, ID_CHECK_IN, &Kestrow::OnCheckIn, this);
        RouteId(connect, this, type, ID_CHECK_OUT, &Kestrow::OnCheckOut, this);
        RouteId(connect, this, type, ID_COMPARE, &Kestrow::OnCompare, this);
        RouteId(connect, this, type, ID_HISTORY, &Kestrow::OnHistory, this);
        RouteId(connect, this, type, ID_LOG, &Kestrow::OnLog, this);
    }
    // From here on the ids come from keys and menu entries alone, with no button behind them, so
    // the menu event is enough.
    RouteId(connect, this, wxEVT_MENU, wxID_REFRESH, &Kestrow::OnRescan, this);
    RouteId(connect, this, wxEVT_MENU, ID_FOCUS_PATH, &Kestrow::OnFocusPath, this);
    RouteId(connect, this, wxEVT_MENU, ID_ANNOTATE, &Kestrow::OnAnnotate, this);
    RouteId(connect, this, wxEVT_MENU, ID_LOCK, &Kestrow::OnLock, this);
    RouteId(connect, this, wxEVT_MENU, ID_REVERT, &Kestrow::OnRevert, this);
    RouteId(connect, this, wxEVT_MENU, ID_BREAK_LOCK, &Kestrow::OnBreakLock, this);
    RouteId(connect, this, wxEVT_MENU, ID_REMOVE_LOCK_FILE, &Kestrow::OnRemoveLockFile, this);
    RouteId(connect, this, wxEVT_MENU, ID_RENAME, &Kestrow::OnRename, this);
    RouteId(connect, this, wxEVT_MENU, ID_KEYWORD_MODE, &Kestrow::OnKeywordMode, this);
    RouteId(connect, this, wxEVT_MENU, ID_INSERT_ID_LINE, &Kestrow::OnInsertIdLine, this);
    Route(connect, m_buttonTags, wxEVT_BUTTON, &Kestrow::OnTags, this);
    // Bound without an id, so it takes the ticks of m_timer, whose id is picked at run time.
    Route(connect, this, wxEVT_TIMER, &Kestrow::OnTimer, this);
    // Done on connecting only. RouteHeadings takes no direction, and ShowFolderColumn calls it
    // again when it adds a heading.
    if (connect)
        RouteHeadings();
    // ID_SORT_BY_END is one past the last entry, so the loop covers the model columns 0 to 6. The
    // entry for Folder stays connected while that column is not shown.
    for (int id = ID_SORT_BY; id < ID_SORT_BY_END; ++id)
        RouteId(connect, this, wxEVT_MENU, id, &Kestrow::OnSortByMenu, this);
}
