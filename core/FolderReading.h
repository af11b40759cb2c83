// Reading one folder's files as rows, on any thread: the listing of one
// folder and the walk of a tree share it.

#ifndef KESTROW_CORE_FOLDERREADING_H
#define KESTROW_CORE_FOLDERREADING_H

#include "FileFacts.h"
#include "archive_header.h"

#include <wx/string.h>

#include <cstdint>
#include <string>
#include <vector>

// Which place a file is of, as a window groups its files: the same for
// every listing of the same machine and account in this process, whether
// it is opened again or reached again after a loss. ThisMachine is this
// program's own files (LocalPlace; on the agent's side of a connection,
// the agent's machine); every other place has the number PlaceIdOf gives
// it (see Place.h).
using PlaceId = uint32_t;
const PlaceId ThisMachine = 0;

// A listed file's identity: it stays the file's while the file is listed,
// whatever rows come and go around it or are read again, and is never
// given to another file. It tells the place the file is of (PlaceOf). 0
// is no file.
using FileId = uint64_t;

// The id numbered serial (from 1) among the files of place; a place has
// room for 2^40 of them, and 2^24 places for their numbers.
constexpr FileId FileIdIn(PlaceId place, uint64_t serial)
{
    return static_cast<FileId>(place) << 40 | serial;
}

// The place of the file with this id.
constexpr PlaceId PlaceOf(FileId id)
{
    return static_cast<PlaceId>(id >> 40);
}

// What a row's status says beside the reader's STATUS_* flags.
enum : uint32_t
{
    STATUS_WRITABLE = 0x1000,     // the working file exists and has a write bit
    STATUS_ARCHIVE_BUSY = 0x2000, // a tool's lock file has stood for over StaleLockSeconds
};

// How long a tool's lock file may stand before the archive counts as busy:
// a tool at work holds it for moments; one that was killed leaves it, and
// every tool then refuses the archive.
const int64_t StaleLockSeconds = 60;

// When the lock file of the archive at archivePath was last changed, in
// seconds; 0 when there is none.
int64_t LockFileSince(const std::string& archivePath);

// Whether a lock file last changed at since (0: none) has stood for over
// StaleLockSeconds at the time now.
bool LockFileStale(int64_t since, int64_t now);

// One listed file: a working file, or a file that exists only in its
// archive. What the window shows of it is computed from these fields.
struct FileRow
{
    FileId id = 0;
    // The folder, relative to the listed one, its names joined by '/'; ""
    // for the listed folder's own files. Bytes, as the file system's.
    std::string folder;
    std::string name;          // the file system's bytes
    FileFacts facts;           // of the working file
    std::string archivePath;   // where the archive was looked for ("" for none)
    FileFacts archiveFacts;    // of the archive
    std::string head;          // head revision, "" when none
    std::string lockHolder;    // holder of the head's lock, else of another revision's
    std::string lockRevision;  // the revision that lock is on, "" for no lock
    uint32_t status = 0;       // STATUS_* flags; NOT_VERSIONED alone when unreadable
    int64_t lockFileSince = 0; // of the archive's lock file (LockFileSince), 0 for none
    bool unreadable = false;   // the archive could not be read ("failure")
    int problem = 0;           // why not: an ARCHIVE_PROBLEM_* code
    int problemErrno = 0;      // and the system's reason, where it has one
    // Of a working file that differs from the revision co checks out
    // without the user's lock: the older revision whose text it holds, ""
    // when it holds none (it was changed without a lock).
    std::string heldRevision;
    // The status of the last reading that succeeded (0 before any), which
    // an unreadable row keeps showing in its colour.
    uint32_t lastReadStatus = 0;

    // The name as text, for the user and for the toolkit's file functions.
    wxString Name() const;
    // The folder as text.
    wxString Folder() const;
};

// The entries of the folder dir (bytes, with its trailing slash) that are
// rows: its working files (any entry but a folder or a hidden name;
// archives beside their files and their tools' lock files are not working
// files) and the names whose
// archive the RCS tools would find there while no entry of that name
// exists, sorted by their bytes. With subfolders given, the folder's own
// folders go there too (not hidden ones, and not links to folders, which
// are never followed), sorted; with lockFiles, the names whose tools' lock
// file the folder or its archive folder holds, sorted. False when the
// folder cannot be read.
bool ListFolder(const std::string& dir, std::vector<std::string>& names,
                std::vector<std::string>* subfolders = nullptr,
                std::vector<std::string>* lockFiles = nullptr);

// Whether the row's lock file was young when the row was read and has
// since stood for over StaleLockSeconds at the time now: the row is to be
// read again to show its archive busy.
bool LockFileAged(const FileRow& row, int64_t now);

// Reads rows of files in one folder at a time, with room for one
// archive's symbolic names.
class RowReader
{
public:
    RowReader();

    // Reads the row's working file, archive and state in dir (bytes, with
    // its trailing slash); the archive's symbolic names are added to tags
    // when given. The facts are those of the moment each file was opened.
    // With lockFiles (ListFolder's), the archive's lock file is looked for
    // only when the listing saw one of the row's name.
    void Read(const std::string& dir, FileRow& row, std::vector<std::string>* tags,
              const std::vector<std::string>* lockFiles = nullptr);

    // What the row was read from, in 64 bits: the facts of its working file
    // and of its archive, where the archive was, and its lock file's time.
    static uint64_t FactsDigest(const FileRow& row);
    // FactsDigest of the file name in dir (bytes, with its trailing slash)
    // as it would be read now: equal to a row's when the working file and
    // the archive the tools would take are the ones the row was read from,
    // unchanged, and its lock file as it was.
    static uint64_t FactsDigestNow(const std::string& dir, const std::string& name);

private:
    std::vector<SymbolEntry> m_symbols;
};

#endif
