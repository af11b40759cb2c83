// The main window, composed of its parts.

#include "KestrowFrame.h"

#include "DialogParts.h"
#include "FileOperations.h"
#include "KestrowSettings.h"
#include "WaitedWork.h"
#include "Messages.h"
#include "PlaceNames.h"
#include "TextBytes.h"

#include <wx/app.h>
#include <wx/display.h>
#include <wx/icon.h>
#include <wx/intl.h>
#include <wx/menu.h>
#include <wx/numformatter.h>

#include "kestrow_icon.xpm"

#include <algorithm>
#include <ctime>

namespace {

// The rows a first start shows at least.
const int FirstStartRows = 15;
// A first start takes at least this share of the screen's work area.
const int FirstStartShare = 3;
const int FirstStartShareTaken = 2;

FileFilter StoredFilter(int choice)
{
    return choice >= 0 && choice < FileFilterCount ? static_cast<FileFilter>(choice)
                                                   : FileFilter::All;
}

} // namespace

KestrowFrame::KestrowFrame(wxWindow* parent, UserSettings& settings, const MessageHistory& messages,
                           const wxPoint& position, const wxSize& size)
    : Kestrow(parent, wxID_ANY, "Kestrow", wxDefaultPosition, wxDefaultSize,
              wxDEFAULT_FRAME_STYLE | wxTAB_TRAVERSAL),
      m_settings(settings), m_place(std::make_shared<LocalPlace>()),
      m_view(m_listFiles, m_choiceFilter, m_files, StoredFilter(settings.fileFilter),
             {settings.sortColumn, settings.sortAscending}),
      m_scanner(
          m_files, m_view, m_staticScan, m_buttonStop, m_staticUnreadable, [this] { RowsCame(); },
          [this](const std::string& path) {
              OnPlaceRefused(m_openings, wxString::FromUTF8(FileNamedTwice(
                                             std::string(m_place->Name().utf8_str()), path)));
          }),
      m_pathBar(m_comboPath, settings.recentDirs,
                [this](const wxString& dir) { ChangeDirectoryTo(dir); }),
      m_fileCommands(this, settings, messages,
                     [this](const ToolSettings& tools) {
                         return WaitedWork::Around(m_place->Work(tools), this);
                     }),
      m_tagCommands(this, settings,
                    [this](const ToolSettings& tools) {
                        return WaitedWork::Around(m_place->Work(tools), this);
                    }),
      m_refresher({[this](const TouchedFiles& touched) {
                       if (FilesAtHand())
                           OnFilesTouched(touched);
                   },
                   [this] {
                       if (FilesAtHand())
                           RefreshChangedRows();
                   }}),
      m_opener(
          this, settings,
          [this](std::shared_ptr<Place> place, const wxString& dir) {
              OnPlaceOpened(std::move(place), dir);
          },
          [this](const wxString& address) { OnConnecting(address); },
          [this] { OnOpeningFailed(); }),
      m_notices(std::make_shared<PlaceNotices>())
{
    m_notices->frame = this;
    SetIcon(wxIcon(kestrow_icon_xpm));
    m_checkSubfolders->SetValue(settings.subfolders);
    ApplyStoredGeometry(position, size);
    const wxString start = m_pathBar.StartDirectory();
    m_comboPath->SetValue(start);
    if (PlaceOpener::NamesOtherMachine(start)) {
        m_opener.Open(start);
    } else {
        // Watched first, so that no change made while the rows are read is lost.
        WatchDirectory(start);
        ScanDirectory(start);
    }
    if (size.x <= 0 || size.y <= 0)
        FitFirstStart(position.x != -1 || position.y != -1);
    // Said once, until the line has something else to say.
    if (settings.runningAsRoot)
        ShowPlaceLine(_("The window runs as root: kestrow sudo:/path opens root's files without "
                        "running the window as root."));
    UpdateButtons();
}

// A place lost from now on has no window to tell.
KestrowFrame::~KestrowFrame()
{
    const std::lock_guard<std::mutex> lock(m_notices->mutex);
    m_notices->frame = nullptr;
}

// A field of -1 means that nothing was stored for it: the window keeps the
// value its sizers and centring gave it.
void KestrowFrame::ApplyStoredGeometry(const wxPoint& position, const wxSize& size)
{
    SetSize(wxDefaultCoord, wxDefaultCoord, size.x, size.y, wxSIZE_USE_EXISTING);
    Move(position.x, position.y, wxSIZE_USE_EXISTING);
}

// Without a stored size the window opens showing every column whole and
// FirstStartRows rows, and no smaller than two-thirds of the screen's work
// area, as far as that area allows.
void KestrowFrame::FitFirstStart(bool keepPosition)
{
    m_listFiles->SetMinSize(m_view.SizeShowing(FirstStartRows));
    Fit();
    m_listFiles->SetMinSize(wxDefaultSize);
    const wxRect area = wxDisplay(this).GetClientArea();
    const wxSize share(area.width * FirstStartShareTaken / FirstStartShare,
                       area.height * FirstStartShareTaken / FirstStartShare);
    SetSize(std::min(std::max(GetSize().x, share.x), area.width),
            std::min(std::max(GetSize().y, share.y), area.height));
    if (!keepPosition)
        Centre();
    m_view.FitNameColumn();
}

wxArrayString KestrowFrame::RecentDirectories() const
{
    return m_pathBar.Recent();
}

// A folder this program cannot read itself is listed as a tree is, on a
// worker.
void KestrowFrame::ScanDirectory(const wxString& dir)
{
    ShowFolderColumn(m_settings.subfolders);
    if (m_settings.subfolders || !FilesAtHand()) {
        m_scanner.Start(
            m_place, dir, m_settings.subfolders,
            [this](const std::string& folder) { WatchFolder(folder); },
            FilesAtHand() ? RowUpdates() : UpdatesOfListing());
        return;
    }
    m_scanner.Hide();
    m_files.Scan(dir);
    m_view.RowsListed();
}

// Switching cancels a running scan at once.
void KestrowFrame::OnSubfolders(wxCommandEvent&)
{
    m_settings.subfolders = m_checkSubfolders->GetValue();
    const wxString dir = m_files.Directory();
    WatchDirectory(dir);
    ScanDirectory(dir);
    UpdateButtons();
}

// A second click on the column that sorts the list turns the order round.
void KestrowFrame::OnSortBy(unsigned column)
{
    const SortOrder now = m_view.Sort();
    const SortOrder order = {static_cast<int>(column),
                             now.column == static_cast<int>(column) ? !now.ascending : true};
    m_view.SetSort(order);
    m_settings.sortColumn = order.column;
    m_settings.sortAscending = order.ascending;
}

void KestrowFrame::OnStopScan(wxCommandEvent&)
{
    m_scanner.Stop();
}

void KestrowFrame::ChangeDirectoryTo(const wxString& dir)
{
    m_lostAddress.clear();
    m_reconnects.Forget();
    m_buttonReconnect->Hide();
    m_opener.Open(dir);
}

// Every change of directory ends the same way: the directory goes to the
// top of the recent list and is listed.
void KestrowFrame::OnPlaceOpened(std::shared_ptr<Place> place, const wxString& dir)
{
    m_place = std::move(place);
    ++m_openings;
    m_refusals.clear();
    HearLoss();
    m_lostAddress.clear();
    m_view.ShowCurrent(true);
    m_reconnects.Reached(Reconnects::Clock::now());
    m_buttonReconnect->Hide();
    ShowPlaceLine(wxString());
    m_pathBar.Show(m_place->Address(dir));
    WatchDirectory(dir);
    ScanDirectory(dir);
    ShowTitle();
    UpdateButtons();
}

// A folder of another machine is named in the title too.
void KestrowFrame::ShowTitle()
{
    SetTitle(m_place->Name().empty() ? wxString("Kestrow")
                                     : wxString::Format(_("%s - Kestrow"), ListedAddress()));
}

wxString KestrowFrame::ListedAddress() const
{
    return m_place->Address(m_files.Directory());
}

void KestrowFrame::OnConnecting(const wxString& address)
{
    if (m_lostAddress.empty())
        ShowPlaceLine(wxString::Format(_("Connecting to %s..."), address));
}

// What is listed stays; a lost place is tried again a while later.
void KestrowFrame::OnOpeningFailed()
{
    if (!m_lostAddress.empty()) {
        m_reconnects.Failed(Reconnects::Clock::now());
        ReconnectWhenDue();
        return;
    }
    ShowPlaceLine(wxString());
    m_comboPath->SetValue(ListedAddress());
}

// The place tells of its loss on its own thread; the window hears of it
// on its own.
void KestrowFrame::HearLoss()
{
    const std::shared_ptr<PlaceNotices> notices = m_notices;
    const unsigned opening = m_openings;
    m_place->WhenLost([notices, opening] {
        notices->Post([opening](KestrowFrame& frame) { frame.OnPlaceLost(opening); });
    });
    HearRefusals();
}

// What the place refuses is said below the list as the place's problem.
void KestrowFrame::HearRefusals()
{
    const std::shared_ptr<PlaceNotices> notices = m_notices;
    const unsigned opening = m_openings;
    m_place->WhenRefusing([notices, opening](const std::string& sentence) {
        notices->Post([opening, said = wxString::FromUTF8(sentence)](KestrowFrame& frame) {
            frame.OnPlaceRefused(opening, said);
        });
    });
}

// Each refusal is kept once, as long as the place is listed.
void KestrowFrame::OnPlaceRefused(unsigned opening, const wxString& sentence)
{
    if (opening != m_openings ||
        std::find(m_refusals.begin(), m_refusals.end(), sentence) != m_refusals.end())
        return;
    m_refusals.push_back(sentence);
    if (m_lostAddress.empty())
        ShowPlaceLine(wxString());
}

void KestrowFrame::PlaceNotices::Post(std::function<void(KestrowFrame&)> told)
{
    const std::lock_guard<std::mutex> lock(mutex);
    if (frame)
        frame->CallAfter([frame = frame, told = std::move(told)] { told(*frame); });
}

RowUpdates KestrowFrame::UpdatesOfListing()
{
    m_heldUpdates.clear();
    const std::shared_ptr<PlaceNotices> notices = m_notices;
    const unsigned listing = ++m_listingsMade;
    const auto post = [notices, listing](std::vector<FileRow> rows, bool gone) {
        auto told = std::make_shared<std::vector<FileRow>>(std::move(rows));
        notices->Post([listing, told, gone](KestrowFrame& frame) {
            frame.TakeUpdate(listing, std::move(*told), gone);
        });
    };
    return {[post](std::vector<FileRow> rows) { post(std::move(rows), false); },
            [post](std::vector<FileRow> rows) { post(std::move(rows), true); }};
}

// Updates of an earlier listing are dropped; those that come while the
// listing's rows are still taken in wait for the last of them.
void KestrowFrame::TakeUpdate(unsigned listing, std::vector<FileRow> rows, bool gone)
{
    if (listing != m_listingsMade)
        return;
    m_heldUpdates.push_back({std::move(rows), gone});
    if (!m_scanner.Running())
        ApplyHeldUpdates();
}

void KestrowFrame::ApplyHeldUpdates()
{
    if (m_heldUpdates.empty())
        return;
    const RowChanges tell = m_view.Changes();
    m_view.HoldNewRows();
    for (HeldUpdate& update : m_heldUpdates)
        for (FileRow& row : update.rows) {
            if (update.gone)
                m_files.DropRow(row.folder, row.name, tell);
            else
                m_files.PutRow(std::move(row), tell);
        }
    m_view.PlaceNewRows();
    m_heldUpdates.clear();
    m_view.FitColumns();
    UpdateButtons();
}

void KestrowFrame::RowsCame()
{
    if (!m_scanner.Running())
        ApplyHeldUpdates();
    UpdateButtons();
}

// The rows stay as they were last read while the place is reached again.
void KestrowFrame::OnPlaceLost(unsigned opening)
{
    if (opening != m_openings)
        return;
    m_lostAddress = ListedAddress();
    m_view.ShowCurrent(false);
    ShowPlaceLine(wxString::Format(_("Connection to %s lost: reconnecting..."), m_place->Name()),
                  true);
    UpdateButtons();
    m_reconnects.Lost(Reconnects::Clock::now());
    ReconnectWhenDue();
}

void KestrowFrame::ReconnectWhenDue()
{
    if (m_reconnects.GivenUp()) {
        ShowPlaceLine(wxString::Format(_("Connection to %s lost."), m_place->Name()), true);
        m_buttonReconnect->Show();
        Layout();
    } else if (m_reconnects.Due(Reconnects::Clock::now())) {
        m_opener.Open(m_lostAddress, true);
    }
}

// The user's own try at a place given up.
void KestrowFrame::OnReconnect(wxCommandEvent&)
{
    if (m_lostAddress.empty())
        return;
    m_buttonReconnect->Hide();
    ShowPlaceLine(wxString::Format(_("Connection to %s lost: reconnecting..."), m_place->Name()),
                  true);
    m_reconnects.TryAgain(Reconnects::Clock::now());
    ReconnectWhenDue();
}

// With nothing to say of the connection, the line says what the place
// sent that the window refused, or else that the files are worked on as
// root. That, and a warning such as a lost connection, is in a warning's
// colour that reads on the window.
void KestrowFrame::ShowPlaceLine(const wxString& text, bool warning)
{
    const bool refused = text.empty() && !m_refusals.empty();
    const bool asRoot = text.empty() && !refused && m_place->AsRoot();
    wxString label = asRoot ? _("as root") : text;
    if (refused && m_refusals.size() == 1)
        label = m_refusals.front();
    else if (refused)
        label = wxString::Format(
            wxPLURAL("%s (and %zu more)", "%s (and %zu more)", m_refusals.size() - 1),
            m_refusals.front(), m_refusals.size() - 1);
    m_staticPlace->SetLabel(label);
    m_staticPlace->SetToolTip(refused ? NameList(m_refusals) : wxString());
    m_staticPlace->SetForegroundColour(
        asRoot || refused || warning
            ? ReadableOn(*wxRED, m_staticPlace->GetParent()->GetBackgroundColour())
            : wxNullColour);
    m_staticPlace->Show(asRoot || refused || !text.empty());
    Layout();
}

void KestrowFrame::WatchDirectory(const wxString& dir)
{
    if (!FilesAtHand())
        return;
    if (m_settings.subfolders)
        m_refresher.WatchTree(dir);
    else
        m_refresher.Watch(dir);
}

// Told on the scan's worker, and on this thread as folders come.
void KestrowFrame::WatchFolder(const std::string& folder)
{
    m_refresher.WatchFolder(folder);
}

// How folders that a relist finds come or go are watched or forgotten.
FolderWatch KestrowFrame::TreeWatch()
{
    return {[this](const std::string& folder) { WatchFolder(folder); },
            [this](const std::string& folder) { m_refresher.ForgetFolder(folder); }};
}

bool KestrowFrame::IsApplicationActive() const
{
    return wxTheApp->IsActive();
}

// A lock file that has grown stale since its row was read makes the row
// read "Archive busy".
void KestrowFrame::OnTimer(wxTimerEvent&)
{
    m_refresher.Tick(IsApplicationActive());
    if (!m_lostAddress.empty() && !m_opener.Opening() && m_reconnects.Due(Reconnects::Clock::now()))
        m_opener.Open(m_lostAddress, true);
    if (!FilesAtHand())
        return;
    const std::vector<size_t> aged = m_files.RefreshAgedLockFiles(time(nullptr));
    if (aged.empty())
        return;
    const RowChanges tell = m_view.Changes();
    for (size_t row : aged)
        tell.changed(row);
    UpdateButtons();
}

void KestrowFrame::RefreshFile(FileId id)
{
    const size_t row = m_files.PositionOf(id);
    if (row == WorkingDirectory::npos || !FilesAtHand())
        return;
    m_files.RefreshRow(row);
    m_view.FileChanged(id);
}

// Files that came or went get or lose their rows; rows whose working file
// or archive changed in any way are read again; the others are left alone.
void KestrowFrame::RefreshChangedRows()
{
    const RowChanges tell = m_view.Changes();
    m_view.HoldNewRows();
    m_files.Relist(tell, TreeWatch());
    m_view.PlaceNewRows();
    for (size_t row : m_files.RefreshChangedRows())
        tell.changed(row);
    m_view.FitColumns();
    UpdateButtons();
}

// Only the rows of the names touched are looked at, and the listing of a
// folder only when names may have come or gone in it.
void KestrowFrame::OnFilesTouched(const TouchedFiles& touched)
{
    if (touched.everything)
        return RefreshChangedRows();
    const RowChanges tell = m_view.Changes();
    const FolderWatch watch = TreeWatch();
    m_view.HoldNewRows();
    if (touched.relist)
        m_files.Relist(tell);
    for (const std::string& folder : touched.folders)
        m_files.RelistFolder(folder, tell, watch);
    m_view.PlaceNewRows();
    m_files.RefreshNames(std::vector<std::string>(touched.names.begin(), touched.names.end()),
                         tell);
    for (const std::string& folder : touched.checked) {
        m_files.RelistFolder(folder, tell, watch);
        m_files.RefreshFolder(folder, tell);
    }
    m_view.FitColumns();
    UpdateButtons();
}

void KestrowFrame::OnPathEntered(wxCommandEvent&)
{
    m_pathBar.OnPathEntered(ListedAddress());
}

// The chooser shows this machine's folders.
void KestrowFrame::OnBrowse(wxCommandEvent&)
{
    m_pathBar.OnBrowse(FilesAtHand() ? m_files.Directory() : wxGetHomeDir());
}

void KestrowFrame::OnRecentPath(wxCommandEvent& event)
{
    m_pathBar.OnRecentChosen(event.GetString());
}

void KestrowFrame::OnFocusPath(wxCommandEvent&)
{
    m_pathBar.Focus();
}

// The listing is read again; the selected files stay selected.
void KestrowFrame::OnRescan(wxCommandEvent&)
{
    const std::vector<FileId> selected = m_view.Selection();
    ScanDirectory(m_files.Directory());
    for (FileId id : selected)
        m_view.Select(id, false);
    UpdateButtons();
}

void KestrowFrame::OnListResized(wxSizeEvent& event)
{
    m_view.FitColumnsToRoom();
    event.Skip();
}

// While a place is being reached again, no command runs; the place
// carries the others out wherever it is.
AllowedCommands KestrowFrame::Allowed() const
{
    return m_lostAddress.empty() ? CommandsForAll(m_view.SelectedStatuses()) : AllowedCommands();
}

void KestrowFrame::UpdateButtons()
{
    const bool versioned = m_lostAddress.empty() && m_files.AnyVersioned();
    m_buttonTags->Enable(versioned);
    m_buttonLog->Enable(versioned);
    const std::vector<uint32_t> statuses = m_view.SelectedStatuses();
    const AllowedCommands allowed = Allowed();
    m_buttonCheckIn->Enable(allowed.checkIn);
    m_buttonCheckOut->Enable(allowed.checkOut);
    m_buttonCompare->Enable(allowed.compare);
    m_buttonHistory->Enable(allowed.history);
    m_staticSelection->SetLabel(SelectionText(statuses.size()));
    m_view.ShowFilterCounts();
    ShowUnwatched();
    // The filter's counts may have widened it, and new rows the columns.
    m_listFiles->SetMinSize(wxSize(m_view.LeastWidth(), -1));
    FitMinimumToControls();
}

// How many files are selected; for one whose archive cannot be read, why
// not, and for one whose status word alone may mislead, what it means,
// where a user looks for it.
wxString KestrowFrame::SelectionText(size_t count) const
{
    const std::vector<FileId> selected = m_view.Selection();
    const size_t at =
        selected.size() == 1 ? m_files.PositionOf(selected[0]) : WorkingDirectory::npos;
    const wxString reason =
        at != WorkingDirectory::npos ? VisibleText(StatusReason(m_files.Row(at))) : "";
    if (!reason.empty() && m_files.Row(at).unreadable)
        return wxString::Format(_("%s cannot be read: %s"), VisibleText(m_files.Row(at).Name()),
                                reason);
    if (!reason.empty())
        return wxString::Format(_("%s: %s"), VisibleText(m_files.Row(at).Name()), reason);
    return CountText(count, _("No file selected"),
                     wxPLURAL("%zu file selected", "%zu files selected", count));
}

// The tree's folders that the system would not watch, said once.
void KestrowFrame::ShowUnwatched()
{
    const size_t unwatched = m_settings.subfolders ? m_refresher.Unwatched().size() : 0;
    if (unwatched == 0 && !m_staticUnwatched->IsShown())
        return;
    m_staticUnwatched->Show(unwatched > 0);
    if (unwatched > 0)
        m_staticUnwatched->SetLabel(wxString::Format(
            wxPLURAL("Too many folders to watch: %s is checked every %d seconds",
                     "Too many folders to watch: %s are checked every %d seconds", unwatched),
            wxNumberFormatter::ToString(static_cast<long>(unwatched), 0,
                                        wxNumberFormatter::Style_WithThousandsSep),
            Refresher::TreePollTicks));
    Layout();
}

void KestrowFrame::OnFilter(wxCommandEvent&)
{
    m_settings.fileFilter = static_cast<int>(m_view.ChooseFilter());
    UpdateButtons();
}

void KestrowFrame::OnFileSelected(wxDataViewEvent&)
{
    UpdateButtons();
}

FileId KestrowFrame::SelectedFile() const
{
    const std::vector<FileId> selected = m_view.Selection();
    return selected.size() == 1 ? selected[0] : 0;
}

// Enter or a double click: what the user most likely wants of the file.
void KestrowFrame::OnFileActivated(wxDataViewEvent& event)
{
    if (!event.GetItem().IsOk())
        return;
    const FileId id = m_view.FileAt(event.GetItem());
    m_view.Select(id, true);
    UpdateButtons();
    const AllowedCommands allowed = Allowed();
    wxCommandEvent command;
    if (allowed.compare)
        OnCompare(command);
    else if (allowed.history)
        OnHistory(command);
}

void KestrowFrame::OnFileContextMenu(wxDataViewEvent& event)
{
    if (event.GetItem().IsOk())
        ShowFileMenu(m_view.FileAt(event.GetItem()));
}

// Escape stops a running scan; the menu keys ask for the selection's menu.
void KestrowFrame::OnKeyInWindow(wxKeyEvent& event)
{
    if (event.GetKeyCode() == WXK_ESCAPE && m_scanner.Running()) {
        m_scanner.Stop();
        return;
    }
    const std::vector<FileId> selected = m_view.Selection();
    if (m_view.AsksForMenu(event, FindFocus()) && !selected.empty())
        ShowFileMenu(selected.front());
    else
        event.Skip();
}

void KestrowFrame::ShowFileMenu(FileId id)
{
    m_view.SelectForMenu(id);
    UpdateButtons();
    std::unique_ptr<wxMenu> menu = FileMenu();
    PopupMenu(menu.get());
}

std::unique_ptr<wxMenu> KestrowFrame::FileMenu() const
{
    auto menu = std::make_unique<wxMenu>();
    for (wxButton* button : {m_buttonCheckIn, m_buttonCheckOut, m_buttonCompare, m_buttonHistory})
        menu->Append(button->GetId(), button->GetLabel())->Enable(button->IsEnabled());
    // Annotating reads the archive as the history does.
    menu->Append(ID_ANNOTATE, _("&Annotate\tCtrl+B"))->Enable(m_buttonHistory->IsEnabled());
    menu->Append(ID_LOG, _("&Log\tCtrl+Shift+L"))->Enable(m_buttonLog->IsEnabled());
    menu->AppendSeparator();
    const AllowedCommands allowed = Allowed();
    menu->Append(ID_LOCK, _("&Lock"))->Enable(allowed.lock);
    menu->Append(ID_REVERT, _("&Revert\tCtrl+R"))->Enable(allowed.revert);
    menu->Append(ID_BREAK_LOCK, _("Brea&k lock"))->Enable(allowed.breakLock);
    menu->Append(ID_REMOVE_LOCK_FILE, _("Remove stale lock &file"))->Enable(allowed.removeLockFile);
    menu->AppendSeparator();
    menu->Append(ID_RENAME, _("Rena&me...\tF2"))->Enable(allowed.rename);
    menu->Append(ID_KEYWORD_MODE, _("Key&word mode..."))->Enable(allowed.keywordMode);
    menu->Append(ID_INSERT_ID_LINE, _("I&nsert $Id$ line"))->Enable(allowed.insertIdLine);
    menu->AppendSeparator();
    wxMenu* sortBy = new wxMenu;
    for (unsigned column = 0; column < m_listFiles->GetColumnCount(); ++column) {
        const wxDataViewColumn* shown = m_listFiles->GetColumn(column);
        const int model = static_cast<int>(shown->GetModelColumn());
        sortBy->AppendCheckItem(ID_SORT_BY + model, shown->GetTitle())
            ->Check(m_view.Sort().column == model);
    }
    menu->AppendSubMenu(sortBy, _("Sort by"));
    return menu;
}

void KestrowFrame::OnSettings(wxCommandEvent&)
{
    KestrowSettings dialog(this, m_settings, m_files.Directory());
    if (dialog.ShowModal() == wxID_OK)
        m_settings = dialog.Chosen();
}

// A command that changed files shows their new state; the selection stays
// on the same files, where they are still shown, so that the next command
// works on what the user chose and nothing else.
void KestrowFrame::AfterFilesChanged(const std::vector<FileId>& ids)
{
    if (ids.empty())
        return;
    for (FileId id : ids)
        RefreshFile(id);
    UpdateButtons();
}

// The selected files, when commands can work on them: a key may ask for a
// command while the place is being reached again.
std::vector<FileId> KestrowFrame::CommandFiles() const
{
    return m_lostAddress.empty() ? m_view.Selection() : std::vector<FileId>();
}

void KestrowFrame::OnCheckIn(wxCommandEvent&)
{
    AfterFilesChanged(m_fileCommands.CheckIn(m_files, CommandFiles()));
}

void KestrowFrame::OnCheckOut(wxCommandEvent&)
{
    AfterFilesChanged(m_fileCommands.CheckOut(m_files, CommandFiles()));
}

void KestrowFrame::OnCompare(wxCommandEvent&)
{
    m_fileCommands.Compare(m_files, CommandFiles(), m_settings.comparisonFilesWidth,
                           [this](const std::vector<FileId>& ids) { AfterFilesChanged(ids); });
}

// The row is read again when a command there rewrote the working file.
void KestrowFrame::OnHistory(wxCommandEvent&)
{
    if (const FileId id = SelectedFile(); id && Allowed().history)
        AfterFilesChanged(m_fileCommands.History(m_files, id, m_settings.historyGraphWidth));
}

// Ctrl+B reaches here whatever the selection.
void KestrowFrame::OnAnnotate(wxCommandEvent&)
{
    if (const FileId id = SelectedFile(); id && Allowed().history)
        m_fileCommands.Annotate(m_files, id);
}

// Ctrl+Shift+L reaches here whatever the selection.
void KestrowFrame::OnLog(wxCommandEvent&)
{
    if (m_buttonLog->IsEnabled())
        m_fileCommands.Log(m_files, m_settings.subfolders, m_settings.comparisonFilesWidth);
}

void KestrowFrame::OnLock(wxCommandEvent&)
{
    AfterFilesChanged(m_fileCommands.Lock(m_files, CommandFiles()));
}

void KestrowFrame::OnRevert(wxCommandEvent&)
{
    AfterFilesChanged(m_fileCommands.Revert(m_files, CommandFiles()));
}

void KestrowFrame::OnBreakLock(wxCommandEvent&)
{
    AfterFilesChanged(m_fileCommands.BreakLocks(m_files, CommandFiles()));
}

void KestrowFrame::OnRemoveLockFile(wxCommandEvent&)
{
    AfterFilesChanged(m_fileCommands.RemoveLockFiles(m_files, CommandFiles()));
}

// F2 reaches here whatever the selection. The rows of the files that went
// and came are read at once here; a place elsewhere tells of them itself.
void KestrowFrame::OnRename(wxCommandEvent&)
{
    if (!m_fileCommands.Rename(m_files, CommandFiles()).empty() && FilesAtHand())
        RefreshChangedRows();
}

void KestrowFrame::OnKeywordMode(wxCommandEvent&)
{
    AfterFilesChanged(m_fileCommands.KeywordMode(m_files, CommandFiles()));
}

void KestrowFrame::OnInsertIdLine(wxCommandEvent&)
{
    AfterFilesChanged(m_fileCommands.InsertIdLine(m_files, CommandFiles()));
}

void KestrowFrame::OnTags(wxCommandEvent&)
{
    if (m_buttonTags->IsEnabled() && m_tagCommands.Run(m_files)) {
        ScanDirectory(m_files.Directory());
        UpdateButtons();
    }
}
