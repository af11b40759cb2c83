// A symbolic tag over every versioned file of the listed directory.

#ifndef KESTROW_CORE_TAGOPERATIONS_H
#define KESTROW_CORE_TAGOPERATIONS_H

#include "RcsTools.h"
#include "WorkingDirectory.h"

// A symbolic tag over every versioned file listed (a folder's own, or a
// whole tree): adding one to the head revisions, and writing the tagged
// state into a directory.
// The tools get many files per run (ToolBatches). Nothing here asks or tells
// the user anything.

// Whether a listed file has changes that are not checked in: a tag would
// then mark a state that was never stored.
bool AnyLocallyChanged(const WorkingDirectory& files);

// A versioned file of a tag command: its head revision, and where an
// export puts it: below the folder exportDir, at exportName (its folder
// below the listed one and its name, bytes).
struct TagFile
{
    FileTarget file;
    wxString head;
    wxString exportDir;
    std::string exportName;

    // Where the export puts it, for the user to read.
    wxString ExportPath() const;
};

// The versioned rows of files as the files of a tag command, an export
// going into exportDir.
std::vector<TagFile> TagFilesOf(const WorkingDirectory& files, const wxString& exportDir);

// Binds tag to the head revision of each file. True when at least one
// archive took the name.
bool TagHeads(const ToolSettings& settings, const std::vector<TagFile>& files, const wxString& tag,
              ToolProblems& problems);

// Writes each file whose archive binds tag (letter case ignored) as the
// tag left it to its place in the export (its folders made as needed),
// writable as the umask allows, dated like the revision. co writes the
// files in the temporary folder, from where they are put below the export
// folder as WritingFolder puts files: a link there is replaced, never
// followed.
void ExportTagged(const ToolSettings& settings, const std::vector<TagFile>& files,
                  const wxString& tag, ToolProblems& problems);

// Whether an export into dir would replace a file there (an entry of a
// file's name that is not a folder, with no link on the way to it): what
// it replaces is in dir.
bool ExportWouldOverwrite(const WorkingDirectory& files, const wxString& dir);

// The revision that the archive of the working file binds tag to (letter
// case ignored); empty when there is none.
wxString TaggedRevision(const wxString& workingPath, const wxString& tag);

#endif
