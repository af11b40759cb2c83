// The rows a live listing has told of, looked at again as asked.

#include "KnownRows.h"

#include "TreeWalk.h"

#include <algorithm>
#include <cstring>
#include <string_view>

namespace {

// An empty folder stands for the listed one, so "a.c" there stays "a.c" with no leading slash,
// while "sub" and "a.c" give "sub/a.c". These paths are the keys of m_youngLockFiles, and Split
// takes them apart again.
std::string Joined(const std::string& folder, const std::string& name)
{
    return folder.empty() ? name : folder + "/" + name;
}

// The folder and the name of a path relative to the listed folder.
std::pair<std::string, std::string> Split(const std::string& file)
{
    const size_t slash = file.rfind('/');
    if (slash == std::string::npos)
        return {std::string(), file};
    return {file.substr(0, slash), file.substr(slash + 1)};
}

// Whether other is folder or below it.
bool Within(const std::string& other, const std::string& folder)
{
    // The slash test keeps apart folders that merely share a beginning: "ab" is not within "a",
    // since the character after the prefix is "b", while "a/b" is.
    return other == folder || (other.size() > folder.size() && other[folder.size()] == '/' &&
                               other.compare(0, folder.size(), folder) == 0);
}

// The folder that holds folder ("" for a folder of the listed one).
std::string ParentOf(const std::string& folder)
{
    const size_t slash = folder.rfind('/');
    // "a/b" gives "a" and "a" gives "". The listed folder "" gives itself, so callers looking for
    // children have to leave it out.
    return slash == std::string::npos ? std::string() : folder.substr(0, slash);
}

std::string_view NameOf(const std::string& name)
{
    return name;
}

std::string_view NameOf(const FileRow& row)
{
    return row.name;
}

// The bytes of the names of these rows or names, end to end.
template <typename Named> size_t NameBytes(const std::vector<Named>& named)
{
    size_t bytes = 0;
    for (const Named& one : named)
        bytes += NameOf(one).size();
    return bytes;
}

} // namespace

void KnownRows::Rows::Reserve(size_t count, size_t nameBytes)
{
    rows.reserve(rows.size() + count);
    // The extra count is room for the NUL that ends each name.
    names.reserve(names.size() + nameBytes + count);
}

// Callers must add rows in name order, because Find searches by halves and Relist merges on that
// order.
void KnownRows::Rows::Add(const std::string& name, uint32_t lastReadStatus, uint64_t facts)
{
    // The start is taken before the name is appended: after "a.c" and its NUL, four bytes, the
    // next name starts at 4. An offset stays right when names grows and moves, where a pointer
    // would not.
    rows.push_back({static_cast<uint32_t>(names.size()), lastReadStatus, facts});
    names.append(name);
    names.push_back('\0');
}

KnownRows::Known* KnownRows::Rows::Find(const std::string& name)
{
    const auto known = std::lower_bound(rows.begin(), rows.end(), name,
                                        [this](const Known& row, const std::string& wanted) {
                                            // strcmp compares bytes as unsigned, the same order
                                            // std::string's own comparison uses, so names outside
                                            // ASCII are found too.
                                            return std::strcmp(Name(row), wanted.c_str()) < 0;
                                        });
    // The search gives the first row not before the name, which may be another name, hence the
    // second comparison. The pointer lasts only until rows is added to or replaced.
    return known != rows.end() && name == Name(*known) ? &*known : nullptr;
}

void KnownRows::Begin(const std::string& dir, bool tree)
{
    m_dir = dir;
    m_tree = tree;
    m_folders.clear();
    m_youngLockFiles.clear();
}

std::string KnownRows::FolderBytes(const std::string& folder) const
{
    return folder.empty() ? m_dir : m_dir + folder + "/";
}

void KnownRows::Add(const FolderRows& folder)
{
    // The entry is made even when the folder has no rows. Without it Folders would leave an empty
    // folder out, and Relist would ignore names that come to it later.
    Rows& rows = m_folders[folder.folder];
    // Most folders come in one part: they are kept in as much room as
    // they take. A large folder's later parts grow it as a vector grows.
    if (rows.rows.empty())
        rows.Reserve(folder.rows.size(), NameBytes(folder.rows));
    for (const FileRow& row : folder.rows)
        Remember(folder.folder, row, rows);
}

std::vector<std::string> KnownRows::Folders() const
{
    std::vector<std::string> folders;
    for (const auto& [folder, rows] : m_folders)
        folders.push_back(folder);
    return folders;
}

size_t KnownRows::Count() const
{
    size_t count = 0;
    for (const auto& [folder, rows] : m_folders)
        count += rows.rows.size();
    return count;
}

void KnownRows::Remember(const std::string& folder, const FileRow& row, Rows& rows)
{
    NoteLockFile(folder, row);
    rows.Add(row.name, row.lastReadStatus, RowReader::FactsDigest(row));
}

void KnownRows::NoteLockFile(const std::string& folder, const FileRow& row)
{
    const std::string path = Joined(folder, row.name);
    // Once a reading finds the row busy or without a lock file, its entry goes. If it stayed,
    // RefreshAged would read the same row again at each look.
    if (row.lockFileSince != 0 && !(row.status & STATUS_ARCHIVE_BUSY))
        m_youngLockFiles[path] = row.lockFileSince;
    else
        m_youngLockFiles.erase(path);
}

FileRow KnownRows::Read(const std::string& folder, const char* name, uint32_t lastReadStatus,
                        FoundRows& found, const std::vector<std::string>* lockFiles)
{
    FileRow row;
    row.folder = folder;
    row.name = name;
    row.lastReadStatus = lastReadStatus;
    m_reader.Read(FolderBytes(folder), row, &found.tags, lockFiles);
    return row;
}

// The rows that went are told before those that came, each once; the
// folder's rows are made anew, in name order.
void KnownRows::Relist(const std::string& folder, FoundRows& found, const FolderWatch& watch)
{
    // A caller may name a folder outside the listing, or one dropped with its parent since the
    // caller took its list of folders. Going on would make an entry for it below.
    if (m_folders.count(folder) == 0)
        return;
    std::vector<std::string> names, subfolders, lockFiles;
    const bool listed =
        ListFolder(FolderBytes(folder), names, m_tree ? &subfolders : nullptr, &lockFiles);
    if (m_tree)
        RelistSubfolders(folder, subfolders, found, watch);
    Rows& rows = m_folders[folder];
    // Built apart from rows, because the loop still reads old names through pointers into
    // rows.names.
    Rows kept;
    kept.Reserve(names.size(), NameBytes(names));
    const auto came = [&](const std::string& name) {
        FileRow row = Read(folder, name.c_str(), 0, found, &lockFiles);
        // Remembered before the move on the next line empties the row.
        Remember(folder, row, kept);
        found.changed.push_back(std::move(row));
    };
    size_t next = 0; // the first name not yet matched
    // Both lists are in name order, so one pass matches them. With rows a, c, d and names b, c: a
    // went, b came, c is kept, d went.
    for (const Known& known : rows.rows) {
        const char* name = rows.Name(known);
        while (next < names.size() && names[next] < name)
            came(names[next++]);
        if (listed && next < names.size() && names[next] == name) {
            // A kept row carries its old digest, so a change in its files is not noticed here;
            // RefreshFolder or Refresh finds it.
            kept.Add(names[next++], known.lastReadStatus, known.facts);
            continue;
        }
        // A leftover entry would keep AnyYoungLockFile true for a row that no longer exists.
        m_youngLockFiles.erase(Joined(folder, name));
        FileRow went;
        went.folder = folder;
        went.name = name;
        found.gone.push_back(std::move(went));
    }
    for (; next < names.size(); ++next)
        came(names[next]);
    rows = std::move(kept);
}

// Sub-folders that came are watched before they are read, so that nothing
// made in them meanwhile is missed; the walk below each does the same.
void KnownRows::RelistSubfolders(const std::string& folder,
                                 const std::vector<std::string>& subfolders, FoundRows& found,
                                 const FolderWatch& watch)
{
    std::vector<std::string> now;
    for (const std::string& sub : subfolders)
        if (!IsSkippedFolder(sub))
            now.push_back(Joined(folder, sub));
    std::vector<std::string> before;
    // Only direct children are compared; deeper folders go with them in RemoveSubtree. They are
    // gathered first because removing erases from the map being walked.
    for (const auto& [known, rows] : m_folders)
        if (!known.empty() && known != folder && ParentOf(known) == folder)
            before.push_back(known);
    for (const std::string& gone : before)
        if (std::find(now.begin(), now.end(), gone) == now.end()) {
            RemoveSubtree(gone, found);
            if (watch.forget)
                watch.forget(gone);
        }
    for (const std::string& came : now) {
        if (std::find(before.begin(), before.end(), came) != before.end())
            continue;
        WalkTree(m_dir, came,
                 {[] { return false; }, watch.watch,
                  [this, &found](FolderRows rows) {
                      // Add takes names and digests from the rows, so it has to run before they
                      // are moved into found.
                      Add(rows);
                      found.tags.insert(found.tags.end(), rows.tagNames.begin(),
                                        rows.tagNames.end());
                      for (FileRow& row : rows.rows) {
                          row.folder = rows.folder;
                          found.changed.push_back(std::move(row));
                      }
                  }});
    }
}

void KnownRows::RemoveSubtree(const std::string& folder, FoundRows& found)
{
    for (auto it = m_folders.begin(); it != m_folders.end();) {
        // The whole map is looked through, since a subtree need not be contiguous in it: "a-b"
        // sorts between "a" and "a/b".
        if (!Within(it->first, folder)) {
            ++it;
            continue;
        }
        for (const Known& known : it->second.rows) {
            FileRow went;
            went.folder = it->first;
            went.name = it->second.Name(known);
            m_youngLockFiles.erase(Joined(went.folder, went.name));
            found.gone.push_back(std::move(went));
        }
        // This frees the names, which were copied into found above; erase returns the entry to go
        // on with.
        it = m_folders.erase(it);
    }
}

void KnownRows::RefreshFolder(const std::string& folder, FoundRows& found)
{
    const auto rows = m_folders.find(folder);
    if (rows == m_folders.end())
        return;
    const std::string bytes = FolderBytes(folder);
    for (Known& known : rows->second.rows) {
        const char* name = rows->second.Name(known);
        // An equal digest spares reading the archive again.
        if (RowReader::FactsDigestNow(bytes, name) == known.facts)
            continue;
        FileRow row = Read(folder, name, known.lastReadStatus, found);
        NoteLockFile(folder, row);
        // Updating in place is enough, as the name, and with it the order, stays the same.
        known.lastReadStatus = row.lastReadStatus;
        known.facts = RowReader::FactsDigest(row);
        found.changed.push_back(std::move(row));
    }
}

bool KnownRows::Knows(const std::string& file)
{
    const auto [folder, name] = Split(file);
    const auto rows = m_folders.find(folder);
    return rows != m_folders.end() && rows->second.Find(name);
}

void KnownRows::Refresh(const std::vector<std::string>& files, FoundRows& found, bool always)
{
    for (const std::string& file : files) {
        const auto [folder, name] = Split(file);
        const auto rows = m_folders.find(folder);
        Known* known = rows == m_folders.end() ? nullptr : rows->second.Find(name);
        if (!known)
            continue;
        if (!always && RowReader::FactsDigestNow(FolderBytes(folder), name) == known->facts)
            continue;
        // A file whose working file and archive both went is still told as changed and its row
        // stays; only a Relist removes it.
        FileRow row = Read(folder, name.c_str(), known->lastReadStatus, found);
        NoteLockFile(folder, row);
        known->lastReadStatus = row.lastReadStatus;
        known->facts = RowReader::FactsDigest(row);
        found.changed.push_back(std::move(row));
    }
}

// Only the rows read with a young lock file are looked at: with none, a
// look costs nothing however many rows there are.
void KnownRows::RefreshAged(int64_t now, FoundRows& found)
{
    // Gathered before reading, because Refresh erases from m_youngLockFiles through NoteLockFile.
    std::vector<std::string> aged;
    for (const auto& [path, since] : m_youngLockFiles)
        if (LockFileStale(since, now))
            aged.push_back(path);
    // Always is set because a lock file grows stale by time alone: with no file changed, an equal
    // digest would skip the row.
    Refresh(aged, found, true);
}
