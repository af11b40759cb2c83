// Checking the paths a command is given.

#include "ListedPaths.h"

#include "CliText.h"
#include "FolderReading.h"
#include "Processors.h"
#include "TreeWalk.h"

#include <wx/intl.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <dirent.h>
#include <sys/stat.h>

namespace {

// "src/a.c" becomes "src/" and "a.c"; "a.c" becomes "./" and "a.c". The folder keeps its slash, so
// dir and name join as they are.
void SplitFile(const std::string& given, ListedPath& path)
{
    const size_t slash = given.rfind('/');
    path.dir = slash == std::string::npos ? "./" : given.substr(0, slash + 1);
    path.name = slash == std::string::npos ? given : given.substr(slash + 1);
}

// Whether the file has an archive the tools would find (it may exist only
// there).
bool HasArchive(const ListedPath& path)
{
    FileRow row;
    row.name = path.name;
    RowReader().Read(path.dir, row, nullptr);
    // An archive that cannot be read counts as one: the path is accepted here, and the trouble
    // comes with its row when it is read.
    return row.unreadable || !(row.status & STATUS_NOT_VERSIONED);
}

} // namespace

std::string TakePaths(int argc, char** argv, int first, std::vector<std::string>& paths)
{
    for (int i = first; i < argc; ++i) {
        if (!*argv[i])
            return Filled(_("an empty path names no file"), {});
        // Added after what paths already holds, such as the places that ParseLogRequest read from
        // a file.
        paths.push_back(argv[i]);
    }
    return std::string();
}

int CheckListedPath(const std::string& given, bool shownBare, ListedPath& path)
{
    path.given = given;
    struct stat st;
    const bool found = stat(given.c_str(), &st) == 0;
    const int error = found ? 0 : errno;
    if (found && S_ISDIR(st.st_mode)) {
        // stat succeeds on a folder that may not be listed, so it is opened once to find that out
        // before any reading starts.
        DIR* folder = opendir(given.c_str());
        if (!folder)
            return errno;
        closedir(folder);
        path.folder = true;
        path.dir = given.back() == '/' ? given : given + "/";
        path.prefix = shownBare ? std::string() : path.dir;
        return 0;
    }
    // A slash at the end asks for a folder, so such a path is not looked up as a file's archive.
    // given must not be empty here.
    if (given.back() == '/')
        return error ? error : ENOTDIR;
    SplitFile(given, path);
    // Only a file that does not exist is looked for in its archive; after another error, such as a
    // refused folder on the way, that error is the answer. SplitFile comes first, as HasArchive
    // reads the folder and name it sets.
    if (!found && (error != ENOENT || !HasArchive(path)))
        return error;
    return 0;
}

std::string Problem(const std::string& given, int error)
{
    return error ? given + ": " + std::strerror(error) : given;
}

unsigned Readers()
{
    return ArchiveReaders();
}

std::string ShownFolder(const ListedPath& path, const std::string& folder)
{
    const std::string shown = path.prefix + folder;
    return shown.empty() ? std::string(".") : shown;
}

int FolderError(const std::string& folder)
{
    DIR* opened = opendir(folder.c_str());
    const int error = opened ? EACCES : errno;
    if (opened)
        closedir(opened);
    return error;
}

namespace {

void WalkFolder(const ListedPath& path, bool recursive, const RowSteps& steps)
{
    WalkSteps walk;
    walk.stopped = [] { return false; };
    walk.subfolders = recursive;
    walk.hand = [&path, &steps](FolderRows folder) {
        // dir is where the files are read, under what they are shown as. For the current folder
        // shown bare, a file a.c in lib has "./lib/" and "lib/", and is shown as "lib/a.c".
        const std::string dir = path.dir + (folder.folder.empty() ? "" : folder.folder + "/");
        const std::string under =
            path.prefix + (folder.folder.empty() ? std::string() : folder.folder + "/");
        // This step and row are called without a check, so a caller must set both; folderDone
        // alone may be empty.
        if (folder.unreadable)
            steps.unreadableFolder(ShownFolder(path, folder.folder),
                                   FolderError(path.dir + folder.folder));
        for (const FileRow& row : folder.rows)
            steps.row(under + row.name, dir, row);
        if (steps.folderDone)
            steps.folderDone();
    };
    WalkTreeAhead(path.dir, std::string(), walk, Readers());
}

} // namespace

void WalkListedPaths(const std::vector<ListedPath>& paths, bool recursive, const RowSteps& steps)
{
    RowReader reader;
    for (const ListedPath& path : paths) {
        if (path.folder) {
            WalkFolder(path, recursive, steps);
            continue;
        }
        FileRow row;
        row.name = path.name;
        reader.Read(path.dir, row, nullptr);
        // A file is shown just as it was given, so "a.c" does not turn into "./a.c".
        steps.row(path.given, path.dir, row);
    }
}
