// The paths a command is given: each checked before anything is read, and
// the names its files are shown under.

#ifndef KESTROW_CLI_LISTEDPATHS_H
#define KESTROW_CLI_LISTEDPATHS_H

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

// Checks the paths given (none: the current folder, whose files are then
// shown by their bare names). Returns "" and fills paths when each is a
// folder that can be read, a file, or a file that exists only in its
// archive; else the first one's problem, in a line.
std::string CheckPaths(const std::vector<std::string>& given, std::vector<ListedPath>& paths);

// The path with the system's reason, in a line: "PATH: reason".
std::string Problem(const std::string& given, int error);

// The threads that read folders ahead of the writing: one for each
// processor this process may use, at most four, as the work is reading
// files from the system's caches.
unsigned Readers();

// A folder of a listed path as its files' paths show it ("." for the
// current folder).
std::string ShownFolder(const ListedPath& path, const std::string& folder);

#endif
