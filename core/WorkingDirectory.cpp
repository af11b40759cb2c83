// The listed directory as rows of files with their states.

#include "WorkingDirectory.h"

#include "RcsNames.h"
#include "TextBytes.h"
#include "TreeWalk.h"

#include <wx/intl.h>
#include <wx/log.h>

#include <algorithm>

namespace {

std::wstring TagKey(const wxString& name)
{
    return name.Lower().ToStdWstring();
}

// A file's path relative to the listed folder.
std::string RelativePath(const std::string& folder, const std::string& name)
{
    return folder.empty() ? name : folder + "/" + name;
}

} // namespace

// Names hold no '/' and no NUL: with '/' taken as the lowest byte, the
// bytes compare name by name.
bool FolderBefore(std::string_view a, std::string_view b)
{
    const size_t common = std::min(a.size(), b.size());
    for (size_t i = 0; i < common; ++i) {
        if (a[i] == b[i])
            continue;
        const unsigned char x = a[i] == '/' ? 0 : static_cast<unsigned char>(a[i]);
        const unsigned char y = b[i] == '/' ? 0 : static_cast<unsigned char>(b[i]);
        return x < y;
    }
    return a.size() < b.size();
}

WorkingDirectory::WorkingDirectory() = default;

std::string WorkingDirectory::FolderBytes(const std::string& folder) const
{
    return folder.empty() ? m_directoryBytes : m_directoryBytes + folder + "/";
}

// A file listed again from scratch in the same directory keeps its id.
void WorkingDirectory::Forget(const wxString& dir)
{
    m_known.clear();
    if (dir == m_directory)
        for (FileRow& row : m_rows)
            m_known.emplace(RelativePath(row.folder, row.name), row.id);
    m_directory = dir;
    m_directoryBytes = std::string(ToBytes(dir)) + "/";
    m_rows.clear();
    m_showCounts = {};
    m_youngLockFiles.clear();
    m_folders.clear();
    m_unreadable.clear();
    m_positionsStale = true;
    m_tagNames.clear();
    m_tagKeys.clear();
}

FileId WorkingDirectory::IdFor(const std::string& folder, const std::string& name)
{
    if (m_known.empty())
        return ++m_lastId;
    const auto known = m_known.find(RelativePath(folder, name));
    if (known == m_known.end())
        return ++m_lastId;
    const FileId id = known->second;
    m_known.erase(known);
    return id;
}

bool WorkingDirectory::Scan(const wxString& dir)
{
    Forget(dir);
    m_tree = false;
    m_folders.push_back(std::string());
    std::vector<std::string> names;
    std::vector<std::string> lockFiles;
    if (!ListFolder(m_directoryBytes, names, nullptr, &lockFiles)) {
        wxLogSysError(_("Cannot enumerate files '%s'"), dir + "/*");
        m_known.clear();
        return false;
    }
    m_rows.resize(names.size());
    for (size_t i = 0; i < names.size(); ++i) {
        m_rows[i].id = IdFor(std::string(), names[i]);
        m_rows[i].name = std::move(names[i]);
        ReadRow(m_rows[i], &lockFiles);
        CountRow(m_rows[i], +1);
    }
    m_known.clear();
    return true;
}

void WorkingDirectory::BeginTree(const wxString& dir, bool subfolders)
{
    Forget(dir);
    m_tree = subfolders;
}

void WorkingDirectory::NoteFolder(const std::string& folder)
{
    const auto place = std::lower_bound(m_folders.begin(), m_folders.end(), folder, FolderBefore);
    if (place == m_folders.end() || *place != folder)
        m_folders.insert(place, folder);
}

std::vector<std::string> WorkingDirectory::AddFolder(FolderRows folder, const RowChanges& tell)
{
    NoteFolder(folder.folder);
    if (folder.unreadable)
        m_unreadable.push_back(folder.folder);
    AddTags(folder.tagNames);
    std::vector<std::string> twice;
    for (FileRow& row : folder.rows) {
        row.folder = folder.folder;
        const size_t at = LowerBound(row.folder, row.name);
        if (at < m_rows.size() && m_rows[at].folder == row.folder && m_rows[at].name == row.name) {
            twice.push_back(row.folder.empty() ? row.name : row.folder + "/" + row.name);
            continue;
        }
        row.id = IdFor(row.folder, row.name);
        InsertRow(at, std::move(row), tell);
    }
    return twice;
}

size_t WorkingDirectory::LowerBound(const std::string& folder, const std::string& name) const
{
    // Rows mostly arrive in order: the end is tried first.
    const auto before = [&folder, &name](const FileRow& row) {
        return row.folder == folder ? row.name < name : FolderBefore(row.folder, folder);
    };
    if (m_rows.empty() || before(m_rows.back()))
        return m_rows.size();
    return static_cast<size_t>(std::partition_point(m_rows.begin(), m_rows.end(), before) -
                               m_rows.begin());
}

size_t WorkingDirectory::PositionOf(FileId id) const
{
    if (m_positionsStale) {
        m_positions.clear();
        for (size_t position = 0; position < m_rows.size(); ++position)
            m_positions.emplace(m_rows[position].id, position);
        m_positionsStale = false;
    }
    const auto found = m_positions.find(id);
    return found == m_positions.end() ? npos : found->second;
}

void WorkingDirectory::Relist(const RowChanges& tell, const FolderWatch& watch)
{
    const std::vector<std::string> folders = m_folders;
    for (const std::string& folder : folders)
        if (std::binary_search(m_folders.begin(), m_folders.end(), folder, FolderBefore))
            RelistFolder(folder, tell, watch);
}

// Rows go and come one at a time, in row order, and each step is told while
// the rows are as it leaves them, so that a view never reads a row that is
// not there yet or no longer.
void WorkingDirectory::RelistFolder(const std::string& folder, const RowChanges& tell,
                                    const FolderWatch& watch)
{
    std::vector<std::string> names;
    std::vector<std::string> subfolders;
    std::vector<std::string> lockFiles;
    const bool listed =
        ListFolder(FolderBytes(folder), names, m_tree ? &subfolders : nullptr, &lockFiles);
    if (m_tree)
        RelistSubfolders(folder, std::move(subfolders), tell, watch);
    const size_t first = LowerBound(folder, std::string());
    size_t end = first;
    while (end < m_rows.size() && m_rows[end].folder == folder)
        ++end;
    for (size_t row = end; row-- > first;)
        if (!listed || !std::binary_search(names.begin(), names.end(), m_rows[row].name))
            RemoveRow(row, tell);
    size_t row = first;
    for (std::string& name : names) {
        while (row < m_rows.size() && m_rows[row].folder == folder && m_rows[row].name < name)
            ++row;
        if (row < m_rows.size() && m_rows[row].folder == folder && m_rows[row].name == name)
            continue;
        FileRow added;
        added.id = ++m_lastId;
        added.folder = folder;
        added.name = std::move(name);
        ReadRow(added, &lockFiles);
        InsertRow(row, std::move(added), tell);
    }
}

namespace {

// Whether other is folder or below it.
bool Within(const std::string& other, const std::string& folder)
{
    return other == folder || (other.size() > folder.size() && other[folder.size()] == '/' &&
                               other.compare(0, folder.size(), folder) == 0);
}

// The folder that holds folder ("" for a folder of the listed one).
std::string ParentOf(const std::string& folder)
{
    const size_t slash = folder.rfind('/');
    return slash == std::string::npos ? std::string() : folder.substr(0, slash);
}

} // namespace

// Sub-folders that came are watched before they are read, so that nothing
// made in them meanwhile is missed; the walk below each does the same.
void WorkingDirectory::RelistSubfolders(const std::string& folder,
                                        std::vector<std::string> subfolders, const RowChanges& tell,
                                        const FolderWatch& watch)
{
    std::vector<std::string> now;
    for (std::string& sub : subfolders)
        if (!IsSkippedFolder(sub))
            now.push_back(folder.empty() ? sub : folder + "/" + sub);
    std::vector<std::string> before;
    for (const std::string& known : m_folders)
        if (!known.empty() && known != folder && ParentOf(known) == folder)
            before.push_back(known);
    for (const std::string& gone : before)
        if (std::find(now.begin(), now.end(), gone) == now.end()) {
            RemoveSubtree(gone, tell);
            if (watch.forget)
                watch.forget(gone);
        }
    for (const std::string& came : now) {
        if (std::find(before.begin(), before.end(), came) != before.end())
            continue;
        std::vector<FolderRows> read;
        WalkTree(m_directoryBytes, came,
                 {[] { return false; }, watch.watch,
                  [&read](FolderRows rows) { read.push_back(std::move(rows)); }});
        for (FolderRows& rows : read)
            AddFolder(std::move(rows), tell);
    }
}

void WorkingDirectory::RemoveSubtree(const std::string& folder, const RowChanges& tell)
{
    for (size_t row = m_rows.size(); row-- > 0;)
        if (Within(m_rows[row].folder, folder))
            RemoveRow(row, tell);
    const auto below = [&folder](const std::string& other) { return Within(other, folder); };
    m_folders.erase(std::remove_if(m_folders.begin(), m_folders.end(), below), m_folders.end());
    m_unreadable.erase(std::remove_if(m_unreadable.begin(), m_unreadable.end(), below),
                       m_unreadable.end());
}

void WorkingDirectory::RefreshFolder(const std::string& folder, const RowChanges& tell)
{
    const std::string bytes = FolderBytes(folder);
    for (size_t row = LowerBound(folder, std::string());
         row < m_rows.size() && m_rows[row].folder == folder; ++row)
        if (!RowReader::FactsUnchanged(bytes, m_rows[row])) {
            ReadListedRow(row);
            tell.changed(row);
        }
}

void WorkingDirectory::InsertRow(size_t row, FileRow added, const RowChanges& tell)
{
    if (row == m_rows.size() && !m_positionsStale)
        m_positions.emplace(added.id, row);
    else
        m_positionsStale = true;
    NoteLockFile(added);
    CountRow(added, +1);
    m_rows.insert(m_rows.begin() + static_cast<std::ptrdiff_t>(row), std::move(added));
    tell.added(row);
}

void WorkingDirectory::RemoveRow(size_t row, const RowChanges& tell)
{
    if (tell.going)
        tell.going(m_rows[row]);
    CountRow(m_rows[row], -1);
    m_rows.erase(m_rows.begin() + static_cast<std::ptrdiff_t>(row));
    m_positionsStale = true;
    tell.removed(row);
}

void WorkingDirectory::RefreshNames(const std::vector<std::string>& files, const RowChanges& tell)
{
    for (const std::string& file : files) {
        const size_t row = Find(file);
        if (row != npos &&
            !RowReader::FactsUnchanged(FolderBytes(m_rows[row].folder), m_rows[row])) {
            ReadListedRow(row);
            tell.changed(row);
        }
    }
}

void WorkingDirectory::PutRow(FileRow row, const RowChanges& tell)
{
    const size_t at = LowerBound(row.folder, row.name);
    if (at < m_rows.size() && m_rows[at].folder == row.folder && m_rows[at].name == row.name) {
        row.id = m_rows[at].id;
        CountRow(m_rows[at], -1);
        m_rows[at] = std::move(row);
        CountRow(m_rows[at], +1);
        NoteLockFile(m_rows[at]);
        tell.changed(at);
        return;
    }
    NoteFolder(row.folder);
    row.id = IdFor(row.folder, row.name);
    InsertRow(at, std::move(row), tell);
}

void WorkingDirectory::DropRow(const std::string& folder, const std::string& name,
                               const RowChanges& tell)
{
    const size_t at = LowerBound(folder, name);
    if (at < m_rows.size() && m_rows[at].folder == folder && m_rows[at].name == name)
        RemoveRow(at, tell);
}

wxString WorkingDirectory::FolderOf(size_t row) const
{
    const FileRow& file = m_rows[row];
    return file.folder.empty() ? m_directory : m_directory + "/" + file.Folder();
}

FileTarget WorkingDirectory::Target(size_t row) const
{
    const FileRow& file = m_rows[row];
    return {FolderOf(row), file.Name(), file.status, FromBytes(file.lockHolder.c_str()),
            FromBytes(file.lockRevision.c_str())};
}

void WorkingDirectory::ReadRow(FileRow& row, const std::vector<std::string>* lockFiles)
{
    std::vector<std::string> tags;
    m_reader.Read(FolderBytes(row.folder), row, &tags, lockFiles);
    AddTags(tags);
    NoteLockFile(row);
}

void WorkingDirectory::ReadListedRow(size_t row)
{
    CountRow(m_rows[row], -1);
    ReadRow(m_rows[row]);
    CountRow(m_rows[row], +1);
}

void WorkingDirectory::CountRow(const FileRow& row, int sign)
{
    for (int filter = 0; filter < FileFilterCount; ++filter)
        if (Shows(static_cast<FileFilter>(filter), row))
            m_showCounts[static_cast<size_t>(filter)] += static_cast<size_t>(sign);
}

void WorkingDirectory::NoteLockFile(const FileRow& row)
{
    if (row.lockFileSince != 0 && !(row.status & STATUS_ARCHIVE_BUSY))
        m_youngLockFiles.insert(row.id);
    else
        m_youngLockFiles.erase(row.id);
}

void WorkingDirectory::AddTags(const std::vector<std::string>& tags)
{
    for (const std::string& tag : tags)
        AddTagName(FromBytes(tag.c_str()));
}

uint32_t WorkingDirectory::RefreshRow(size_t row)
{
    ReadListedRow(row);
    return m_rows[row].status;
}

std::vector<size_t> WorkingDirectory::RefreshChangedRows()
{
    std::vector<size_t> changed;
    std::string folder = m_directoryBytes;
    for (size_t row = 0; row < m_rows.size(); ++row) {
        if (row == 0 || m_rows[row].folder != m_rows[row - 1].folder)
            folder = FolderBytes(m_rows[row].folder);
        if (!RowReader::FactsUnchanged(folder, m_rows[row])) {
            ReadListedRow(row);
            changed.push_back(row);
        }
    }
    return changed;
}

// Only the rows read with a young lock file are looked at: with none, a
// tick costs nothing however many rows there are.
std::vector<size_t> WorkingDirectory::RefreshAgedLockFiles(int64_t now)
{
    std::vector<size_t> aged;
    if (m_youngLockFiles.empty())
        return aged;
    const std::vector<FileId> young(m_youngLockFiles.begin(), m_youngLockFiles.end());
    for (FileId id : young) {
        const size_t row = PositionOf(id);
        if (row == npos) {
            m_youngLockFiles.erase(id);
        } else if (LockFileAged(m_rows[row], now)) {
            ReadListedRow(row);
            aged.push_back(row);
        }
    }
    std::sort(aged.begin(), aged.end());
    return aged;
}

size_t WorkingDirectory::Find(const std::string& file) const
{
    const size_t slash = file.rfind('/');
    const std::string folder = slash == std::string::npos ? std::string() : file.substr(0, slash);
    const std::string name = slash == std::string::npos ? file : file.substr(slash + 1);
    const size_t row = LowerBound(folder, name);
    return row < m_rows.size() && m_rows[row].folder == folder && m_rows[row].name == name ? row
                                                                                           : npos;
}

size_t WorkingDirectory::Find(const wxString& file) const
{
    return Find(std::string(ToBytes(file)));
}

bool WorkingDirectory::AnyVersioned() const
{
    return std::any_of(m_rows.begin(), m_rows.end(),
                       [](const FileRow& row) { return !(row.status & STATUS_NOT_VERSIONED); });
}

void WorkingDirectory::AddTagName(const wxString& name)
{
    if (m_tagKeys.insert(TagKey(name)).second)
        m_tagNames.Add(name);
}

bool WorkingDirectory::KnowsTag(const wxString& name) const
{
    return m_tagKeys.count(TagKey(name)) > 0;
}

std::vector<SymbolEntry> ReadSymbols(const wxString& workingPath)
{
    std::vector<SymbolEntry> symbols(1000);
    ArchiveHeader header;
    if (ReadArchiveHeader(ToBytes(workingPath), symbols.data(), symbols.size(), &header) !=
        ARCHIVE_OK)
        header.symbolCount = 0;
    symbols.resize(header.symbolCount);
    return symbols;
}
