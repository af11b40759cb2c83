// The walk of a tree of folders, reading each folder's rows.

#include "TreeWalk.h"

#include "archive_found.h"

#include <algorithm>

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
    while (!pending.empty() && !stopped()) {
        FolderRows folder;
        folder.folder = std::move(pending.back());
        pending.pop_back();
        const std::string bytes = folder.folder.empty() ? dir : dir + folder.folder + "/";
        if (steps.entering)
            steps.entering(folder.folder);
        folder.unreadable = !ListFolder(bytes, names, &subfolders);
        folder.rows.resize(names.size());
        for (size_t i = 0; i < names.size() && !stopped(); ++i) {
            folder.rows[i].name = std::move(names[i]);
            reader.Read(bytes, folder.rows[i], &folder.tagNames);
        }
        for (auto sub = subfolders.rbegin(); sub != subfolders.rend(); ++sub)
            if (!IsSkippedFolder(*sub))
                pending.push_back(folder.folder.empty() ? *sub : folder.folder + "/" + *sub);
        if (!stopped())
            steps.hand(std::move(folder));
    }
}
