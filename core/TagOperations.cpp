// Adding a tag to every versioned file, and exporting a tagged state.

#include "TagOperations.h"

#include "FileFacts.h"
#include "RcsNames.h"
#include "RevisionCopies.h"
#include "TemporaryFiles.h"
#include "TextBytes.h"
#include "ToolBatches.h"
#include "WritingFolder.h"

// Tags the head revisions of the listed files with rcs, and writes a tagged state out with co.
// TagFilesOf turns the versioned rows into TagFile records, which TagHeads and ExportTagged both
// take; each pairs a revision with its file arguments and hands the pairs to RunBatches.
// TaggedRevision reads a tag back from one archive: TagHeads uses it to confirm a troubled run,
// ExportTagged to choose what to check out. Failures collect in the caller's ToolProblems.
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
    // With tag "v1" and head "1.4" this gives "-nv1:1.4".
    const auto naming = [&tag](const wxString& revision) { return "-n" + tag + ":" + revision; };
    const bool ran =
        RunBatches(settings, "rcs", BatchRuns(wxArrayString(1, "-q"), naming, tagged), problems);
    // When a run was refused or left out, the archives say which took it.
    bool took = ran && !problems.Any() && !tagged.empty();
    // Skipped when the run left no problems. Otherwise the archives are read one by one, only
    // until the first that has the tag, since one is enough for true.
    for (size_t i = 0; i < tagged.size() && !(ran && !problems.Any()) && !took; ++i)
        took = !TaggedRevision(tagged[i].arguments[0], tag).empty();
    return took;
}

namespace {

// Where the row's file goes in an export: its folder below the export as
// below the listed directory.
std::string ExportNameOf(const FileRow& file)
{
    // Folder "src" and name "a.c" give "src/a.c"; a file of the listed directory itself stays
    // "a.c", without a leading slash.
    return file.folder.empty() ? file.name : file.folder + "/" + file.name;
}

} // namespace

wxString TagFile::ExportPath() const
{
    return exportDir + "/" + FromBytes(exportName.c_str());
}

// Looks at every versioned row without asking for a tag, so a file that ExportTagged would pass
// over counts as well.
bool ExportWouldOverwrite(const WorkingDirectory& files, const wxString& dir)
{
    const WritingFolder into(dir);
    for (size_t row = 0; row < files.Count(); ++row)
        if (!(files.Row(row).status & STATUS_NOT_VERSIONED) &&
            into.Holds(ExportNameOf(files.Row(row))))
            return true;
    return false;
}

std::vector<TagFile> TagFilesOf(const WorkingDirectory& files, const wxString& exportDir)
{
    std::vector<TagFile> tagged;
    for (size_t row = 0; row < files.Count(); ++row)
        if (!(files.Row(row).status & STATUS_NOT_VERSIONED))
            tagged.push_back({files.Target(row), FromBytes(files.Row(row).head.c_str()), exportDir,
                              ExportNameOf(files.Row(row))});
    return tagged;
}

// co writes each file under its own name, in its folder as below the
// export, in a scratch folder of the program's own; each written file is
// then put below the export folder.
void ExportTagged(const ToolSettings& settings, const std::vector<TagFile>& files,
                  const wxString& tag, ToolProblems& problems)
{
    if (files.empty())
        return;
    // The first file's folder serves for all, so the files of one call must share their exportDir,
    // as those from TagFilesOf do. It is opened before any scratch folder exists, so this early
    // return has nothing to clean up.
    const WritingFolder into(files.front().exportDir);
    if (into.OpenError()) {
        problems.Refuse(into.Path() + ": " + SystemWords(into.OpenError()));
        return;
    }
    const wxString scratchDir = NewCopyFolder();
    const WritingFolder scratch(scratchDir);
    std::vector<RevisionFile> exported;
    std::vector<const TagFile*> exporting;
    for (const TagFile& file : files) {
        const wxString revision = TaggedRevision(file.file.Path(), tag);
        if (revision.empty())
            continue;
        const size_t slash = file.exportName.rfind('/');
        // For "src/a.c" the slash is at 3 and "src" is made in the scratch folder, so that co
        // finds the folder it writes into. Zero means no error.
        const int unmade =
            slash == std::string::npos ? 0 : scratch.MakeFolder(file.exportName.substr(0, slash));
        if (unmade) {
            problems.Refuse(file.ExportPath() + ": " + SystemWords(unmade));
            continue;
        }
        const wxString pair[] = {ArchivePath(file.file.name, file.file.directory),
                                 scratchDir + "/" + FromBytes(file.exportName.c_str())};
        exported.push_back({revision, wxArrayString(2, pair)});
        // Grows in step with exported, as the callback below uses one index for both.
        exporting.push_back(&file);
    }
    const wxString options[] = {"-q", "-M", "-f"};
    const auto revisionOption = [](const wxString& revision) { return "-r" + revision; };
    RunBatches(settings, "co", BatchRuns(wxArrayString(3, options), revisionOption, exported),
               problems, [&](const BatchRun& run, const ToolRun&) {
                   for (size_t file : run.files) {
                       const wxString& written = exported[file].arguments[1];
                       // Passes over a file co did not write. co leaves a file checked out without
                       // a lock read-only, hence the added permission.
                       if (!IsRegularFile(ToBytes(written)) || !AddWritePermission(written))
                           continue;
                       if (const int error = into.MoveIn(written, exporting[file]->exportName))
                           problems.Refuse(exporting[file]->ExportPath() + ": " +
                                           SystemWords(error));
                   }
               });
    // Has to stay after the batches, whose callback moves files out of this folder.
    RemoveCopyFolder(scratchDir);
}

wxString TaggedRevision(const wxString& workingPath, const wxString& tag)
{
    // The first match in the order of ReadSymbols wins, should two symbols differ only in letter
    // case.
    for (const SymbolEntry& symbol : ReadSymbols(workingPath))
        if (FromBytes(symbol.name).IsSameAs(tag, false))
            return FromBytes(symbol.revision);
    return wxString();
}
