// Walking a tree of folders for the list, folder by folder.

#ifndef KESTROW_CORE_TREEWALK_H
#define KESTROW_CORE_TREEWALK_H

#include "WorkingDirectory.h"

#include <functional>
#include <string>

// Whether a sub-folder of this name is left out of a tree: archive folders
// (their archives belong to the files beside them) and other
// version-control systems' folders.
bool IsSkippedFolder(const std::string& name);

// What a walk is told and asked as it goes.
struct WalkSteps
{
    std::function<bool()> stopped;                    // end the walk early
    std::function<void(const std::string&)> entering; // before a folder is read (may be empty)
    std::function<void(FolderRows)> hand;             // a folder read
    bool subfolders = true;                           // false: the start folder's own files alone
    bool namesOnly = false; // rows with their names alone: no file or archive is read
    // How many threads read the rows of a folder side by side, when it has
    // enough of them (of WalkTree; a walk read ahead reads each folder on
    // one thread of its own).
    unsigned readers = 1;
};

// Walks the tree below dir (bytes, with its trailing slash) from its
// folder start ("" for dir itself; folders are named relative to dir), in
// the list's order: a folder's own files, then each of its sub-folders in
// name order, depth first. Every folder's rows are read and handed over (a
// large folder in parts, one after the other), a folder that cannot be read
// as one with no rows. Links to folders are
// never followed, so that no file is listed twice and no loop is walked.
// Runs on any thread; it touches nothing but the files.
void WalkTree(const std::string& dir, const std::string& start, const WalkSteps& steps);

// Walks as WalkTree does and hands the folders over in the same order, on
// the calling thread, while readers threads read folders ahead of it, the
// nearest first; they wait while more than about 20,000 rows are read and
// not yet handed over, so that a slow taker holds the walk back instead of
// its memory growing. stopped and entering are called on the reading
// threads too.
void WalkTreeAhead(const std::string& dir, const std::string& start, const WalkSteps& steps,
                   unsigned readers);

#endif
