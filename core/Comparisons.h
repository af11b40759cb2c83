// Comparisons of a working file or of revisions.

#ifndef KESTROW_CORE_COMPARISONS_H
#define KESTROW_CORE_COMPARISONS_H

#include "RcsTools.h"
#include "WorkingDirectory.h"
#include "WorkingFileSave.h"

#include <wx/string.h>

#include <string>

// Comparing a working file with its head revision, or two revisions, in
// the comparison program or in Kestrow's own window. The revisions are
// taken out into a folder of copies of the comparison's own: a program
// keeps its copies until it ends, the built-in window reads them and then
// removes them (TakeComparedFiles).

// What a comparison did. With no comparison program set, nothing starts:
// the two files are left for Kestrow's own comparison window.
struct Comparison
{
    ToolProblems problems;
    bool started = false;        // the comparison program runs
    bool programMissing = false; // it was to start, and could not
    bool builtIn = false;        // the files are ready for the built-in window
    std::string olderFile;       // bytes, as newerFile
    std::string newerFile;
    wxString copyFolder;        // where the copies are, while they are needed
    bool binaryArchive = false; // the archive stores the file as binary
};

// Whether the settings name no comparison program, so that Kestrow
// compares in its own window.
bool UsesBuiltInComparison(const ToolSettings& settings);

// Checks the head revision out into a copy of the file's own name (dated
// like the revision) and starts the comparison program on the copy and
// the working file. A refused check-out still starts the comparison
// program, but opens no built-in window; a co that cannot be started
// starts nothing.
Comparison CompareWithHead(const ToolSettings& settings, const FileTarget& file);

// Compares two revisions of the file: each is taken out into a read-only
// copy of its versioned name, dated like the revision. Nothing starts when
// either could not be taken out.
Comparison CompareRevisions(const ToolSettings& settings, const FileTarget& file,
                            const wxString& older, const wxString& newer);

// One file of a comparison as the built-in window takes it: its bytes, its
// header in a patch (PatchHeader: the name and the file's date), and, for
// a working file, what was seen of it as it was read, which a save of it
// through its place is checked against.
struct ComparedFile
{
    std::string bytes;
    std::string patchHeader;
    SeenWorkingFile seen;
};

// Reads the two files of a comparison for the built-in window, the file
// named name (bytes) in their patch headers, and removes the copies. False
// when either cannot be read.
bool TakeComparedFiles(const Comparison& comparison, const std::string& name, ComparedFile& older,
                       ComparedFile& newer);

// One file of a comparison of several: the file, the name its patch
// headers give it (its path from the listed folder; bytes), and the two
// revisions. No newer revision is the working file, compared with the
// head revision (which older then only names); otherwise no older one is
// nothing at all, as before a file's first revision.
struct ComparisonRequest
{
    FileTarget file;
    std::string patchName;
    wxString older;
    wxString newer;
};

// The two texts of one file of such a comparison.
struct ComparedPair
{
    ComparedFile older;
    ComparedFile newer;
    bool binaryArchive = false; // the archive stores the file as binary
};

// Takes the request's revisions out and reads them into pair, whatever
// comparison program the settings name; the copies go once read. A
// working file is read as ReadWorkingFile reads it. What
// the tools refused goes to problems. False when either text could not be
// had. Runs no window's code, so it may run on a worker thread.
bool ReadComparedPair(const ToolSettings& settings, const ComparisonRequest& request,
                      ComparedPair& pair, ToolProblems& problems);

#endif
