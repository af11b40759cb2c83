#include "KestrowFrame.h"

#include "KestrowApp.h"
#include "KestrowCheckIn.h"
#include "KestrowCheckOut.h"
#include "KestrowHistory.h"
#include "KestrowSettings.h"
#include "KestrowTags.h"
#include "Messages.h"
#include "RcsCommands.h"
#include "TagBatches.h"
#include "rcsfuncs.h"

#include <wx/dirdlg.h>
#include <wx/filefn.h>
#include <wx/filename.h>
#include <wx/utils.h>
#include <wx/icon.h>
#include <wx/intl.h>
#include <wx/log.h>
#include <wx/wupdlock.h>

#include "kestrow_icon.xpm"

#include <ctime>
#include <cstring>
#include <dirent.h>
#include <algorithm>
#include <cerrno>
#include <memory>
#include <string>
#include <sys/stat.h>
#include <vector>

// What the Date and Size columns show of a file: its modification time,
// local, to the minute, and its human-readable size ("Not available" for an
// empty file or one that cannot be read).
struct FileFacts
{
    wxString date;
    wxString size;
};

namespace {

enum Column
{
    ColumnName,
    ColumnDate,
    ColumnSize,
    ColumnVersion,
    ColumnStatus,
    ColumnLock
};

const size_t WantedSymbols = 1000;

// One stat serves both columns. A file that exists only in its archive
// shows neither.
FileFacts ReadFileFacts(const wxString& path)
{
    struct stat st;
    FileFacts facts;
    const bool known = stat(ToBytes(path), &st) == 0;
    if (!known && errno == ENOENT)
        return facts;
    struct tm local;
    char date[32];
    if (known && localtime_r(&st.st_mtime, &local) &&
        strftime(date, sizeof date, "%Y-%m-%d %H:%M", &local) > 0)
        facts.date = wxString::FromAscii(date);
    facts.size = wxFileName::GetHumanReadableSize(
        known ? wxULongLong(static_cast<unsigned long long>(st.st_size)) : wxInvalidSize,
        _("Not available"), 1, wxSIZE_CONV_TRADITIONAL);
    return facts;
}

bool IsDirectoryEntry(DIR* dir, const dirent* entry)
{
    if (entry->d_type == DT_DIR)
        return true;
    if (entry->d_type != DT_LNK && entry->d_type != DT_UNKNOWN)
        return false;
    struct stat st;
    return fstatat(dirfd(dir), entry->d_name, &st, 0) == 0 && S_ISDIR(st.st_mode);
}

bool IsArchiveName(const char* name)
{
    const size_t length = strlen(name);
    return length >= 2 && strcmp(name + length - 2, ",v") == 0;
}

// The archive names in dir, or in its RCS subdirectory, with their ",v"
// taken off.
void AddArchivedNames(const wxString& dir, std::vector<std::string>& names)
{
    std::unique_ptr<DIR, int (*)(DIR*)> listing(opendir(ToBytes(dir)), closedir);
    if (!listing)
        return;
    while (const dirent* entry = readdir(listing.get())) {
        if (entry->d_name[0] != '.' && IsArchiveName(entry->d_name) &&
            !IsDirectoryEntry(listing.get(), entry))
            names.emplace_back(entry->d_name, strlen(entry->d_name) - 2);
    }
}

// The names the list shows, in character-code order: every entry of dir
// but directories (links to them included) and hidden names, and the files
// whose archive lies in dir or in its RCS subdirectory while the working
// file is gone. The entry types come with the directory listing itself, so
// no file is looked at twice; names stay bytes until the list is known.
wxArrayString WorkingFileNames(const wxString& dir)
{
    std::vector<std::string> names;
    std::vector<std::string> taken; // files and directories: no archive-only row
    {
        std::unique_ptr<DIR, int (*)(DIR*)> listing(opendir(ToBytes(dir)), closedir);
        if (!listing) {
            wxLogSysError(_("Cannot enumerate files '%s'"), dir + "/*");
            return wxArrayString();
        }
        while (const dirent* entry = readdir(listing.get())) {
            if (entry->d_name[0] == '.' || IsArchiveName(entry->d_name))
                continue;
            if (!IsDirectoryEntry(listing.get(), entry))
                names.emplace_back(entry->d_name);
            taken.emplace_back(entry->d_name);
        }
    }
    std::vector<std::string> archived;
    AddArchivedNames(dir, archived);
    AddArchivedNames(dir + "/RCS", archived);
    std::sort(taken.begin(), taken.end());
    for (const std::string& name : archived)
        if (!std::binary_search(taken.begin(), taken.end(), name))
            names.push_back(name);
    std::sort(names.begin(), names.end());
    names.erase(std::unique(names.begin(), names.end()), names.end());

    wxArrayString listed;
    listed.reserve(names.size());
    for (const std::string& name : names)
        listed.Add(FromBytes(name.c_str()));
    return listed;
}

struct StatusLook
{
    const char* text;
    wxColour colour; // invalid: the row keeps its colour
};

StatusLook LookOf(uint32_t flags)
{
    if (flags & STATUS_NOT_VERSIONED)
        return {"Not versioned", wxColour(150, 150, 150)};
    if (flags & STATUS_MISSING)
        return {"Missing", wxColour(150, 0, 0)};
    if (flags & STATUS_UNMODIFIED) {
        if (flags & STATUS_LOCKED_BY_CURRENT_USER)
            return {"Unmodified", wxColour(0, 0, 0)};
        if (flags & STATUS_LOCKED_BY_SOMEONE_ELSE)
            return {"Unmodified", wxColour(128, 64, 0)};
        return {"Unmodified", wxColour(0, 64, 128)};
    }
    if (flags & STATUS_LOCALLY_CHANGED)
        return {"Locally changed", wxColour(0, 128, 0)};
    if (flags & STATUS_UPDATED_ON_SERVER)
        return {"Updated on server", wxColour(150, 0, 0)};
    return {"Unknown", wxColour()};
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

std::wstring TagKey(const wxString& name)
{
    return name.Lower().ToStdWstring();
}

} // namespace

KestrowFrame::KestrowFrame(wxWindow* parent, const wxPoint& position, const wxSize& size)
    : Kestrow(parent, wxID_ANY, "Kestrow", wxDefaultPosition, wxDefaultSize,
              wxDEFAULT_FRAME_STYLE | wxTAB_TRAVERSAL),
      m_symbols(WantedSymbols)
{
    SetIcon(wxIcon(kestrow_icon_xpm));
    ApplyStoredGeometry(position, size);
    ShowStartDirectory();
    AddListColumns();
    ScanDirectory();
    UpdateButtons();
}

// A field of -1 means that nothing was stored for it: the window keeps the
// value its sizers and centring gave it.
void KestrowFrame::ApplyStoredGeometry(const wxPoint& position, const wxSize& size)
{
    SetSize(wxDefaultCoord, wxDefaultCoord, size.x, size.y, wxSIZE_USE_EXISTING);
    Move(position.x, position.y, wxSIZE_USE_EXISTING);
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

void KestrowFrame::AddListColumns()
{
    const char* const headings[] = {"Name", "Date", "Size", "Version", "Status", "Lock"};
    for (const char* heading : headings)
        m_listFiles->AppendColumn(heading, wxLIST_FORMAT_LEFT, wxLIST_AUTOSIZE);
}

wxString KestrowFrame::RowPath(long row) const
{
    return m_currentDir + "/" + m_listFiles->CellText(row, ColumnName);
}

void KestrowFrame::ScanDirectory()
{
    const wxArrayString names = WorkingFileNames(m_currentDir);

    wxWindowUpdateLocker noRedraw(m_listFiles);
    m_tagNames.clear();
    m_tagNameKeys.clear();
    m_listFiles->DeleteAllRows();
    for (size_t i = 0; i < names.size(); ++i) {
        const long row = static_cast<long>(i);
        const FileFacts facts = ReadFileFacts(m_currentDir + "/" + names[i]);
        m_listFiles->InsertRow(row, names[i]);
        m_listFiles->SetCellText(row, ColumnDate, facts.date);
        m_listFiles->SetCellText(row, ColumnSize, facts.size);
        FileUpdateStatus(row);
    }
    SizeColumns();
}

// The name column takes whatever room the other columns leave.
void KestrowFrame::SizeColumns()
{
    for (int column : {ColumnDate, ColumnSize, ColumnStatus, ColumnLock})
        m_listFiles->SizeColumn(column, wxLIST_AUTOSIZE);
    m_listFiles->SizeColumn(ColumnVersion, wxLIST_AUTOSIZE_USEHEADER);
    int others = 0;
    for (int column = ColumnDate; column <= ColumnLock; ++column)
        others += m_listFiles->GetColumnWidth(column);
    const int remaining = m_listFiles->GetClientSize().GetWidth() - others;
    m_listFiles->SizeColumn(ColumnName, std::max(remaining, 0));
}

// Each cell is written once with its new text, which also clears what the
// last reading left there.
uint32_t KestrowFrame::FileUpdateStatus(long row)
{
    wxASSERT(row >= 0 && row < m_listFiles->GetItemCount());
    ArchiveHeader header{};
    header.symbols = m_symbols.data();
    header.symbolCapacity = m_symbols.size();
    const int result = ReadArchiveHeader(ToBytes(RowPath(row)), &header);

    uint32_t flags = STATUS_NOT_VERSIONED;
    wxString status = "failure";
    if (result == ARCHIVE_OK) {
        flags = header.status;
        const StatusLook look = LookOf(flags);
        status = look.text;
        if (look.colour.IsOk())
            m_listFiles->SetRowColour(row, look.colour);
    }
    m_listFiles->SetCellText(row, ColumnVersion, FromBytes(header.head));
    m_listFiles->SetCellText(row, ColumnStatus, status);
    m_listFiles->SetCellText(row, ColumnLock, FromBytes(header.lockHolder));
    m_listFiles->SetRowFlags(row, flags);
    AddTagNames(header);
    return flags;
}

void KestrowFrame::AddTagNames(const ArchiveHeader& header)
{
    for (size_t i = 0; i < header.symbolCount; ++i)
        AddTagName(FromBytes(header.symbols[i].name));
}

bool KestrowFrame::IsApplicationActive() const
{
    return wxTheApp->IsActive();
}

void KestrowFrame::OnTimer(wxTimerEvent&)
{
    const bool active = IsApplicationActive();
    if (active && !m_wasActive)
        RefreshChangedRows();
    m_wasActive = active;
}

// Rows whose file has a new modification time (to the minute) get their
// date, size and state again; the others are left alone.
void KestrowFrame::RefreshChangedRows()
{
    for (long row = 0; row < m_listFiles->GetItemCount(); ++row) {
        const FileFacts facts = ReadFileFacts(RowPath(row));
        if (facts.date != m_listFiles->CellText(row, ColumnDate))
            UpdateRow(row, facts);
    }
}

void KestrowFrame::UpdateRow(long row, const FileFacts& facts)
{
    m_listFiles->SetCellText(row, ColumnDate, facts.date);
    m_listFiles->SetCellText(row, ColumnSize, facts.size);
    FileUpdateStatus(row);
}

void KestrowFrame::OnPathEntered(wxCommandEvent&)
{
    const wxString typed = m_comboPath->GetValue();
    if (!wxDirExists(typed)) {
        ShowMessage(_("Invalid path"));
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
    ScanDirectory();
    UpdateButtons();
    theApp->RemoveTemporaryFiles();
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

void KestrowFrame::UpdateButtons()
{
    bool anyVersioned = false;
    for (long row = 0; row < m_listFiles->GetItemCount() && !anyVersioned; ++row)
        anyVersioned = !(m_listFiles->RowFlags(row) & STATUS_NOT_VERSIONED);
    m_buttonTags->Enable(anyVersioned);

    const int selected = m_listFiles->GetSelectedItemCount();
    wxASSERT(selected <= 1);
    if (selected == 0) {
        for (wxButton* button :
             {m_buttonCheckIn, m_buttonCheckOut, m_buttonCompare, m_buttonHistory})
            button->Disable();
        return;
    }
    const long row = m_listFiles->GetNextItem(-1, wxLIST_NEXT_ALL, wxLIST_STATE_SELECTED);
    const uint32_t flags = m_listFiles->RowFlags(row);
    const bool mayCheckIn = flags & (STATUS_NOT_VERSIONED | STATUS_LOCKED_BY_CURRENT_USER);
    m_buttonCheckIn->Enable(mayCheckIn);
    m_buttonCheckOut->Enable(!mayCheckIn);
    m_buttonCompare->Enable(flags & STATUS_LOCALLY_CHANGED);
    m_buttonHistory->Enable(!(flags & STATUS_NOT_VERSIONED));
}

void KestrowFrame::OnFileSelected(wxListEvent&)
{
    UpdateButtons();
}

void KestrowFrame::OnCloseWindow(wxCloseEvent& event)
{
    theApp->m_recentDirs = m_comboPath->GetStrings();
    const wxPoint position = GetPosition();
    const wxSize size = GetSize();
    theApp->SaveSettings(&position, &size);
    theApp->RemoveTemporaryFiles();
    event.Skip();
}

// Whatever the answer, the temporary copies go: they may have been made
// with tools that the user has just replaced.
void KestrowFrame::OnSettings(wxCommandEvent&)
{
    KestrowSettings dialog(this);
    dialog.ShowModal();
    theApp->RemoveTemporaryFiles();
}

long KestrowFrame::SelectedRow() const
{
    wxASSERT(m_listFiles->GetSelectedItemCount() == 1);
    return m_listFiles->GetNextItem(-1, wxLIST_NEXT_ALL, wxLIST_STATE_SELECTED);
}

// A command that changed the selected file shows the file's new state, and
// the selection is cleared.
void KestrowFrame::AfterFileChanged(long row)
{
    UpdateRow(row, ReadFileFacts(RowPath(row)));
    m_listFiles->SetItemState(row, 0, wxLIST_STATE_SELECTED);
    UpdateButtons();
}

template <typename FileDialog> void KestrowFrame::RunFileDialog()
{
    const long row = SelectedRow();
    FileDialog dialog(this);
    dialog.Directory = m_currentDir;
    dialog.FileName = m_listFiles->CellText(row, ColumnName);
    dialog.Flags = m_listFiles->RowFlags(row);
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
    if (!(m_listFiles->RowFlags(row) & STATUS_LOCALLY_CHANGED)) {
        ShowMessage(_("No modifications.\nThis file is identical to the head of the repository."));
        return;
    }
    const wxString name = m_listFiles->CellText(row, ColumnName);
    const wxString copy = TemporaryPath(name, wxString());
    const wxString headRevision[] = {"-M", "-f", "-r", ArchivePath(name, m_currentDir), copy};
    ToolProblems problems;
    wxArrayString output;
    if (RunRcsCommand("co", wxArrayString(5, headRevision), output, problems) == -1)
        return;
    theApp->m_tempFiles.Add(copy);
    LaunchCompareTool(copy, m_currentDir + "/" + name);
    problems.Report();
}

// Only reads the archive: the row and the selection stay as they are.
void KestrowFrame::OnHistory(wxCommandEvent&)
{
    const long row = SelectedRow();
    KestrowHistory dialog(this);
    dialog.Directory = m_currentDir;
    dialog.FileName = m_listFiles->CellText(row, ColumnName);
    dialog.ShowModal();
}

void KestrowFrame::OnTags(wxCommandEvent&)
{
    KestrowTags dialog(this);
    dialog.TagNames = &m_tagNames;
    const int result = dialog.ShowModal();
    if (result == ID_TAG_ADD)
        AddTag(dialog.SelectedTag);
    else if (result == ID_TAG_EXPORT)
        ExportTag(dialog.SelectedTag, dialog.ExportPath);
}

// Binds the tag to the head revision of every versioned file, unless one
// of them has changes that are not checked in: the tag would then mark a
// state that was never stored.
void KestrowFrame::AddTag(const wxString& tag)
{
    std::vector<RevisionFile> files;
    for (long row = 0; row < m_listFiles->GetItemCount(); ++row) {
        const uint32_t flags = m_listFiles->RowFlags(row);
        if (flags & STATUS_LOCALLY_CHANGED) {
            ShowMessage(_("One or more files has local changes.\nPlease check-in all changed "
                          "files before adding a tag."));
            return;
        }
        if (!(flags & STATUS_NOT_VERSIONED)) {
            const wxString path = RowPath(row);
            files.push_back({m_listFiles->CellText(row, ColumnVersion), wxArrayString(1, &path)});
        }
    }

    wxBusyCursor busy;
    ToolProblems problems;
    const auto naming = [&tag](const wxString& revision) { return "-n" + tag + ":" + revision; };
    const bool ran = RunBatches("rcs", BatchRuns(wxArrayString(1, "-q"), naming, files), problems);
    problems.Report();
    // The name is offered for export as soon as one archive took it.
    const bool tagged = ran && !problems.Any() ? !files.empty() : AnyArchiveBinds(files, tag);
    if (tagged)
        AddTagName(tag);
}

bool KestrowFrame::AnyArchiveBinds(const std::vector<RevisionFile>& files, const wxString& tag)
{
    for (const RevisionFile& file : files)
        if (!TaggedRevision(file.arguments[0], tag).empty())
            return true;
    return false;
}

// The revision that the archive of the working file binds the tag to, the
// name compared without regard to case; empty when there is none.
wxString KestrowFrame::TaggedRevision(const wxString& path, const wxString& tag)
{
    ArchiveHeader header{};
    header.symbols = m_symbols.data();
    header.symbolCapacity = m_symbols.size();
    if (ReadArchiveHeader(ToBytes(path), &header) != ARCHIVE_OK)
        return wxString();
    for (size_t i = 0; i < header.symbolCount; ++i)
        if (FromBytes(header.symbols[i].name).IsSameAs(tag, false))
            return FromBytes(header.symbols[i].revision);
    return wxString();
}

// Writes each versioned file as the tag left it into dir, after asking
// once before overwriting anything there. Exported into the listed
// directory, this rolls the working files back, and the list shows it.
void KestrowFrame::ExportTag(const wxString& tag, const wxString& dir)
{
    std::vector<long> versioned;
    for (long row = 0; row < m_listFiles->GetItemCount(); ++row)
        if (!(m_listFiles->RowFlags(row) & STATUS_NOT_VERSIONED))
            versioned.push_back(row);
    for (long row : versioned) {
        if (!IsRegularFile(dir + "/" + m_listFiles->CellText(row, ColumnName)))
            continue;
        if (!AskYesNo(_("One or more files already exists in the output directory.\nContinue (and "
                        "overwrite these files)?.")))
            return;
        break;
    }

    wxBusyCursor busy;
    std::vector<RevisionFile> files;
    for (long row : versioned) {
        const wxString revision = TaggedRevision(RowPath(row), tag);
        if (revision.empty())
            continue;
        const wxString name = m_listFiles->CellText(row, ColumnName);
        const wxString pair[] = {ArchivePath(name, m_currentDir), dir + "/" + name};
        files.push_back({revision, wxArrayString(2, pair)});
    }
    ToolProblems problems;
    const wxString options[] = {"-q", "-M", "-f"};
    const auto revisionOption = [](const wxString& revision) { return "-r" + revision; };
    RunBatches("co", BatchRuns(wxArrayString(3, options), revisionOption, files), problems,
               [&files](const BatchRun& run) {
                   for (size_t file : run.files)
                       AddWritePermission(files[file].arguments[1]);
               });
    problems.Report();
    if (IsSameDirectory(dir, m_currentDir)) {
        ScanDirectory();
        UpdateButtons();
    }
}

void KestrowFrame::AddTagName(const wxString& name)
{
    if (m_tagNameKeys.insert(TagKey(name)).second)
        m_tagNames.Add(name);
}
