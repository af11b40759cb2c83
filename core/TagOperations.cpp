// Adding a tag to every versioned file, and exporting a tagged state.

#include "TagOperations.h"

#include "FileFacts.h"
#include "RevisionCopies.h"
#include "ToolBatches.h"
#include "RcsNames.h"
#include "TextBytes.h"

#include <wx/filefn.h>
#include <wx/filename.h>
#include <wx/log.h>

bool AnyLocallyChanged(const WorkingDirectory& files)
{
    for (size_t row = 0; row < files.Count(); ++row)
        if (files.Row(row).status & STATUS_LOCALLY_CHANGED)
            return true;
    return false;
}

bool TagHeads(const ToolSettings& settings, const std::vector<TagFile>& files, const wxString& tag,
              ToolProblems& problems)
{
    std::vector<RevisionFile> tagged;
    for (const TagFile& file : files) {
        const wxString path = file.file.Path();
        tagged.push_back({file.head, wxArrayString(1, &path)});
    }
    const auto naming = [&tag](const wxString& revision) { return "-n" + tag + ":" + revision; };
    const bool ran =
        RunBatches(settings, "rcs", BatchRuns(wxArrayString(1, "-q"), naming, tagged), problems);
    // When a run was refused or left out, the archives say which took it.
    bool took = ran && !problems.Any() && !tagged.empty();
    for (size_t i = 0; i < tagged.size() && !(ran && !problems.Any()) && !took; ++i)
        took = !TaggedRevision(tagged[i].arguments[0], tag).empty();
    return took;
}

namespace {

// Where the row's file goes in an export into dir: its folder below dir as
// below the listed directory.
wxString ExportPathOf(const WorkingDirectory& files, size_t row, const wxString& dir)
{
    const FileRow& file = files.Row(row);
    return dir + (file.folder.empty() ? wxString() : "/" + file.Folder()) + "/" + file.Name();
}

} // namespace

bool ExportWouldOverwrite(const WorkingDirectory& files, const wxString& dir)
{
    for (size_t row = 0; row < files.Count(); ++row)
        if (!(files.Row(row).status & STATUS_NOT_VERSIONED) &&
            IsRegularFile(ToBytes(ExportPathOf(files, row, dir))))
            return true;
    return false;
}

std::vector<TagFile> TagFilesOf(const WorkingDirectory& files, const wxString& exportDir)
{
    std::vector<TagFile> tagged;
    for (size_t row = 0; row < files.Count(); ++row)
        if (!(files.Row(row).status & STATUS_NOT_VERSIONED))
            tagged.push_back({files.Target(row), FromBytes(files.Row(row).head.c_str()),
                              ExportPathOf(files, row, exportDir)});
    return tagged;
}

void ExportTagged(const ToolSettings& settings, const std::vector<TagFile>& files,
                  const wxString& tag, ToolProblems& problems)
{
    std::vector<RevisionFile> exported;
    for (const TagFile& file : files) {
        const wxString revision = TaggedRevision(file.file.Path(), tag);
        if (revision.empty())
            continue;
        // A folder that cannot be made leaves co to say so for its files.
        wxLogNull quiet;
        wxFileName::Mkdir(wxPathOnly(file.exportPath), wxS_DIR_DEFAULT, wxPATH_MKDIR_FULL);
        const wxString pair[] = {ArchivePath(file.file.name, file.file.directory), file.exportPath};
        exported.push_back({revision, wxArrayString(2, pair)});
    }
    const wxString options[] = {"-q", "-M", "-f"};
    const auto revisionOption = [](const wxString& revision) { return "-r" + revision; };
    RunBatches(settings, "co", BatchRuns(wxArrayString(3, options), revisionOption, exported),
               problems, [&exported](const BatchRun& run, const ToolRun&) {
                   for (size_t file : run.files)
                       AddWritePermission(exported[file].arguments[1]);
               });
}

wxString TaggedRevision(const wxString& workingPath, const wxString& tag)
{
    for (const SymbolEntry& symbol : ReadSymbols(workingPath))
        if (FromBytes(symbol.name).IsSameAs(tag, false))
            return FromBytes(symbol.revision);
    return wxString();
}
