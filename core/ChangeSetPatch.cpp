// Making a set's patch: both revisions of each file taken out with co,
// then compared.

#include "ChangeSetPatch.h"

#include "RevisionCopies.h"
#include "TemporaryFiles.h"
#include "TextBytes.h"
#include "TextComparison.h"

#include <wx/filefn.h>

#include <fstream>
#include <iterator>

namespace {

std::string ReadBytes(const wxString& path)
{
    std::ifstream file(path.fn_str(), std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

} // namespace

ChangeSetPatch MakeChangeSetPatch(const ToolSettings& settings, const std::string& dir,
                                  const ChangeSet& set)
{
    ChangeSetPatch patch;
    patch.complete = true;
    const wxString folder = NewCopyFolder();
    for (const LoggedRevision& revision : set.files) {
        const std::string path = revision.Path();
        std::string fileDir = dir + revision.folder;
        if (fileDir.size() > 1 && fileDir.back() == '/')
            fileDir.pop_back();
        const FileTarget file{FromBytes(fileDir.c_str()), FromBytes(revision.name.c_str())};
        const wxString newer = TakeOutRevision(settings, file, FromBytes(revision.revision.c_str()),
                                               folder, patch.problems);
        const wxString older =
            revision.from.empty()
                ? wxString()
                : TakeOutRevision(settings, file, FromBytes(revision.from.c_str()), folder,
                                  patch.problems);
        if (!wxFileExists(newer) || (!revision.from.empty() && !wxFileExists(older))) {
            patch.complete = false;
            continue;
        }
        // A file made from nothing is dated as patch takes a file that
        // does not exist yet.
        const std::string olderHeader = revision.from.empty()
                                            ? path + "\t1970-01-01 00:00:00.000000000 +0000"
                                            : PatchHeader(path, std::string(ToBytes(older)));
        patch.text += UnifiedDiff(SplitText(older.empty() ? std::string() : ReadBytes(older)),
                                  SplitText(ReadBytes(newer)), olderHeader,
                                  PatchHeader(path, std::string(ToBytes(newer))));
        // Files of one name in other folders take the same copies' names.
        wxRemoveFile(newer);
        if (!older.empty())
            wxRemoveFile(older);
    }
    RemoveCopyFolder(folder);
    return patch;
}
