// Comparisons of a working file or of revisions, in the comparison program
// or prepared for the built-in window.

#include "Comparisons.h"

#include "FileFacts.h"
#include "RevisionCopies.h"
#include "TemporaryFiles.h"
#include "TextBytes.h"
#include "TextComparison.h"
#include "archive_header.h"

#include <fstream>
#include <sstream>

bool UsesBuiltInComparison(const ToolSettings& settings)
{
    return SplitCommandWords(settings.diffCommand).empty();
}

namespace {

// Hands the two files to the comparison program, which keeps the copies
// until it ends, or keeps them for the built-in window when no program is
// set.
void Compare(const ToolSettings& settings, const FileTarget& file, const wxString& olderFile,
             const wxString& newerFile, Comparison& comparison)
{
    if (UsesBuiltInComparison(settings)) {
        ArchiveHeader header;
        comparison.builtIn = true;
        comparison.olderFile = olderFile;
        comparison.newerFile = newerFile;
        comparison.binaryArchive =
            ReadArchiveHeader(ToBytes(file.Path()), nullptr, 0, &header) == ARCHIVE_OK &&
            (header.status & STATUS_BINARY);
        return;
    }
    const wxString folder = comparison.copyFolder;
    comparison.started =
        StartComparison(settings, olderFile, newerFile, [folder] { RemoveCopyFolder(folder); });
    comparison.programMissing = !comparison.started;
}

// A comparison that shows nothing needs no copies.
Comparison Finished(Comparison comparison)
{
    if (!comparison.started && !comparison.builtIn)
        RemoveCopyFolder(comparison.copyFolder);
    return comparison;
}

} // namespace

Comparison CompareWithHead(const ToolSettings& settings, const FileTarget& file)
{
    Comparison comparison;
    comparison.copyFolder = NewCopyFolder();
    const wxString copy = comparison.copyFolder + "/" + file.name;
    const bool checkedOut =
        CheckOutRevisionTo(settings, file, wxString(), copy, true, comparison.problems);
    // The built-in window shows what it is given as the head revision.
    const bool shown = checkedOut || !UsesBuiltInComparison(settings);
    if (!comparison.problems.ToolMissing() && shown)
        Compare(settings, file, copy, file.Path(), comparison);
    return Finished(comparison);
}

Comparison CompareRevisions(const ToolSettings& settings, const FileTarget& file,
                            const wxString& older, const wxString& newer)
{
    Comparison comparison;
    comparison.copyFolder = NewCopyFolder();
    const wxString folder = comparison.copyFolder;
    const wxString newerCopy = TakeOutRevision(settings, file, newer, folder, comparison.problems);
    const wxString olderCopy = TakeOutRevision(settings, file, older, folder, comparison.problems);
    if (!comparison.problems.ToolMissing() && IsRegularFile(ToBytes(newerCopy)) &&
        IsRegularFile(ToBytes(olderCopy)))
        Compare(settings, file, olderCopy, newerCopy, comparison);
    return Finished(comparison);
}

namespace {

bool ReadFile(const wxString& path, const std::string& name, ComparedFile& file)
{
    const std::string bytes(ToBytes(path));
    std::ifstream in(bytes, std::ios::binary);
    std::ostringstream content;
    content << in.rdbuf();
    file.bytes = content.str();
    file.patchHeader = PatchHeader(name, bytes);
    return static_cast<bool>(in);
}

} // namespace

bool TakeComparedFiles(const Comparison& comparison, const std::string& name, ComparedFile& older,
                       ComparedFile& newer)
{
    const bool read =
        ReadFile(comparison.olderFile, name, older) && ReadFile(comparison.newerFile, name, newer);
    RemoveCopyFolder(comparison.copyFolder);
    return read;
}

namespace {

// The head's copy and the working file itself, with what was seen of it.
bool TakeWithWorkingFile(const Comparison& comparison, const std::string& name, ComparedPair& pair)
{
    const std::string working(ToBytes(comparison.newerFile));
    const bool read = ReadFile(comparison.olderFile, name, pair.older) &&
                      ReadWorkingFile(working, pair.newer.bytes, pair.newer.seen);
    pair.newer.patchHeader = PatchHeader(name, working);
    RemoveCopyFolder(comparison.copyFolder);
    return read;
}

// A file's first revision, made from nothing: only it is taken out.
Comparison CompareWithNothing(const ToolSettings& settings, const FileTarget& file,
                              const wxString& revision)
{
    Comparison comparison;
    comparison.copyFolder = NewCopyFolder();
    const wxString copy =
        TakeOutRevision(settings, file, revision, comparison.copyFolder, comparison.problems);
    if (!comparison.problems.ToolMissing() && IsRegularFile(ToBytes(copy)))
        Compare(settings, file, wxString(), copy, comparison);
    return Finished(comparison);
}

} // namespace

bool ReadComparedPair(const ToolSettings& settings, const ComparisonRequest& request,
                      ComparedPair& pair, ToolProblems& problems)
{
    ToolSettings builtIn = settings;
    builtIn.diffCommand.clear();
    const bool fromNothing = request.older.empty() && !request.newer.empty();
    const Comparison comparison =
        request.newer.empty() ? CompareWithHead(builtIn, request.file)
        : fromNothing         ? CompareWithNothing(builtIn, request.file, request.newer)
                              : CompareRevisions(builtIn, request.file, request.older, request.newer);
    problems.Include(comparison.problems);
    if (!comparison.builtIn)
        return false;
    pair.binaryArchive = comparison.binaryArchive;
    if (request.newer.empty())
        return TakeWithWorkingFile(comparison, request.patchName, pair);
    if (!fromNothing)
        return TakeComparedFiles(comparison, request.patchName, pair.older, pair.newer);
    pair.older = {std::string(), AbsentFileHeader(request.patchName), {}};
    const bool read = ReadFile(comparison.newerFile, request.patchName, pair.newer);
    RemoveCopyFolder(comparison.copyFolder);
    return read;
}
