// The main window, composed of its parts.

#include "KestrowFrame.h"

#include "DialogParts.h"
#include "FileOperations.h"
#include "KestrowSettings.h"
#include "PlaceNames.h"
#include "TextBytes.h"
#include "WaitedWork.h"

#include <wx/app.h>
#include <wx/display.h>
#include <wx/icon.h>
#include <wx/intl.h>
#include <wx/menu.h>
#include <wx/numformatter.h>

#include "kestrow_icon.xpm"

#include <algorithm>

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
      m_settings(settings),
      m_view(m_listFiles, m_choiceFilter, m_files, StoredFilter(settings.fileFilter),
             {settings.sortColumn, settings.sortAscending}),
      m_scanner(
          m_files, m_view, m_staticScan, m_buttonStop, m_staticUnreadable, [this] { RowsCame(); },
          [this] { OnRowsUpdated(); },
          [this](const std::string& path) {
              m_places.Refuse(wxString::FromUTF8(
                  FileNamedTwice(std::string(m_places.Current().Name().utf8_str()), path)));
          }),
      m_pathBar(m_comboPath, settings.recentDirs,
                [this](const wxString& dir) { ChangeDirectoryTo(dir); }),
      m_fileCommands(this, settings, messages,
                     [this](const ToolSettings& tools) {
                         return WaitedWork::Around(m_places.Current().Work(tools), this);
                     }),
      m_tagCommands(this, settings,
                    [this](const ToolSettings& tools) {
                        return WaitedWork::Around(m_places.Current().Work(tools), this);
                    }),
      m_places(this, settings, m_staticPlace, m_buttonReconnect,
               {[this](const wxString& dir) { OnPlaceOpened(dir); }, [this] { OnPlaceLost(); },
                [this] { m_comboPath->SetValue(ListedAddress()); }})
{
    SetIcon(wxIcon(kestrow_icon_xpm));
    m_checkSubfolders->SetValue(settings.subfolders);
    ApplyStoredGeometry(position, size);
    const wxString start = m_pathBar.StartDirectory();
    m_comboPath->SetValue(start);
    m_places.Open(start);
    m_started = true;
    if (size.x <= 0 || size.y <= 0)
        FitFirstStart(position.x != -1 || position.y != -1);
    // Said once, until the line has something else to say.
    if (settings.runningAsRoot)
        m_places.ShowLine(_("The window runs as root: kestrow sudo:/path opens root's files "
                            "without running the window as root."));
    UpdateButtons();
}

KestrowFrame::~KestrowFrame() = default;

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

// The place lists on a worker, and watches what it listed from before it
// is read on.
void KestrowFrame::ScanDirectory(const wxString& dir)
{
    m_keptSelection.clear();
    ShowFolderColumn(m_settings.subfolders);
    m_scanner.Start(m_places.Shared(), dir, m_settings.subfolders);
}

// Switching cancels a running scan at once.
void KestrowFrame::OnSubfolders(wxCommandEvent&)
{
    m_settings.subfolders = m_checkSubfolders->GetValue();
    ScanDirectory(m_files.Directory());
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
    m_places.Open(dir);
}

// Every change of directory ends the same way: the directory goes to the
// top of the recent list and is listed. A place back after a loss is
// listed again too. The folder a start lists at once is shown, not made a
// recent one: the recent list holds the folders the user chose.
void KestrowFrame::OnPlaceOpened(const wxString& dir)
{
    m_view.ShowCurrent(true);
    if (m_started)
        m_pathBar.Show(m_places.Current().Address(dir));
    ScanDirectory(dir);
    ShowTitle();
    UpdateButtons();
}

// The rows stay as they were last read while the place is reached again.
void KestrowFrame::OnPlaceLost()
{
    m_view.ShowCurrent(false);
    UpdateButtons();
}

// A folder of another machine is named in the title too.
void KestrowFrame::ShowTitle()
{
    SetTitle(m_places.Current().Name().empty()
                 ? wxString("Kestrow")
                 : wxString::Format(_("%s - Kestrow"), ListedAddress()));
}

wxString KestrowFrame::ListedAddress() const
{
    return m_places.Current().Address(m_files.Directory());
}

// The files that F5 found selected are selected again once they are
// listed again.
void KestrowFrame::RowsCame()
{
    if (!m_scanner.Running()) {
        for (FileId id : m_keptSelection)
            m_view.Select(id, false);
        m_keptSelection.clear();
    }
    UpdateButtons();
}

void KestrowFrame::OnRowsUpdated()
{
    UpdateButtons();
}

void KestrowFrame::OnReconnect(wxCommandEvent&)
{
    m_places.Reconnect();
}

bool KestrowFrame::IsApplicationActive() const
{
    return wxTheApp->IsActive();
}

// Once a second: the place hears whether the user works in the window, and
// a lost place is tried again when a try is due.
void KestrowFrame::OnTimer(wxTimerEvent&)
{
    m_places.Current().InUse(IsApplicationActive());
    m_places.Tick();
}

void KestrowFrame::RefreshFiles(const std::vector<FileId>& ids)
{
    ReadAgain(PathsOf(ids));
}

std::vector<std::string> KestrowFrame::PathsOf(const std::vector<FileId>& ids) const
{
    std::vector<std::string> files;
    for (FileId id : ids) {
        const size_t row = m_files.PositionOf(id);
        if (row == WorkingDirectory::npos)
            continue;
        const FileRow& file = m_files.Row(row);
        files.push_back(file.folder.empty() ? file.name : file.folder + "/" + file.name);
    }
    return files;
}

// Their place reads them; what it read comes through the listing's
// updates, and those that came at once are taken at once.
void KestrowFrame::ReadAgain(const std::vector<std::string>& files)
{
    if (files.empty())
        return;
    m_places.Current().ReadAgain(files);
    m_scanner.TakeUpdates();
}

void KestrowFrame::OnPathEntered(wxCommandEvent&)
{
    m_pathBar.OnPathEntered(ListedAddress());
}

void KestrowFrame::OnBrowse(wxCommandEvent&)
{
    m_pathBar.OnBrowse(ListedAddress());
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
    m_keptSelection = selected;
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
    return m_places.Reached() ? CommandsForAll(m_view.SelectedStatuses()) : AllowedCommands();
}

void KestrowFrame::UpdateButtons()
{
    const bool versioned = m_places.Reached() && m_files.AnyVersioned();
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
    const size_t unwatched = m_settings.subfolders ? m_places.Current().Unwatched() : 0;
    if (unwatched == 0 && !m_staticUnwatched->IsShown())
        return;
    m_staticUnwatched->Show(unwatched > 0);
    if (unwatched > 0)
        m_staticUnwatched->SetLabel(wxString::Format(
            wxPLURAL("Too many folders to watch: %s is checked every %d seconds",
                     "Too many folders to watch: %s are checked every %d seconds", unwatched),
            wxNumberFormatter::ToString(static_cast<long>(unwatched), 0,
                                        wxNumberFormatter::Style_WithThousandsSep),
            LiveListing::TreePollSeconds));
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
    RefreshFiles(ids);
    UpdateButtons();
}

// The selected files, when commands can work on them: a key may ask for a
// command while the place is being reached again.
std::vector<FileId> KestrowFrame::CommandFiles() const
{
    return m_places.Reached() ? m_view.Selection() : std::vector<FileId>();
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

// F2 reaches here whatever the selection. The place reads the files again
// at their old names and at their new ones below the listed folder.
void KestrowFrame::OnRename(wxCommandEvent&)
{
    const std::vector<FileId> ids = CommandFiles();
    const std::vector<FileTarget> moved = m_fileCommands.Rename(m_files, ids);
    if (moved.empty())
        return;
    std::vector<std::string> paths = PathsOf(ids);
    const std::string listed = std::string(ToBytes(m_files.Directory())) + "/";
    for (const FileTarget& file : moved) {
        const std::string path = file.Path();
        if (path.compare(0, listed.size(), listed) == 0)
            paths.push_back(path.substr(listed.size()));
    }
    ReadAgain(paths);
    UpdateButtons();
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
