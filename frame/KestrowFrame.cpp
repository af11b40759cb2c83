#include "KestrowFrame.h"

#include "FileOperations.h"
#include "KestrowApp.h"
#include "KestrowCheckIn.h"
#include "KestrowAnnotations.h"
#include "KestrowCheckOut.h"
#include "KestrowComparisonWindow.h"
#include "KestrowHistory.h"
#include "KestrowSettings.h"
#include "KestrowTags.h"
#include "Messages.h"
#include "TagOperations.h"
#include "TemporaryFiles.h"
#include "rcsfuncs.h"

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

KestrowFrame::KestrowFrame(wxWindow* parent, const wxPoint& position, const wxSize& size)
    : Kestrow(parent, wxID_ANY, "Kestrow", wxDefaultPosition, wxDefaultSize,
              wxDEFAULT_FRAME_STYLE | wxTAB_TRAVERSAL),
      m_model(new FileListModel(m_files)), m_columns(m_listFiles),
      m_watcher([this](const TouchedFiles& touched) { OnFilesTouched(touched); })
{
    SetIcon(wxIcon(kestrow_icon_xpm));
    m_listFiles->AssociateModel(m_model.get());
    ApplyStoredGeometry(position, size);
    ShowStartDirectory();
    ScanDirectory();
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
    const wxArrayString& recent = theApp->m_recentDirs;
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
    m_model->Reset(static_cast<unsigned>(m_files.Count()));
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
    m_model->RowChanged(static_cast<unsigned>(row));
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
    return {[this](size_t row) { m_model->RowDeleted(static_cast<unsigned>(row)); },
            [this](size_t row) { m_model->RowInserted(static_cast<unsigned>(row)); },
            [this](size_t row) { m_model->RowChanged(static_cast<unsigned>(row)); }};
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
// top of the recent list, is listed, and the old temporary copies go.
void KestrowFrame::ChangeDirectoryTo(const wxString& dir)
{
    m_currentDir = AbsoluteDirectory(dir);
    AddRecentPath();
    m_comboPath->SetValue(m_currentDir);
    // Watched first, so that no change made while the rows are read is lost.
    WatchDirectory();
    ScanDirectory();
    UpdateButtons();
    RemoveTemporaryFiles();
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

// The listing is read again; the selected file stays selected.
void KestrowFrame::OnRescan(wxCommandEvent&)
{
    const long selected = SelectedRow();
    const std::string name = selected >= 0 ? m_files.Row(selected).name : std::string();
    ScanDirectory();
    const size_t row = name.empty() ? WorkingDirectory::npos : m_files.Find(name);
    if (row != WorkingDirectory::npos)
        m_listFiles->Select(m_model->GetItem(static_cast<unsigned>(row)));
    UpdateButtons();
}

void KestrowFrame::OnFocusPath(wxCommandEvent&)
{
    m_comboPath->SetFocus();
    m_comboPath->SelectAll();
}

void KestrowFrame::UpdateButtons()
{
    m_buttonTags->Enable(m_files.AnyVersioned());
    const long row = SelectedRow();
    const FileCommands commands =
        row < 0 ? FileCommands() : CommandsFor(m_files.Row(static_cast<size_t>(row)).status);
    m_buttonCheckIn->Enable(commands.checkIn);
    m_buttonCheckOut->Enable(commands.checkOut);
    m_buttonCompare->Enable(commands.compare);
    m_buttonHistory->Enable(commands.history);
}

long KestrowFrame::SelectedRow() const
{
    const wxDataViewItem item = m_listFiles->GetSelection();
    return item.IsOk() ? static_cast<long>(m_model->GetRow(item)) : -1;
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
    m_listFiles->Select(event.GetItem());
    UpdateButtons();
    const FileCommands commands = CommandsFor(m_files.Row(m_model->GetRow(event.GetItem())).status);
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
        ShowFileMenu(static_cast<long>(m_model->GetRow(event.GetItem())));
}

// The menu key and Shift+F10 open the selected file's menu, as a right
// click does; the native list leaves them to the window.
void KestrowFrame::OnKeyInWindow(wxKeyEvent& event)
{
    const bool menuKey = event.GetKeyCode() == WXK_MENU || event.GetKeyCode() == WXK_WINDOWS_MENU ||
                         (event.GetKeyCode() == WXK_F10 && event.GetModifiers() == wxMOD_SHIFT);
    wxWindow* focus = FindFocus();
    const bool inList = focus && (focus == m_listFiles || focus->GetParent() == m_listFiles);
    if (menuKey && inList && SelectedRow() >= 0)
        ShowFileMenu(SelectedRow());
    else
        event.Skip();
}

void KestrowFrame::ShowFileMenu(long row)
{
    m_listFiles->Select(m_model->GetItem(static_cast<unsigned>(row)));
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

void KestrowFrame::OnCloseWindow(wxCloseEvent& event)
{
    theApp->m_recentDirs = m_comboPath->GetStrings();
    const wxPoint position = GetPosition();
    const wxSize size = GetSize();
    theApp->SaveSettings(&position, &size);
    RemoveTemporaryFiles();
    event.Skip();
}

// Whatever the answer, the temporary copies go: they may have been made
// with tools that the user has just replaced.
void KestrowFrame::OnSettings(wxCommandEvent&)
{
    KestrowSettings dialog(this);
    dialog.Directory = m_currentDir;
    dialog.ShowModal();
    RemoveTemporaryFiles();
}

// A command that changed the selected file shows the file's new state, and
// the selection is cleared.
void KestrowFrame::AfterFileChanged(long row)
{
    FileUpdateStatus(row);
    m_listFiles->UnselectAll();
    UpdateButtons();
}

template <typename FileDialog> void KestrowFrame::RunFileDialog()
{
    const long row = SelectedRow();
    if (row < 0)
        return;
    const FileTarget file = m_files.Target(static_cast<size_t>(row));
    FileDialog dialog(this);
    dialog.Directory = file.directory;
    dialog.FileName = file.name;
    dialog.Flags = file.status;
    if (dialog.ShowModal() == wxID_OK)
        AfterFileChanged(row);
}

void KestrowFrame::OnCheckIn(wxCommandEvent&)
{
    RunFileDialog<KestrowCheckIn>();
}

void KestrowFrame::OnCheckOut(wxCommandEvent&)
{
    RunFileDialog<KestrowCheckOut>();
}

// The head revision goes into a temporary copy of the same name, which the
// comparison program shows beside the working file.
void KestrowFrame::OnCompare(wxCommandEvent&)
{
    const long row = SelectedRow();
    if (row < 0)
        return;
    const FileTarget file = m_files.Target(static_cast<size_t>(row));
    if (!(file.status & STATUS_LOCALLY_CHANGED)) {
        ShowMessage(this,
                    _("No modifications.\nThis file is identical to the head of the repository."));
        return;
    }
    const Comparison comparison = CompareWithHead(theApp->Tools(), file);
    OpenComparison(this, file, comparison,
                   wxString::FromUTF8(m_files.Row(static_cast<size_t>(row)).head), "working file");
    ReportProblems(this, comparison.problems);
}

// Only reads the archive: the row and the selection stay as they are.
void KestrowFrame::OnHistory(wxCommandEvent&)
{
    const long row = SelectedRow();
    if (row < 0)
        return;
    KestrowHistory dialog(this);
    dialog.Directory = m_currentDir;
    dialog.FileName = m_files.Row(static_cast<size_t>(row)).Name();
    dialog.ShowModal();
}

// Ctrl+B reaches here whatever the selection: only a versioned file has
// lines to annotate.
void KestrowFrame::OnAnnotate(wxCommandEvent&)
{
    const long row = SelectedRow();
    if (row < 0 || !CommandsFor(m_files.Row(static_cast<size_t>(row)).status).history)
        return;
    KestrowAnnotations dialog(this);
    dialog.Directory = m_currentDir;
    dialog.FileName = m_files.Row(static_cast<size_t>(row)).Name();
    dialog.ShowModal();
}

void KestrowFrame::OnTags(wxCommandEvent&)
{
    KestrowTags dialog(this);
    dialog.TagNames = &m_files.TagNames();
    dialog.Directory = m_currentDir;
    const int result = dialog.ShowModal();
    if (result == ID_TAG_ADD)
        AddTag(dialog.SelectedTag);
    else if (result == ID_TAG_EXPORT)
        ExportTag(dialog.SelectedTag, dialog.ExportPath);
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
    ::AddTag(theApp->Tools(), m_files, tag, problems);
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
    ::ExportTag(theApp->Tools(), m_files, tag, dir, problems);
    ReportProblems(this, problems);
    if (IsSameDirectory(dir, m_currentDir)) {
        ScanDirectory();
        UpdateButtons();
    }
}
