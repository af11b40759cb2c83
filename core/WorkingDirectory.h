// The listed directory as rows of files with their states and ids.

#ifndef KESTROW_CORE_WORKINGDIRECTORY_H
#define KESTROW_CORE_WORKINGDIRECTORY_H

#include "FileFacts.h"
#include "archive_header.h"

#include <wx/arrstr.h>
#include <wx/string.h>

#include <cstdint>
#include <functional>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

// A listed file's identity: it stays the file's while the file is listed,
// whatever rows come and go around it or are read again, and is never
// given to another file. 0 is no file.
using FileId = uint64_t;

// One listed file: a working file, or a file that exists only in its
// archive. What the window shows of it is computed from these fields.
struct FileRow
{
    FileId id = 0;
    std::string name;        // the file system's bytes
    FileFacts facts;         // of the working file
    std::string archivePath; // where the archive was looked for ("" for none)
    FileFacts archiveFacts;  // of the archive
    std::string head;        // head revision, "" when none
    std::string lockHolder;  // holder of the head's lock, "" when none
    uint32_t status = 0;     // STATUS_* flags; NOT_VERSIONED alone when unreadable
    bool unreadable = false; // the archive could not be read ("failure")
    // The status of the last reading that succeeded (0 before any), which
    // an unreadable row keeps showing in its colour.
    uint32_t lastReadStatus = 0;

    // The name as text, for the user and for the toolkit's file functions.
    wxString Name() const;
};

// The file that an operation works on: the listed directory, the name and
// the status the user saw.
struct FileTarget
{
    wxString directory; // absolute, without a trailing slash
    wxString name;
    uint32_t status = 0;

    wxString Path() const { return directory + "/" + name; }
};

// What a view of the rows is told as they change: the position of a row
// just removed, just added, or read again.
struct RowChanges
{
    std::function<void(size_t row)> removed;
    std::function<void(size_t row)> added;
    std::function<void(size_t row)> changed;
};

// The listed directory as data: one row per file, sorted by the bytes of
// the names, with the state that the archive reader found for each, and the
// tag names met in its archives. A row is at a position, which shifts as
// rows come and go, and has an id (FileId), which does not: views map ids
// to positions. It never shows anything; the main window's list reads it.
//
// A row is a name that is a working file of the directory (any entry but a
// directory or a hidden name; archives beside their files are not working
// files), or a name whose archive the RCS tools would find there
// (find_archive) while no working file of that name exists.
class WorkingDirectory
{
public:
    WorkingDirectory();

    // Lists dir (absolute, without a trailing slash) from scratch and forgets
    // the tag names known before; a file listed before in the same
    // directory keeps its id. Returns false when the directory cannot be
    // read: the toolkit's log then says so, and there are no rows.
    bool Scan(const wxString& dir);

    const wxString& Directory() const { return m_directory; }
    size_t Count() const { return m_rows.size(); }
    const FileRow& Row(size_t row) const { return m_rows[row]; }
    FileTarget Target(size_t row) const;
    wxString PathOf(size_t row) const;

    // The position of the file with this id, or npos when it is no longer
    // listed.
    size_t PositionOf(FileId id) const;

    // Reads the row's file, archive and state again; returns its status.
    uint32_t RefreshRow(size_t row);

    // Refreshes the rows whose working file or archive changed since they
    // were read (see FileFacts), in row order; returns them.
    std::vector<size_t> RefreshChangedRows();

    // Lists the directory again and brings the rows in line: rows whose
    // file and archive are gone go, and new names get rows; the other rows
    // and the tag names stay as they are. A directory that can no longer be
    // read leaves no rows.
    void Relist(const RowChanges& tell);

    // Reads again the rows of these names whose files changed.
    void RefreshNames(const std::vector<std::string>& names, const RowChanges& tell);

    // The row of the file with that name (bytes, or text), or npos.
    size_t Find(const std::string& name) const;
    size_t Find(const wxString& name) const;
    static constexpr size_t npos = static_cast<size_t>(-1);

    // Whether any row is under revision control.
    bool AnyVersioned() const;

    // Every symbolic name met in the archives read since the last Scan, each
    // once (letter case ignored), in the order first met.
    const wxArrayString& TagNames() const { return m_tagNames; }
    void AddTagName(const wxString& name);
    bool KnowsTag(const wxString& name) const;

private:
    bool ListNames(std::vector<std::string>& names) const;
    void ReadRow(FileRow& row);
    bool FactsUnchanged(const FileRow& row) const;
    void RemoveRow(size_t row, const RowChanges& tell);
    FileRow NewRow(std::string name);

    wxString m_directory;
    std::string m_directoryBytes; // with its trailing slash
    std::vector<FileRow> m_rows;
    wxArrayString m_tagNames;
    std::unordered_set<std::wstring> m_tagKeys; // lower-case forms of m_tagNames
    std::vector<SymbolEntry> m_symbols;         // room for one archive's names
    FileId m_lastId = 0;
    // Where each id is, made again when asked for after rows came or went.
    mutable std::unordered_map<FileId, size_t> m_positions;
    mutable bool m_positionsStale = true;
};

// The archive's symbolic names of a working file, with their revisions; empty
// when the archive cannot be read.
std::vector<SymbolEntry> ReadSymbols(const wxString& workingPath);

#endif
