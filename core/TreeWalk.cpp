// The walk of a tree of folders, reading each folder's rows.

#include "TreeWalk.h"

#include "archive_found.h"

#include <algorithm>

namespace {

const size_t RowsPerPart = 2000;

} // namespace

bool IsSkippedFolder(const std::string& name)
{
    for (const char* skipped : {ARCHIVE_FOLDER, "CVS", ".git", ".hg", ".svn", ".bzr", "_darcs"})
        if (name == skipped)
            return true;
    return false;
}

void WalkTree(const std::string& dir, const std::string& start, const WalkSteps& steps)
{
    const std::function<bool()>& stopped = steps.stopped;
    RowReader reader;
    // Folders still to walk, the next one last.
    std::vector<std::string> pending = {start};
    std::vector<std::string> names;
    std::vector<std::string> subfolders;
    std::vector<std::string> lockFiles;
    while (!pending.empty() && !stopped()) {
        FolderRows folder;
        folder.folder = std::move(pending.back());
        pending.pop_back();
        const std::string bytes = folder.folder.empty() ? dir : dir + folder.folder + "/";
        if (steps.entering)
            steps.entering(folder.folder);
        folder.unreadable = !ListFolder(bytes, names, &subfolders, &lockFiles);
        // A large folder goes in parts, so that its first rows show soon.
        folder.rows.reserve(std::min(names.size(), RowsPerPart));
        for (size_t i = 0; i < names.size() && !stopped(); ++i) {
            folder.rows.emplace_back();
            folder.rows.back().name = std::move(names[i]);
            reader.Read(bytes, folder.rows.back(), &folder.tagNames, &lockFiles);
            if (folder.rows.size() == RowsPerPart && i + 1 < names.size()) {
                FolderRows part;
                part.folder = folder.folder;
                std::swap(part.rows, folder.rows);
                std::swap(part.tagNames, folder.tagNames);
                steps.hand(std::move(part));
            }
        }
        for (auto sub = subfolders.rbegin(); steps.subfolders && sub != subfolders.rend(); ++sub)
            if (!IsSkippedFolder(*sub))
                pending.push_back(folder.folder.empty() ? *sub : folder.folder + "/" + *sub);
        if (!stopped())
            steps.hand(std::move(folder));
    }
}
