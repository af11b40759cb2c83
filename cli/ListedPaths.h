// The paths a command is given: each checked before anything is read, and
// the names its files are shown under.

#ifndef KESTROW_CLI_LISTEDPATHS_H
#define KESTROW_CLI_LISTEDPATHS_H

#include "FolderReading.h"

#include <functional>
#include <string>
#include <vector>

// One path of a request, checked: a folder to read, or a file.
struct ListedPath
{
    std::string given;
    bool folder = false;
    std::string dir;    // the folder to read, or the file's, with its trailing slash
    std::string name;   // the file's name in dir
    std::string prefix; // what a listed folder's files are shown under
};

// Takes the words from argv[first] on as paths, in paths; "" when they
// are, else why not (an empty word names no file).
std::string TakePaths(int argc, char** argv, int first, std::vector<std::string>& paths);

// Checks one path given, before anything is read: 0 when it is a folder
// that can be read, a file, or a file that exists only in its archive
// (path then says which, and where), else the system's reason (errno's
// number). shownBare: a folder's files are shown by their bare names, as
// those of the current folder are when no path is given.
int CheckListedPath(const std::string& given, bool shownBare, ListedPath& path);

// The path with the system's reason, in a line: "PATH: reason"; the path
// alone for no reason (0).
std::string Problem(const std::string& given, int error);

// The threads that read folders ahead of the writing: one for each
// processor this process may use, at most four, as the work is reading
// files from the system's caches.
unsigned Readers();

// Why a folder of a tree here could not be read (errno's number): a
// folder that opens now was refused while it was read.
int FolderError(const std::string& folder);

// A folder of a listed path as its files' paths show it ("." for the
// current folder).
std::string ShownFolder(const ListedPath& path, const std::string& folder);

// What a walk of the listed paths tells as it reads their rows.
struct RowSteps
{
    // A row read, with the path it is shown under and its folder (bytes,
    // with the trailing slash).
    std::function<void(const std::string& shown, const std::string& dir, const FileRow& row)> row;
    // After each folder's rows, or a part of a large folder's (may be empty).
    std::function<void()> folderDone;
    // A folder of a tree that could not be read, as its files' paths show
    // it, with the system's reason.
    std::function<void(const std::string& shown, int error)> unreadableFolder;
    // A row of another machine left out, as it would lead out of the
    // folder read, in a sentence that names the place (may be empty).
    std::function<void(const std::string& sentence)> refused = {};
};

// Reads the rows of the checked paths in their order: a file's own row,
// a folder's files (with recursive, the folders below too, depth first),
// each handed over as it is read while threads read the next folders
// ahead; nothing of the tree is held.
void WalkListedPaths(const std::vector<ListedPath>& paths, bool recursive, const RowSteps& steps);

#endif
