// Making a set's patch: both revisions of each file taken out, then
// compared.

#include "ChangeSetPatch.h"

#include "Comparisons.h"
#include "TextBytes.h"
#include "TextComparison.h"

// Builds one patch by reading each file's two revisions through work and appending their diffs in
// the set's order. A pair that cannot be read clears complete, and the other files' diffs still go
// in.
ChangeSetPatch MakeChangeSetPatch(FileWork& work, const std::string& dir, const ChangeSet& set)
{
    ChangeSetPatch patch;
    patch.complete = true;
    for (const LoggedRevision& revision : set.files) {
        std::string fileDir = dir + revision.folder;
        // FileTarget takes the directory without its trailing slash: "/src/" with folder ""
        // becomes "/src", while the root "/" stays as it is.
        if (fileDir.size() > 1 && fileDir.back() == '/')
            fileDir.pop_back();
        FileTarget file;
        file.directory = fileDir;
        file.name = revision.name;
        file.place = work.Place();
        const ComparisonRequest request{file, revision.Path(), FromBytes(revision.from.c_str()),
                                        FromBytes(revision.revision.c_str())};
        ComparedPair pair;
        if (!work.ReadPair(request, pair, patch.problems)) {
            patch.complete = false;
            continue;
        }
        patch.text += UnifiedDiff(SplitText(pair.older.bytes), SplitText(pair.newer.bytes),
                                  pair.older.patchHeader, pair.newer.patchHeader);
    }
    return patch;
}
