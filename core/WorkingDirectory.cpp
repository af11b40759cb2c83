// The listed directory as rows of files with their states.

#include "WorkingDirectory.h"

#include "TextBytes.h"

#include <algorithm>

namespace {

// Names that differ only in letter case get one key: Rel_1 and REL_1 are the same tag.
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
        // Plain bytes would put "a-b" ('-' is 45) before "a/b" ('/' is 47), parting a from its
        // sub-folder. With '/' as 0, "a/b" comes first. The unsigned cast keeps bytes above 127
        // after ASCII where char is signed.
        const unsigned char x = a[i] == '/' ? 0 : static_cast<unsigned char>(a[i]);
        const unsigned char y = b[i] == '/' ? 0 : static_cast<unsigned char>(b[i]);
        return x < y;
    }
    // A parent is a prefix of its sub-folders and so comes first, "" before all others. Equal
    // names give false, as a strict order needs.
    return a.size() < b.size();
}

WorkingDirectory::WorkingDirectory() = default;

std::string WorkingDirectory::FolderBytes(const std::string& folder) const
{
    return folder.empty() ? m_directoryBytes : m_directoryBytes + folder + "/";
}

// A file listed again from scratch in the same directory of the same
// place keeps its id.
void WorkingDirectory::Forget(const wxString& dir, PlaceId place)
{
    // Ids left unclaimed from the listing before are dropped here. The new ones must be collected
    // before the directory, the place and the rows are overwritten below. m_lastSerial is not
    // reset, so a new serial does not repeat one already given.
    m_known.clear();
    if (dir == m_directory && place == m_place)
        for (FileRow& row : m_rows)
            m_known.emplace(RelativePath(row.folder, row.name), row.id);
    m_directory = dir;
    m_place = place;
    m_directoryBytes = std::string(ToBytes(dir)) + "/";
    m_rows.clear();
    m_showCounts = {};
    m_unreadable.clear();
    m_positionsStale = true;
    m_tagNames.clear();
    m_tagKeys.clear();
}

FileId WorkingDirectory::IdFor(const std::string& folder, const std::string& name)
{
    if (m_known.empty())
        return NewId();
    const auto known = m_known.find(RelativePath(folder, name));
    if (known == m_known.end())
        return NewId();
    const FileId id = known->second;
    // An id is handed out once: a file dropped and added again later in the same listing gets a
    // new one.
    m_known.erase(known);
    return id;
}

void WorkingDirectory::BeginTree(const wxString& dir, bool subfolders, PlaceId place)
{
    Forget(dir, place);
    m_tree = subfolders;
}

std::vector<std::string> WorkingDirectory::AddFolder(FolderRows folder, const RowChanges& tell)
{
    if (folder.unreadable)
        m_unreadable.push_back(folder.folder);
    AddTags(folder.tagNames);
    std::vector<std::string> twice;
    for (FileRow& row : folder.rows) {
        // The folder is set before the search, because LowerBound, IdFor and the list's order all
        // depend on it.
        row.folder = folder.folder;
        const size_t at = LowerBound(row.folder, row.name);
        // The row already listed stays as it is, whereas PutRow would replace it.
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
    // The binary search holds only while m_rows is sorted by this same test, so every row must go
    // in at the position LowerBound gives.
    return static_cast<size_t>(std::partition_point(m_rows.begin(), m_rows.end(), before) -
                               m_rows.begin());
}

size_t WorkingDirectory::PositionOf(FileId id) const
{
    // The index is rebuilt here and not at each change, so a run of insertions in the middle costs
    // one pass over the rows at the next question.
    if (m_positionsStale) {
        m_positions.clear();
        for (size_t position = 0; position < m_rows.size(); ++position)
            m_positions.emplace(m_rows[position].id, position);
        m_positionsStale = false;
    }
    const auto found = m_positions.find(id);
    return found == m_positions.end() ? npos : found->second;
}

void WorkingDirectory::InsertRow(size_t row, FileRow added, const RowChanges& tell)
{
    // A row at the end shifts no other, so a valid index just gains one entry; anywhere else the
    // later positions move by one. The id and the counts are taken before the row is moved from.
    if (row == m_rows.size() && !m_positionsStale)
        m_positions.emplace(added.id, row);
    else
        m_positionsStale = true;
    CountRow(added, +1);
    m_rows.insert(m_rows.begin() + static_cast<std::ptrdiff_t>(row), std::move(added));
    // Told last, when the row and the counts are in place, so that a view can read the row at
    // once.
    tell.added(row);
}

void WorkingDirectory::RemoveRow(size_t row, const RowChanges& tell)
{
    // Only going may be left empty; removed, added and changed are called without a check.
    if (tell.going)
        tell.going(m_rows[row]);
    CountRow(m_rows[row], -1);
    m_rows.erase(m_rows.begin() + static_cast<std::ptrdiff_t>(row));
    m_positionsStale = true;
    tell.removed(row);
}

void WorkingDirectory::PutRow(FileRow row, const RowChanges& tell)
{
    const size_t at = LowerBound(row.folder, row.name);
    if (at < m_rows.size() && m_rows[at].folder == row.folder && m_rows[at].name == row.name) {
        // The id and the position both stay, so the index remains valid.
        row.id = m_rows[at].id;
        // The old row is counted out before it is overwritten, since a new status may move the
        // file from one filter to another.
        CountRow(m_rows[at], -1);
        m_rows[at] = std::move(row);
        CountRow(m_rows[at], +1);
        tell.changed(at);
        return;
    }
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

FileTarget WorkingDirectory::Target(size_t row) const
{
    const FileRow& file = m_rows[row];
    const std::string folder = FolderBytes(file.folder);
    // FolderBytes ends in a slash, which is cut off here: with /home/u listed, folder "lib" gives
    // "/home/u/lib/" and then "/home/u/lib".
    return {folder.substr(0, folder.size() - 1),
            file.name,
            file.status,
            FromBytes(file.lockHolder.c_str()),
            FromBytes(file.lockRevision.c_str()),
            PlaceOf(file.id)};
}

wxString FileTarget::NameText() const
{
    return BytesText(name);
}

wxString FileTarget::PathText() const
{
    return BytesText(Path());
}

void WorkingDirectory::CountRow(const FileRow& row, int sign)
{
    for (int filter = 0; filter < FileFilterCount; ++filter)
        if (Shows(static_cast<FileFilter>(filter), row))
            m_showCounts[static_cast<size_t>(filter)] += static_cast<size_t>(sign);
}

void WorkingDirectory::AddTags(const std::vector<std::string>& tags)
{
    for (const std::string& tag : tags)
        AddTagName(FromBytes(tag.c_str()));
}

size_t WorkingDirectory::Find(const std::string& file) const
{
    const size_t slash = file.rfind('/');
    // "lib/sub/x.c" splits into "lib/sub" and "x.c"; a path without a slash belongs to the listed
    // folder itself.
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
    // The insertion fails for a key already held, so the spelling met first is the one kept.
    if (m_tagKeys.insert(TagKey(name)).second)
        m_tagNames.Add(name);
}

bool WorkingDirectory::KnowsTag(const wxString& name) const
{
    return m_tagKeys.count(TagKey(name)) > 0;
}

std::vector<SymbolEntry> ReadSymbols(const std::string& workingPath)
{
    std::vector<SymbolEntry> symbols(1000);
    ArchiveHeader header;
    if (ReadArchiveHeader(workingPath.c_str(), symbols.data(), symbols.size(), &header) !=
        ARCHIVE_OK)
        header.symbolCount = 0;
    symbols.resize(header.symbolCount);
    return symbols;
}
