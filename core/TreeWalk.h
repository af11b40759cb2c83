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

// Walks the tree below dir (bytes, with its trailing slash) in the list's
// order: a folder's own files, then each of its sub-folders in name order,
// depth first. Every folder's rows are read and handed over, a folder that
// cannot be read as one with no rows. Links to folders are never followed,
// so that no file is listed twice and no loop is walked. Ends early when
// stopped() says so. Runs on any thread; it touches nothing but the files.
void WalkTree(const std::string& dir, const std::function<bool()>& stopped,
              const std::function<void(FolderRows)>& hand);

#endif
