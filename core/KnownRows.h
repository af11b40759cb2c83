// What a live listing keeps of the rows it has told of: enough of each to
// tell whether its files changed since, and to read it again.

#ifndef KESTROW_CORE_KNOWNROWS_H
#define KESTROW_CORE_KNOWNROWS_H

#include "FolderReading.h"
#include "WorkingDirectory.h"

#include <functional>
#include <map>
#include <string>
#include <vector>

// What a look at the files found: the rows read again or come (their
// folder and name set, ids not given), the rows that went (their folder
// and name alone), and the symbolic names met in the archives read.
struct FoundRows
{
    std::vector<FileRow> changed;
    std::vector<FileRow> gone;
    std::vector<std::string> tags;

    bool Empty() const { return changed.empty() && gone.empty() && tags.empty(); }
};

// How a tree's folders are watched as a relist finds them come or go.
struct FolderWatch
{
    std::function<void(const std::string& folder)> watch;  // before the folder is read
    std::function<void(const std::string& folder)> forget; // went, with those below it
};

// The rows of one folder, or of the tree below it, as they were read: per
// folder, each row's name, a digest of the facts it was read from
// (RowReader::FactsDigest) and the status its last good reading had; the
// rows whose tool's lock file was young when read. Sixteen bytes a row
// beside its name, whatever the row holds, so that a listing of many
// files can be kept up to date beside the window's own rows. Looks at the
// files only when asked, on the caller's thread; one caller at a time.
class KnownRows
{
public:
    // Starts over for dir (bytes, with its trailing slash), and with tree
    // for the folders below it too: nothing is known.
    void Begin(const std::string& dir, bool tree);

    // Knows the rows of a folder that a walk read, or of a part of one (a
    // large folder comes in parts, each in name order after the last).
    void Add(const FolderRows& folder);

    // The folders known, relative ("" for the listed one), parents before
    // the folders below them.
    std::vector<std::string> Folders() const;
    size_t Count() const;
    // Whether the row of the file (a path relative to the listed folder)
    // is known.
    bool Knows(const std::string& file);

    // Lists one folder again (relative): the rows whose file and archive
    // went go, new names are read and come. In a tree, a sub-folder that
    // came is watched and read with every folder below it, and one that
    // went goes with its rows and is forgotten. A folder that can no longer
    // be read leaves no rows.
    void Relist(const std::string& folder, FoundRows& found, const FolderWatch& watch = {});
    // Reads again the rows of one folder whose files changed.
    void RefreshFolder(const std::string& folder, FoundRows& found);
    // Reads again the rows of these files (paths relative to the listed
    // folder: "name", "sub/dir/name") whose files changed, or with always
    // every one of them that is known; the others are left alone.
    void Refresh(const std::vector<std::string>& files, FoundRows& found, bool always = false);
    // Reads again the rows whose lock file was young when they were read
    // and has since stood for over StaleLockSeconds at the time now.
    void RefreshAged(int64_t now, FoundRows& found);
    // Whether a row was read with a young lock file: the only rows that
    // can turn busy as time passes.
    bool AnyYoungLockFile() const { return !m_youngLockFiles.empty(); }

private:
    struct Known
    {
        uint32_t name = 0; // where it starts in its folder's names
        uint32_t lastReadStatus = 0;
        uint64_t facts = 0;
    };
    // One folder's rows in name order, their names end to end, each ended
    // by a NUL (which no name holds).
    struct Rows
    {
        std::string names;
        std::vector<Known> rows;

        const char* Name(const Known& row) const { return names.data() + row.name; }
        // Makes room for count more rows whose names take nameBytes.
        void Reserve(size_t count, size_t nameBytes);
        void Add(const std::string& name, uint32_t lastReadStatus, uint64_t facts);
        // The row of that name, or nullptr.
        Known* Find(const std::string& name);
    };

    std::string FolderBytes(const std::string& folder) const;
    // Adds the row read to rows, its lock file noted.
    void Remember(const std::string& folder, const FileRow& row, Rows& rows);
    void NoteLockFile(const std::string& folder, const FileRow& row);
    // Reads the row of name in folder, knowing how it read last.
    FileRow Read(const std::string& folder, const char* name, uint32_t lastReadStatus,
                 FoundRows& found, const std::vector<std::string>* lockFiles = nullptr);
    void RelistSubfolders(const std::string& folder, const std::vector<std::string>& subfolders,
                          FoundRows& found, const FolderWatch& watch);
    void RemoveSubtree(const std::string& folder, FoundRows& found);

    std::string m_dir;
    bool m_tree = false;
    std::map<std::string, Rows> m_folders; // each folder's rows by name
    // Of the rows read while a tool's lock file stood beside their archive,
    // not yet stale: when the lock file was last changed, by path.
    std::map<std::string, int64_t> m_youngLockFiles;
    RowReader m_reader;
};

#endif
