// The listed directory as rows of files with their states.

#include "WorkingDirectory.h"

#include "RcsNames.h"
#include "TextBytes.h"

#include <wx/intl.h>
#include <wx/log.h>

#include <algorithm>
#include <climits>
#include <cstring>
#include <dirent.h>
#include <memory>
#include <sys/stat.h>

namespace {

// As many symbolic names as one archive is read for.
const size_t WantedSymbols = 1000;

using Listing = std::unique_ptr<DIR, int (*)(DIR*)>;

Listing OpenListing(const std::string& dir)
{
    return Listing(opendir(dir.c_str()), closedir);
}

// The entry types come with the directory listing itself; only links and
// file systems that do not say are looked at.
bool IsDirectoryEntry(DIR* dir, const dirent* entry)
{
    if (entry->d_type == DT_DIR)
        return true;
    if (entry->d_type != DT_LNK && entry->d_type != DT_UNKNOWN)
        return false;
    struct stat st;
    return fstatat(dirfd(dir), entry->d_name, &st, 0) == 0 && S_ISDIR(st.st_mode);
}

// The names that archives in dir/RCS may belong to: every entry but
// directories and hidden names, its ",v" taken off.
void AddRcsDirectoryNames(const std::string& rcsDir, std::vector<std::string>& names)
{
    Listing listing = OpenListing(rcsDir);
    if (!listing)
        return;
    while (const dirent* entry = readdir(listing.get()))
        if (entry->d_name[0] != '.' && !IsDirectoryEntry(listing.get(), entry))
            names.push_back(WorkingName(entry->d_name));
}

std::wstring TagKey(const wxString& name)
{
    return name.Lower().ToStdWstring();
}

} // namespace

wxString FileRow::Name() const
{
    return FromBytes(name.c_str());
}

WorkingDirectory::WorkingDirectory() : m_symbols(WantedSymbols)
{}

bool WorkingDirectory::Scan(const wxString& dir)
{
    std::unordered_map<std::string, FileId> known;
    if (dir == m_directory)
        for (FileRow& row : m_rows)
            known.emplace(std::move(row.name), row.id);
    m_directory = dir;
    m_directoryBytes = std::string(ToBytes(dir)) + "/";
    m_rows.clear();
    m_positionsStale = true;
    m_tagNames.clear();
    m_tagKeys.clear();

    std::vector<std::string> names;
    if (!ListNames(names)) {
        wxLogSysError(_("Cannot enumerate files '%s'"), dir + "/*");
        return false;
    }
    m_rows.resize(names.size());
    for (size_t i = 0; i < names.size(); ++i) {
        const auto kept = known.find(names[i]);
        m_rows[i].id = kept != known.end() ? kept->second : ++m_lastId;
        m_rows[i].name = std::move(names[i]);
        ReadRow(m_rows[i]);
    }
    return true;
}

FileRow WorkingDirectory::NewRow(std::string name)
{
    FileRow row;
    row.id = ++m_lastId;
    row.name = std::move(name);
    ReadRow(row);
    return row;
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

bool WorkingDirectory::ListNames(std::vector<std::string>& names) const
{
    names.clear();
    std::vector<std::string> taken; // any entry: no archive-only row of that name
    std::vector<std::string> archived;
    {
        Listing listing = OpenListing(m_directoryBytes);
        if (!listing)
            return false;
        while (const dirent* entry = readdir(listing.get())) {
            const std::string name = entry->d_name;
            if (name[0] == '.')
                continue;
            const bool directory = IsDirectoryEntry(listing.get(), entry);
            if (archive_has_suffix(name.data(), name.size())) {
                if (!directory)
                    archived.push_back(WorkingName(name));
                continue;
            }
            if (!directory)
                names.push_back(name);
            taken.push_back(name);
        }
    }
    AddRcsDirectoryNames(m_directoryBytes + ARCHIVE_FOLDER, archived);

    std::sort(taken.begin(), taken.end());
    std::sort(archived.begin(), archived.end());
    archived.erase(std::unique(archived.begin(), archived.end()), archived.end());
    char archive[PATH_MAX];
    for (const std::string& name : archived) {
        if (!name.empty() && name[0] != '.' &&
            !std::binary_search(taken.begin(), taken.end(), name) &&
            find_archive(m_directoryBytes.c_str(), name.c_str(), archive, sizeof archive) !=
                ARCHIVE_FOUND_NONE)
            names.push_back(name);
    }
    std::sort(names.begin(), names.end());
    return true;
}

// Rows go and come one at a time, in row order, and each step is told while
// the rows are as it leaves them, so that a view never reads a row that is
// not there yet or no longer.
void WorkingDirectory::Relist(const RowChanges& tell)
{
    std::vector<std::string> names;
    if (!ListNames(names)) {
        for (size_t row = m_rows.size(); row-- > 0;)
            RemoveRow(row, tell);
        return;
    }
    for (size_t row = m_rows.size(); row-- > 0;)
        if (!std::binary_search(names.begin(), names.end(), m_rows[row].name))
            RemoveRow(row, tell);
    size_t row = 0;
    for (std::string& name : names) {
        while (row < m_rows.size() && m_rows[row].name < name)
            ++row;
        if (row < m_rows.size() && m_rows[row].name == name)
            continue;
        m_rows.insert(m_rows.begin() + static_cast<std::ptrdiff_t>(row), NewRow(std::move(name)));
        m_positionsStale = true;
        tell.added(row);
    }
}

void WorkingDirectory::RemoveRow(size_t row, const RowChanges& tell)
{
    m_rows.erase(m_rows.begin() + static_cast<std::ptrdiff_t>(row));
    m_positionsStale = true;
    tell.removed(row);
}

void WorkingDirectory::RefreshNames(const std::vector<std::string>& names, const RowChanges& tell)
{
    for (const std::string& name : names) {
        const size_t row = Find(name);
        if (row != npos && !FactsUnchanged(m_rows[row])) {
            ReadRow(m_rows[row]);
            tell.changed(row);
        }
    }
}

FileTarget WorkingDirectory::Target(size_t row) const
{
    return {m_directory, m_rows[row].Name(), m_rows[row].status};
}

wxString WorkingDirectory::PathOf(size_t row) const
{
    return m_directory + "/" + m_rows[row].Name();
}

// The facts are those of the moment each file was opened, before it was
// read (the reader's own fstat, or a stat when the reader did not open the
// file), so that a change made while a row is read shows up as changed
// facts at the next refresh.
void WorkingDirectory::ReadRow(FileRow& row)
{
    char archive[PATH_MAX];
    const ArchiveFound found =
        find_archive(m_directoryBytes.c_str(), row.name.c_str(), archive, sizeof archive);
    row.archivePath = archive;
    const std::string working = m_directoryBytes + row.name;

    ArchiveHeader header{};
    header.symbols = m_symbols.data();
    header.symbolCapacity = m_symbols.size();
    int result = ARCHIVE_OK;
    if (found == ARCHIVE_FOUND_NONE)
        header.status = STATUS_NOT_VERSIONED;
    else if (found == ARCHIVE_FOUND_UNUSABLE)
        result = ARCHIVE_CANNOT_OPEN;
    else
        result = ReadArchiveAt(working.c_str(), archive, &header);

    if (header.archiveStatKnown)
        row.archiveFacts = FactsOf(header.archiveStat);
    else
        row.archiveFacts = found == ARCHIVE_FOUND_FILE ? ReadFileFacts(archive) : FileFacts();
    if (header.workingStatKnown)
        row.facts = FactsOf(header.workingStat);
    else if (result == ARCHIVE_OK && (header.status & STATUS_MISSING))
        row.facts = FileFacts();
    else
        row.facts = ReadFileFacts(working.c_str());

    row.unreadable = result != ARCHIVE_OK;
    row.status = row.unreadable ? uint32_t(STATUS_NOT_VERSIONED) : header.status;
    if (!row.unreadable)
        row.lastReadStatus = header.status;
    row.head = header.head;
    row.lockHolder = header.lockHolder;
    for (size_t i = 0; i < header.symbolCount; ++i)
        AddTagName(FromBytes(header.symbols[i].name));
}

uint32_t WorkingDirectory::RefreshRow(size_t row)
{
    ReadRow(m_rows[row]);
    return m_rows[row].status;
}

std::vector<size_t> WorkingDirectory::RefreshChangedRows()
{
    std::vector<size_t> changed;
    for (size_t row = 0; row < m_rows.size(); ++row)
        if (!FactsUnchanged(m_rows[row])) {
            ReadRow(m_rows[row]);
            changed.push_back(row);
        }
    return changed;
}

// Whether the working file and the archive the tools would take are the
// ones the row was read from, unchanged.
bool WorkingDirectory::FactsUnchanged(const FileRow& row) const
{
    char archive[PATH_MAX];
    const ArchiveFound found =
        find_archive(m_directoryBytes.c_str(), row.name.c_str(), archive, sizeof archive);
    return row.archivePath == archive &&
           row.archiveFacts ==
               (found == ARCHIVE_FOUND_FILE ? ReadFileFacts(archive) : FileFacts()) &&
           row.facts == ReadFileFacts((m_directoryBytes + row.name).c_str());
}

size_t WorkingDirectory::Find(const std::string& name) const
{
    const auto it = std::lower_bound(
        m_rows.begin(), m_rows.end(), name,
        [](const FileRow& row, const std::string& wanted) { return row.name < wanted; });
    return it != m_rows.end() && it->name == name ? static_cast<size_t>(it - m_rows.begin()) : npos;
}

size_t WorkingDirectory::Find(const wxString& name) const
{
    return Find(std::string(ToBytes(name)));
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
    std::vector<SymbolEntry> symbols(WantedSymbols);
    ArchiveHeader header{};
    header.symbols = symbols.data();
    header.symbolCapacity = symbols.size();
    if (ReadArchiveHeader(ToBytes(workingPath), &header) != ARCHIVE_OK)
        header.symbolCount = 0;
    symbols.resize(header.symbolCount);
    return symbols;
}
