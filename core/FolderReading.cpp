// One folder's files read as rows, for the listing and the tree walk.

#include "FolderReading.h"

#include "RcsNames.h"
#include "TextBytes.h"

#include <algorithm>
#include <climits>
#include <ctime>
#include <dirent.h>
#include <fcntl.h>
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
// file systems that do not say are looked at. With follow, a link to a
// folder counts as one.
bool IsFolderEntry(DIR* dir, const dirent* entry, bool follow)
{
    if (entry->d_type == DT_DIR)
        return true;
    if (entry->d_type != DT_UNKNOWN && !(follow && entry->d_type == DT_LNK))
        return false;
    struct stat st;
    return fstatat(dirfd(dir), entry->d_name, &st, follow ? 0 : AT_SYMLINK_NOFOLLOW) == 0 &&
           S_ISDIR(st.st_mode);
}

// The names that archives in the archive folder may belong to: every
// entry but folders, hidden names and tools' lock files, its ",v" taken
// off; the names of the lock files go to lockFiles.
void AddArchiveFolderNames(const std::string& archiveFolder, std::vector<std::string>& names,
                           std::vector<std::string>& lockFiles)
{
    Listing listing = OpenListing(archiveFolder);
    if (!listing)
        return;
    while (const dirent* entry = readdir(listing.get())) {
        if (entry->d_name[0] == '.' || IsFolderEntry(listing.get(), entry, true))
            continue;
        (IsLockFileName(entry->d_name) ? lockFiles : names).push_back(WorkingName(entry->d_name));
    }
}

// A tool's lock file beside an archive in the folder itself is no working
// file: it comes and goes while the tool works. archived is sorted.
void DropLockFilesOf(const std::vector<std::string>& archived, std::vector<std::string>& names)
{
    names.erase(std::remove_if(names.begin(), names.end(),
                               [&archived](const std::string& name) {
                                   return IsLockFileName(name) &&
                                          std::binary_search(archived.begin(), archived.end(),
                                                             WorkingName(name));
                               }),
                names.end());
}

// The write bit and the busy archive, which the reader does not look at.
uint32_t RowFlags(const FileRow& row, int64_t now)
{
    uint32_t flags = 0;
    if (row.facts.exists && (row.facts.mode & (S_IWUSR | S_IWGRP | S_IWOTH)))
        flags |= STATUS_WRITABLE;
    if (LockFileStale(row.lockFileSince, now))
        flags |= STATUS_ARCHIVE_BUSY;
    return flags;
}

// Only a working file that differs without the user's lock is looked for
// among the older revisions: that costs the whole archive.
std::string HeldRevision(const std::string& working, const char* archive, uint32_t status)
{
    if (!(status & STATUS_UPDATED_ON_SERVER))
        return std::string();
    char revision[ARCHIVE_HEAD_SIZE];
    ReadHeldRevision(working.c_str(), archive, revision, sizeof revision);
    return revision;
}

} // namespace

int64_t LockFileSince(const std::string& archivePath)
{
    struct stat st;
    if (archivePath.empty() || lstat(LockFileOf(archivePath).c_str(), &st) != 0)
        return 0;
    return st.st_mtim.tv_sec;
}

bool LockFileStale(int64_t since, int64_t now)
{
    return since != 0 && now - since > StaleLockSeconds;
}

bool LockFileAged(const FileRow& row, int64_t now)
{
    return !(row.status & STATUS_ARCHIVE_BUSY) && LockFileStale(row.lockFileSince, now);
}

wxString FileRow::Name() const
{
    return FromBytes(name.c_str());
}

wxString FileRow::Folder() const
{
    return FromBytes(folder.c_str());
}

bool ListFolder(const std::string& dir, std::vector<std::string>& names,
                std::vector<std::string>* subfolders, std::vector<std::string>* lockFiles)
{
    names.clear();
    if (subfolders)
        subfolders->clear();
    std::vector<std::string> seenLockFiles;
    std::vector<std::string> taken; // any entry: no archive-only row of that name
    std::vector<std::string> archived;
    {
        Listing listing = OpenListing(dir);
        if (!listing)
            return false;
        while (const dirent* entry = readdir(listing.get())) {
            const std::string name = entry->d_name;
            if (name[0] == '.')
                continue;
            const bool folder = IsFolderEntry(listing.get(), entry, true);
            if (subfolders && folder && IsFolderEntry(listing.get(), entry, false))
                subfolders->push_back(name);
            if (archive_has_suffix(name.data(), name.size())) {
                if (!folder)
                    archived.push_back(WorkingName(name));
                continue;
            }
            if (!folder)
                names.push_back(name);
            if (!folder && IsLockFileName(name))
                seenLockFiles.push_back(WorkingName(name));
            taken.push_back(name);
        }
    }
    std::sort(archived.begin(), archived.end());
    DropLockFilesOf(archived, names);
    AddArchiveFolderNames(dir + ARCHIVE_FOLDER, archived, seenLockFiles);
    if (lockFiles) {
        std::sort(seenLockFiles.begin(), seenLockFiles.end());
        *lockFiles = std::move(seenLockFiles);
    }

    std::sort(taken.begin(), taken.end());
    std::sort(archived.begin(), archived.end());
    archived.erase(std::unique(archived.begin(), archived.end()), archived.end());
    char archive[PATH_MAX];
    for (const std::string& name : archived) {
        if (!name.empty() && name[0] != '.' &&
            !std::binary_search(taken.begin(), taken.end(), name) &&
            find_archive(dir.c_str(), name.c_str(), archive, sizeof archive) != ARCHIVE_FOUND_NONE)
            names.push_back(name);
    }
    std::sort(names.begin(), names.end());
    if (subfolders)
        std::sort(subfolders->begin(), subfolders->end());
    return true;
}

RowReader::RowReader() : m_symbols(WantedSymbols)
{}

// The facts are those of the moment each file was opened, before it was
// read (the reader's own fstat, or a stat when the reader did not open the
// file), so that a change made while a row is read shows up as changed
// facts at the next refresh.
void RowReader::Read(const std::string& dir, FileRow& row, std::vector<std::string>* tags,
                     const std::vector<std::string>* lockFiles)
{
    char archive[PATH_MAX];
    const ArchiveFound found = find_archive(dir.c_str(), row.name.c_str(), archive, sizeof archive);
    row.archivePath = archive;
    const std::string working = dir + row.name;

    ArchiveHeader header{};
    int result = ARCHIVE_OK;
    if (found == ARCHIVE_FOUND_NONE)
        header.status = STATUS_NOT_VERSIONED;
    else if (found == ARCHIVE_FOUND_UNUSABLE)
        result = ARCHIVE_CANNOT_OPEN;
    else
        result = ReadArchiveAt(working.c_str(), archive, m_symbols.data(),
                               tags ? m_symbols.size() : 0, &header);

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

    const bool mayHaveLockFile =
        found != ARCHIVE_FOUND_NONE &&
        (!lockFiles || std::binary_search(lockFiles->begin(), lockFiles->end(), row.name));
    row.lockFileSince = mayHaveLockFile ? LockFileSince(row.archivePath) : 0;
    row.unreadable = result != ARCHIVE_OK;
    row.problem =
        found == ARCHIVE_FOUND_UNUSABLE ? int(ARCHIVE_PROBLEM_NOT_A_FILE) : header.problem;
    row.problemErrno = header.problemErrno;
    row.status = row.unreadable ? uint32_t(STATUS_NOT_VERSIONED)
                                : header.status | RowFlags(row, time(nullptr));
    if (!row.unreadable)
        row.lastReadStatus = header.status;
    row.head = header.head;
    const bool headLocked = header.lockHolder[0] != '\0';
    row.lockHolder = headLocked ? header.lockHolder : header.otherLockHolder;
    row.lockRevision = headLocked ? header.head : header.otherLockRevision;
    row.heldRevision = HeldRevision(working, archive, row.status);
    for (size_t i = 0; tags && i < header.symbolCount; ++i)
        tags->push_back(m_symbols[i].name);
}

namespace {

// FNV-1a over the bytes of each part in turn.
class Digest
{
public:
    void Add(const void* bytes, size_t size)
    {
        const auto* at = static_cast<const unsigned char*>(bytes);
        for (size_t i = 0; i < size; ++i)
            m_value = (m_value ^ at[i]) * 0x100000001b3ULL;
    }
    template <typename Number> void Add(Number number) { Add(&number, sizeof number); }
    void Add(const std::string& text)
    {
        Add(text.size());
        Add(text.data(), text.size());
    }
    void Add(const FileFacts& facts)
    {
        Add(facts.exists);
        for (int64_t number : {facts.modifiedSeconds, facts.modifiedNanoseconds,
                               facts.changedSeconds, facts.changedNanoseconds, facts.size})
            Add(number);
        Add(facts.device);
        Add(facts.inode);
        Add(facts.mode);
    }
    uint64_t Value() const { return m_value; }

private:
    uint64_t m_value = 0xcbf29ce484222325ULL;
};

uint64_t DigestOf(const std::string& archivePath, int64_t lockFileSince,
                  const FileFacts& archiveFacts, const FileFacts& facts)
{
    Digest digest;
    digest.Add(archivePath);
    digest.Add(lockFileSince);
    digest.Add(archiveFacts);
    digest.Add(facts);
    return digest.Value();
}

} // namespace

uint64_t RowReader::FactsDigest(const FileRow& row)
{
    return DigestOf(row.archivePath, row.lockFileSince, row.archiveFacts, row.facts);
}

uint64_t RowReader::FactsDigestNow(const std::string& dir, const std::string& name)
{
    char archive[PATH_MAX];
    const ArchiveFound found = find_archive(dir.c_str(), name.c_str(), archive, sizeof archive);
    return DigestOf(archive, LockFileSince(archive),
                    found == ARCHIVE_FOUND_FILE ? ReadFileFacts(archive) : FileFacts(),
                    ReadFileFacts((dir + name).c_str()));
}
