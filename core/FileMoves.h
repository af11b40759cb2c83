// Renaming or moving working files together with their archives.

#ifndef KESTROW_CORE_FILEMOVES_H
#define KESTROW_CORE_FILEMOVES_H

#include "RcsTools.h"
#include "WorkingDirectory.h"

#include <wx/string.h>

#include <vector>

// The absolute path that a path typed for a place names: itself when it
// begins with '/', else taken from the folder from (absolute); its "."
// and ".." read as they stand, its empty parts left out, and no trailing
// slash ("/" when nothing is left).
wxString PathTypedFrom(const wxString& from, const wxString& typed);

// Moves each working file and its archive (whichever of the two there is)
// to its destination: the folder (absolute, a folder of the same place)
// and the name of the same position in destinations. The archive goes
// with the file: within the folder, it stays where it is (its RCS folder,
// or beside the file); into another folder, it goes into that folder's
// RCS folder when it has one or the settings ask for one (it is made
// then), else beside the file. Both are renamed from their folders held
// open, neither followed where it is a link, so that the archive keeps its
// mode, owner, group and locks, and the file its own. A file is refused,
// with the reason, and left where it is when a file or an archive of the
// new name is there already, when its working file has changes nobody
// checked in and the user holds no lock on it, when an RCS tool holds its
// archive, when its archive would move through a folder of archives that
// is a link, when the destination is a folder of archives (RCS) or on
// another file system; a file that moved but whose archive could not is
// put back.
ToolProblems MoveFiles(const ToolSettings& settings, const std::vector<FileTarget>& files,
                       const std::vector<FileTarget>& destinations);

#endif
