// The listed directory as rows of files with their states and ids.

#ifndef KESTROW_CORE_WORKINGDIRECTORY_H
#define KESTROW_CORE_WORKINGDIRECTORY_H

#include "FolderReading.h"
#include "RowStatus.h"
#include "archive_header.h"

#include <wx/arrstr.h>
#include <wx/string.h>

#include <array>
#include <cstdint>
#include <deque>
#include <functional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

// The file that an operation works on: its place, its folder and name as
// the file system has them, and the status and lock the user saw. The
// folder and the name stay bytes on their way to the tools, here or on
// the place's own machine; text is made of them only to be shown.
struct FileTarget
{
    std::string directory; // absolute, without a trailing slash
    std::string name;
    uint32_t status = 0;
    wxString lockHolder = {};   // the lock's holder, "" for none
    wxString lockRevision = {}; // the revision the lock is on
    PlaceId place = ThisMachine;

    std::string Path() const { return directory + "/" + name; }
    // The name and the path as text for a sentence or a label (BytesText),
    // which the window that shows it writes visibly.
    wxString NameText() const;
    wxString PathText() const;
};

// What a view of the rows is told as they change: the position of a row
// just removed, just added, or read again; and, when given, the row about
// to be removed, while it is still there.
struct RowChanges
{
    std::function<void(size_t row)> removed;
    std::function<void(size_t row)> added;
    std::function<void(size_t row)> changed;
    std::function<void(const FileRow& row)> going = {};
};

// One folder of a tree as a walk reads it: its rows (ids not yet given),
// sorted by name, and the symbolic names met in their archives.
struct FolderRows
{
    std::string folder; // relative to the listed folder, "" for its own files
    std::vector<FileRow> rows;
    std::vector<std::string> tagNames;
    bool unreadable = false; // the folder could not be read
};

// The listed directory as data: one row per file, with the state that its
// place read for each, and the tag names met in its archives. The rows
// come as the place lists them (BeginTree, then AddFolder for each folder
// it read: the listed folder's own files, or every folder of the tree
// below it) and as it tells of their changes afterwards (PutRow, DropRow);
// nothing here reads a file. Rows are sorted by folder (folder by folder,
// the listed folder's own files first, each folder's sub-folders after it)
// and then by the bytes of the name. A row is at a position, which shifts
// as rows come and go, and has an id (FileId), which does not: views map
// ids to positions. It never shows anything; the main window's list reads
// it.
class WorkingDirectory
{
public:
    WorkingDirectory();

    // Starts listing the tree below dir of the place (absolute, without a
    // trailing slash; with subfolders false, dir's own files alone) from
    // scratch: no rows yet, no tag names; the folders come with AddFolder.
    // A file listed before in the same directory of the same place keeps
    // its id.
    void BeginTree(const wxString& dir, bool subfolders = true, PlaceId place = ThisMachine);
    // Takes a folder that a walk read in, each row told as it is added. A
    // row of a file already listed (a place that sent a name twice) is
    // left out; the paths of those left out, relative, are returned.
    std::vector<std::string> AddFolder(FolderRows folder, const RowChanges& tell);
    bool IsTree() const { return m_tree; }
    // The folders of the tree that could not be read, relative, in order.
    const std::vector<std::string>& UnreadableFolders() const { return m_unreadable; }

    const wxString& Directory() const { return m_directory; }
    // The place whose files are listed; every row's id tells it too.
    PlaceId Place() const { return m_place; }
    size_t Count() const { return m_rows.size(); }
    const FileRow& Row(size_t row) const { return m_rows[row]; }
    // The row's file as an operation names it, of the listing's place.
    FileTarget Target(size_t row) const;

    // The position of the file with this id, or npos when it is no longer
    // listed.
    size_t PositionOf(FileId id) const;

    // Takes a row read elsewhere (its folder and name set, its id not):
    // it replaces the row of that file, which keeps its id, or comes as a
    // new one.
    void PutRow(FileRow row, const RowChanges& tell);
    // Removes the row of the file with that folder and name, if listed.
    void DropRow(const std::string& folder, const std::string& name, const RowChanges& tell);

    // The row of the file with that path relative to the listed folder
    // (bytes, or text), or npos.
    size_t Find(const std::string& file) const;
    size_t Find(const wxString& file) const;
    static constexpr size_t npos = static_cast<size_t>(-1);

    // Whether any row is under revision control.
    bool AnyVersioned() const;

    // How many rows each Show choice keeps, by the choice's number; kept as
    // rows come, go and are read again, so that asking costs nothing.
    const std::array<size_t, FileFilterCount>& ShowCounts() const { return m_showCounts; }

    // Every symbolic name met in the archives listed since BeginTree, each
    // once (letter case ignored), in the order first met.
    const wxArrayString& TagNames() const { return m_tagNames; }
    void AddTagName(const wxString& name);
    bool KnowsTag(const wxString& name) const;

private:
    std::string FolderBytes(const std::string& folder) const;
    void RemoveRow(size_t row, const RowChanges& tell);
    void InsertRow(size_t row, FileRow added, const RowChanges& tell);
    size_t LowerBound(const std::string& folder, const std::string& name) const;
    FileId IdFor(const std::string& folder, const std::string& name);
    void Forget(const wxString& dir, PlaceId place);
    FileId NewId() { return FileIdIn(m_place, ++m_lastSerial); }
    void AddTags(const std::vector<std::string>& tags);
    void CountRow(const FileRow& row, int sign);

    wxString m_directory;
    std::string m_directoryBytes; // with its trailing slash
    PlaceId m_place = ThisMachine;
    bool m_tree = false;
    // A deque: a tree's rows come at the end, and a row added never moves
    // the others, however many there are.
    std::deque<FileRow> m_rows;
    std::array<size_t, FileFilterCount> m_showCounts{};
    std::vector<std::string> m_unreadable;
    wxArrayString m_tagNames;
    std::unordered_set<std::wstring> m_tagKeys; // lower-case forms of m_tagNames
    uint64_t m_lastSerial = 0; // of the ids given
    // The ids of the files listed before a listing from scratch, by path.
    std::unordered_map<std::string, FileId> m_known;
    // Where each id is, made again when asked for after rows came or went.
    mutable std::unordered_map<FileId, size_t> m_positions;
    mutable bool m_positionsStale = true;
};

// Whether folder a comes before folder b in the list: name by name, so
// that a folder's sub-folders follow it before the next folder.
bool FolderBefore(std::string_view a, std::string_view b);

// The archive's symbolic names of a working file (its path's bytes), with
// their revisions; empty when the archive cannot be read.
std::vector<SymbolEntry> ReadSymbols(const std::string& workingPath);

#endif
