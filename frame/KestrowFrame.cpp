#include "KestrowFrame.h"

#include "Comparisons.h"
#include "FileOperations.h"
#include "KestrowCheckIn.h"
#include "KestrowAnnotations.h"
#include "KestrowCheckOut.h"
#include "KestrowComparisonWindow.h"
#include "KestrowHistory.h"
#include "KestrowSettings.h"
#include "KestrowTags.h"
#include "Messages.h"
#include "TagOperations.h"
#include "TextBytes.h"

#include <wx/app.h>
#include <wx/dirdlg.h>
#include <wx/display.h>
#include <wx/filefn.h>
#include <wx/icon.h>
#include <wx/intl.h>
#include <wx/menu.h>
#include <wx/utils.h>

#include "kestrow_icon.xpm"

#include <algorithm>
#include <memory>
#include <sys/stat.h>

namespace {

// The rows a first start shows.
const int FirstStartRows = 15;

// Where changes cannot be watched, the rows are checked every this many
// ticks of the one-second timer.
const int PollTicks = 2;

// More comparisons than this open only after the user said so.
const size_t MaxComparisonsUnasked = 10;

wxString SelectionText(size_t selected)
{
    if (selected == 0)
        return "No file selected";
    if (selected == 1)
        return "1 file selected";
    return wxString::Format("%zu files selected", selected);
}

// Every path handed to a tool starts with a slash, so that no file name can
// be taken for an option.
wxString AbsoluteDirectory(const wxString& dir)
{
    return dir.StartsWith("/") ? dir : wxGetCwd() + "/" + dir;
}

// Whether two paths name one directory, however they are written.
bool IsSameDirectory(const wxString& one, const wxString& other)
{
    struct stat a, b;
    return stat(ToBytes(one), &a) == 0 && stat(ToBytes(other), &b) == 0 && a.st_dev == b.st_dev &&
           a.st_ino == b.st_ino;
}

} // namespace

KestrowFrame::KestrowFrame(wxWindow* parent, UserSettings& settings,
                           const MessageHistory& messages, const wxPoint& position,
                           const wxSize& size)
    : Kestrow(parent, wxID_ANY, "Kestrow", wxDefaultPosition, wxDefaultSize,
              wxDEFAULT_FRAME_STYLE | wxTAB_TRAVERSAL),
      m_settings(settings), m_messages(messages), m_model(new FileListModel(m_files)), m_columns(m_listFiles),
      m_watcher([this](const TouchedFiles& touched) { OnFilesTouched(touched); })
{
    SetIcon(wxIcon(kestrow_icon_xpm));
    m_listFiles->AssociateModel(m_model.get());
    ApplyStoredGeometry(position, size);
    ShowStartDirectory();
    m_files.Scan(m_currentDir);
    m_model->SetFilter(static_cast<FileFilter>(m_settings.fileFilter));
    m_columns.Fit(m_files);
    if (size.x <= 0 || size.y <= 0)
        FitFirstStart(position.x != -1 || position.y != -1);
    UpdateButtons();
    // The watch needs the event loop, which runs from now on; what changed
    // before it was set up is read once it is.
    CallAfter([this] {
        WatchDirectory();
        RefreshChangedRows();
    });
}

// The list goes before the rows it reads.
KestrowFrame::~KestrowFrame()
{
    m_listFiles->AssociateModel(nullptr);
}

// A field of -1 means that nothing was stored for it: the window keeps the
// value its sizers and centring gave it.
void KestrowFrame::ApplyStoredGeometry(const wxPoint& position, const wxSize& size)
{
    SetSize(wxDefaultCoord, wxDefaultCoord, size.x, size.y, wxSIZE_USE_EXISTING);
    Move(position.x, position.y, wxSIZE_USE_EXISTING);
}

// Without a stored size the window opens showing every column whole and
// FirstStartRows rows, as far as the screen's work area allows.
void KestrowFrame::FitFirstStart(bool keepPosition)
{
    m_listFiles->SetMinSize(m_columns.SizeShowing(m_files, FirstStartRows));
    Fit();
    m_listFiles->SetMinSize(wxDefaultSize);
    const wxRect area = wxDisplay(this).GetClientArea();
    SetSize(std::min(GetSize().x, area.width), std::min(GetSize().y, area.height));
    if (!keepPosition)
        Centre();
    m_columns.FitName();
}

void KestrowFrame::ShowStartDirectory()
{
    const wxArrayString& recent = m_settings.recentDirs;
    m_currentDir = recent.empty() ? wxString() : recent[0];
    m_currentDir = m_currentDir.empty() ? wxGetCwd() : AbsoluteDirectory(m_currentDir);

    m_comboPath->SetValue(m_currentDir);
    for (const wxString& dir : recent) {
        if (dir.empty())
            break;
        m_comboPath->Append(dir);
    }
}

void KestrowFrame::ScanDirectory()
{
    m_files.Scan(m_currentDir);
    m_model->SetFilter(m_model->Filter());
    m_columns.Fit(m_files);
}

// The name column follows the window's width.
void KestrowFrame::OnListResized(wxSizeEvent& event)
{
    m_columns.FitName();
    event.Skip();
}

uint32_t KestrowFrame::FileUpdateStatus(long row)
{
    wxASSERT(row >= 0 && static_cast<size_t>(row) < m_files.Count());
    const uint32_t status = m_files.RefreshRow(static_cast<size_t>(row));
    m_model->FileChanged(static_cast<size_t>(row));
    return status;
}

bool KestrowFrame::IsApplicationActive() const
{
    return wxTheApp->IsActive();
}

void KestrowFrame::WatchDirectory()
{
    m_watcher.Watch(m_currentDir);
}

// Coming back to the window, the rows are checked whatever the watcher
// said; where nothing is watched they are checked every PollTicks ticks
// while the window is in use.
void KestrowFrame::OnTimer(wxTimerEvent&)
{
    const bool active = IsApplicationActive();
    ++m_ticksSincePoll;
    const bool pollDue = m_watcher.Polling() && active && m_ticksSincePoll >= PollTicks;
    if ((active && !m_wasActive) || pollDue)
        RefreshChangedRows();
    m_wasActive = active;
}

// Files that came or went get or lose their rows; rows whose working file
// or archive changed in any way are read again; the others are left alone.
void KestrowFrame::RefreshChangedRows()
{
    m_ticksSincePoll = 0;
    const RowChanges tell = TellTheList();
    m_files.Relist(tell);
    for (size_t row : m_files.RefreshChangedRows())
        tell.changed(row);
    m_columns.Fit(m_files);
    UpdateButtons();
}

// Only the rows of the names touched are looked at, and the listing only
// when names may have come or gone.
void KestrowFrame::OnFilesTouched(const TouchedFiles& touched)
{
    const RowChanges tell = TellTheList();
    if (touched.relist)
        m_files.Relist(tell);
    m_files.RefreshNames(std::vector<std::string>(touched.names.begin(), touched.names.end()),
                         tell);
    m_columns.Fit(m_files);
    UpdateButtons();
}

// The list hears of each row as it goes, comes or changes, and so keeps its
// selection and scroll position.
RowChanges KestrowFrame::TellTheList()
{
    return {[this](size_t row) { m_model->FileRemoved(row); },
            [this](size_t row) { m_model->FileAdded(row); },
            [this](size_t row) { m_model->FileChanged(row); }};
}

void KestrowFrame::OnPathEntered(wxCommandEvent&)
{
    const wxString typed = m_comboPath->GetValue();
    if (!wxDirExists(typed)) {
        ShowMessage(this, _("Invalid path"));
        m_comboPath->SetValue(m_currentDir);
        return;
    }
    ChangeDirectoryTo(typed);
}

void KestrowFrame::OnBrowse(wxCommandEvent&)
{
    wxDirDialog dialog(this, _("Select directory"), m_currentDir,
                       wxDD_DEFAULT_STYLE | wxDD_DIR_MUST_EXIST);
    if (dialog.ShowModal() == wxID_OK)
        ChangeDirectoryTo(dialog.GetPath());
}

void KestrowFrame::OnRecentPath(wxCommandEvent& event)
{
    ChangeDirectoryTo(event.GetString());
}

// Every change of directory ends the same way: the directory goes to the
// top of the recent list and is listed.
void KestrowFrame::ChangeDirectoryTo(const wxString& dir)
{
    m_currentDir = AbsoluteDirectory(dir);
    AddRecentPath();
    m_comboPath->SetValue(m_currentDir);
    // Watched first, so that no change made while the rows are read is lost.
    WatchDirectory();
    ScanDirectory();
    UpdateButtons();
}

void KestrowFrame::AddRecentPath()
{
    int match = wxNOT_FOUND;
    for (unsigned int i = 0; i < m_comboPath->GetCount() && match == wxNOT_FOUND; ++i) {
        if (m_comboPath->GetString(i).IsSameAs(m_currentDir, false))
            match = static_cast<int>(i);
    }
    if (match == 0)
        return;
    if (match != wxNOT_FOUND)
        m_comboPath->Delete(match);
    m_comboPath->Insert(m_currentDir, 0);
}

// The listing is read again; the selected files stay selected.
void KestrowFrame::OnRescan(wxCommandEvent&)
{
    std::vector<std::string> names;
    for (size_t file : SelectedFiles())
        names.push_back(m_files.Row(file).name);
    ScanDirectory();
    for (const std::string& name : names) {
        const size_t file = m_files.Find(name);
        if (file != WorkingDirectory::npos)
            SelectFile(file, false);
    }
    UpdateButtons();
}

void KestrowFrame::OnFocusPath(wxCommandEvent&)
{
    m_comboPath->SetFocus();
    m_comboPath->SelectAll();
}

// A command is enabled when it fits every selected file; the history
// shows one file.
void KestrowFrame::UpdateButtons()
{
    m_buttonTags->Enable(m_files.AnyVersioned());
    const std::vector<size_t> files = SelectedFiles();
    FileCommands commands;
    if (!files.empty())
        commands = {true, true, true, files.size() == 1};
    for (size_t file : files) {
        const FileCommands fits = CommandsFor(m_files.Row(file).status);
        commands.checkIn &= fits.checkIn;
        commands.checkOut &= fits.checkOut;
        commands.compare &= fits.compare;
        commands.history &= fits.history;
    }
    m_buttonCheckIn->Enable(commands.checkIn);
    m_buttonCheckOut->Enable(commands.checkOut);
    m_buttonCompare->Enable(commands.compare);
    m_buttonHistory->Enable(commands.history);
    m_staticSelection->SetLabel(SelectionText(files.size()));
    ShowFilterCounts();
}

// Each choice of the filter with the number of files it would show.
void KestrowFrame::ShowFilterCounts()
{
    const char* const names[FileFilterCount] = {"All files", "Changed", "Locked", "Not versioned"};
    if (m_choiceFilter->GetCount() == 0) {
        for (const char* name : names)
            m_choiceFilter->Append(name);
        m_choiceFilter->SetSelection(static_cast<int>(m_model->Filter()));
    }
    for (int filter = 0; filter < FileFilterCount; ++filter) {
        const wxString label = wxString::Format("%s (%zu)", names[filter],
                                                m_model->CountOf(static_cast<FileFilter>(filter)));
        if (m_choiceFilter->GetString(static_cast<unsigned>(filter)) != label)
            m_choiceFilter->SetString(static_cast<unsigned>(filter), label);
    }
}

void KestrowFrame::OnFilter(wxCommandEvent&)
{
    const int choice = m_choiceFilter->GetSelection();
    if (choice < 0 || choice >= FileFilterCount)
        return;
    m_settings.fileFilter = choice;
    m_model->SetFilter(static_cast<FileFilter>(choice));
    UpdateButtons();
}

std::vector<size_t> KestrowFrame::SelectedFiles() const
{
    wxDataViewItemArray items;
    m_listFiles->GetSelections(items);
    std::vector<size_t> files;
    for (const wxDataViewItem& item : items)
        files.push_back(m_model->FileOf(m_model->GetRow(item)));
    std::sort(files.begin(), files.end());
    return files;
}

long KestrowFrame::SelectedRow() const
{
    const std::vector<size_t> files = SelectedFiles();
    return files.size() == 1 ? static_cast<long>(files[0]) : -1;
}

void KestrowFrame::SelectFile(size_t file, bool only)
{
    const long row = m_model->RowOf(file);
    if (row < 0)
        return;
    if (only)
        m_listFiles->UnselectAll();
    m_listFiles->Select(m_model->GetItem(static_cast<unsigned>(row)));
}

void KestrowFrame::OnFileSelected(wxDataViewEvent&)
{
    UpdateButtons();
}

// Enter or a double click: what the user most likely wants of the file.
void KestrowFrame::OnFileActivated(wxDataViewEvent& event)
{
    if (!event.GetItem().IsOk())
        return;
    const size_t file = m_model->FileOf(m_model->GetRow(event.GetItem()));
    SelectFile(file, true);
    UpdateButtons();
    const FileCommands commands = CommandsFor(m_files.Row(file).status);
    wxCommandEvent command;
    if (commands.compare)
        OnCompare(command);
    else if (commands.history)
        OnHistory(command);
}

// The commands of the buttons, for the row under the pointer.
void KestrowFrame::OnFileContextMenu(wxDataViewEvent& event)
{
    if (event.GetItem().IsOk())
        ShowFileMenu(static_cast<long>(m_model->FileOf(m_model->GetRow(event.GetItem()))));
}

// The menu key and Shift+F10 open the selected file's menu, as a right
// click does; the native list leaves them to the window.
void KestrowFrame::OnKeyInWindow(wxKeyEvent& event)
{
    const bool menuKey = event.GetKeyCode() == WXK_MENU || event.GetKeyCode() == WXK_WINDOWS_MENU ||
                         (event.GetKeyCode() == WXK_F10 && event.GetModifiers() == wxMOD_SHIFT);
    wxWindow* focus = FindFocus();
    const bool inList = focus && (focus == m_listFiles || focus->GetParent() == m_listFiles);
    const std::vector<size_t> files = SelectedFiles();
    if (menuKey && inList && !files.empty())
        ShowFileMenu(static_cast<long>(files.front()));
    else
        event.Skip();
}

// A right click on a selected file keeps the selection; on another file,
// it selects that file alone.
void KestrowFrame::ShowFileMenu(long row)
{
    const std::vector<size_t> files = SelectedFiles();
    if (!std::binary_search(files.begin(), files.end(), static_cast<size_t>(row)))
        SelectFile(static_cast<size_t>(row), true);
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
    menu->Append(ID_ANNOTATE, "&Annotate\tCtrl+B")->Enable(m_buttonHistory->IsEnabled());
    return menu;
}

wxArrayString KestrowFrame::RecentDirectories() const
{
    return m_comboPath->GetStrings();
}

void KestrowFrame::OnSettings(wxCommandEvent&)
{
    KestrowSettings dialog(this, m_settings, m_currentDir);
    if (dialog.ShowModal() == wxID_OK)
        m_settings = dialog.Chosen();
}

// A command that changed the selected files shows their new state, and
// the selection is cleared.
void KestrowFrame::AfterFilesChanged(const std::vector<size_t>& files)
{
    m_listFiles->UnselectAll();
    // From the last, so that a file that leaves the filtered list does not
    // move the ones still to come.
    for (auto file = files.rbegin(); file != files.rend(); ++file)
        FileUpdateStatus(static_cast<long>(*file));
    UpdateButtons();
}

void KestrowFrame::RunFileDialog(const std::function<int(const std::vector<FileTarget>&)>& run)
{
    const std::vector<size_t> selected = SelectedFiles();
    if (selected.empty())
        return;
    std::vector<FileTarget> targets;
    for (size_t file : selected)
        targets.push_back(m_files.Target(file));
    if (run(targets) == wxID_OK)
        AfterFilesChanged(selected);
}

void KestrowFrame::OnCheckIn(wxCommandEvent&)
{
    RunFileDialog([this](const std::vector<FileTarget>& files) {
        return KestrowCheckIn(this, files, m_settings.Tools(), m_messages).ShowModal();
    });
}

void KestrowFrame::OnCheckOut(wxCommandEvent&)
{
    RunFileDialog([this](const std::vector<FileTarget>& files) {
        return KestrowCheckOut(this, files, m_settings.Tools()).ShowModal();
    });
}

// One comparison per selected file; more than MaxComparisonsUnasked
// only when the user wants them all.
void KestrowFrame::OnCompare(wxCommandEvent&)
{
    const std::vector<size_t> files = SelectedFiles();
    if (files.size() > MaxComparisonsUnasked &&
        !AskYesNo(this, wxString::Format("Open %zu comparisons, one for each selected file?",
                                         files.size())))
        return;
    for (size_t file : files)
        CompareFile(file);
}

// The head revision goes into a temporary copy of the same name, which the
// comparison program shows beside the working file.
void KestrowFrame::CompareFile(size_t row)
{
    const FileTarget file = m_files.Target(row);
    if (!(file.status & STATUS_LOCALLY_CHANGED)) {
        ShowMessage(this,
                    _("No modifications.\nThis file is identical to the head of the repository."));
        return;
    }
    const Comparison comparison = CompareWithHead(m_settings.Tools(), file);
    OpenComparison(this, file, comparison, wxString::FromUTF8(m_files.Row(row).head),
                   "working file", m_settings.diffOrder);
    ReportProblems(this, comparison.problems);
}

// Only reads the archive: the row and the selection stay as they are.
void KestrowFrame::OnHistory(wxCommandEvent&)
{
    const long row = SelectedRow();
    if (row < 0)
        return;
    KestrowHistory dialog(this, m_files.Target(static_cast<size_t>(row)), m_settings.Tools());
    dialog.ShowModal();
}

// Ctrl+B reaches here whatever the selection: only a versioned file has
// lines to annotate.
void KestrowFrame::OnAnnotate(wxCommandEvent&)
{
    const long row = SelectedRow();
    if (row < 0 || !CommandsFor(m_files.Row(static_cast<size_t>(row)).status).history)
        return;
    KestrowAnnotations dialog(this, m_files.Target(static_cast<size_t>(row)), wxString(),
                              m_settings.Tools());
    dialog.ShowModal();
}

void KestrowFrame::OnTags(wxCommandEvent&)
{
    KestrowTags dialog(this, m_files.TagNames(), m_currentDir);
    const int result = dialog.ShowModal();
    if (result == ID_TAG_ADD)
        AddTag(dialog.SelectedTag());
    else if (result == ID_TAG_EXPORT)
        ExportTag(dialog.SelectedTag(), dialog.ExportPath());
}

void KestrowFrame::AddTag(const wxString& tag)
{
    if (AnyLocallyChanged(m_files)) {
        ShowMessage(this, _("One or more files has local changes.\nPlease check-in all changed "
                            "files before adding a tag."));
        return;
    }
    wxBusyCursor busy;
    ToolProblems problems;
    ::AddTag(m_settings.Tools(), m_files, tag, problems);
    ReportProblems(this, problems);
}

// Asks once before overwriting anything in dir. Exported into the listed
// directory, this rolls the working files back, and the list shows it.
void KestrowFrame::ExportTag(const wxString& tag, const wxString& dir)
{
    if (ExportWouldOverwrite(m_files, dir) &&
        !AskYesNo(this, _("One or more files already exists in the output directory.\nContinue "
                          "(and overwrite these files)?.")))
        return;
    wxBusyCursor busy;
    ToolProblems problems;
    ::ExportTag(m_settings.Tools(), m_files, tag, dir, problems);
    ReportProblems(this, problems);
    if (IsSameDirectory(dir, m_currentDir)) {
        ScanDirectory();
        UpdateButtons();
    }
}
