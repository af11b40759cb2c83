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

// Takes revisions out into a new copy folder, then either starts the comparison program on them or
// leaves their paths for the built-in window. Compare makes that choice, and Finished removes the
// folder when neither came about. Otherwise the folder goes when the program ends, or when one of
// the reading functions has loaded the texts. ReadComparedPair runs the same steps with the
// program setting cleared, so its results come back as bytes.
bool UsesBuiltInComparison(const ToolSettings& settings)
{
    return SplitCommandWords(settings.diffCommand).empty();
}

namespace {

// Hands the two files to the comparison program, which keeps the copies
// until it ends, or keeps them for the built-in window when no program is
// set.
void Compare(const ToolSettings& settings, const FileTarget& file, const std::string& olderFile,
             const std::string& newerFile, Comparison& comparison)
{
    if (UsesBuiltInComparison(settings)) {
        ArchiveHeader header;
        comparison.builtIn = true;
        comparison.olderFile = olderFile;
        comparison.newerFile = newerFile;
        // An archive that cannot be read leaves the flag false; header.status is looked at only
        // after ARCHIVE_OK.
        comparison.binaryArchive =
            ReadArchiveHeader(file.Path().c_str(), nullptr, 0, &header) == ARCHIVE_OK &&
            (header.status & STATUS_BINARY);
        return;
    }
    // The callback holds its own copy of the folder's name, since it may run after the Comparison
    // is gone.
    const wxString folder = comparison.copyFolder;
    comparison.started =
        StartComparison(settings, olderFile, newerFile, [folder] { RemoveCopyFolder(folder); });
    comparison.programMissing = !comparison.started;
}

// A comparison that shows nothing needs no copies.
Comparison Finished(Comparison comparison)
{
    // When a program was started or the files wait for the built-in window, the folder must
    // outlive this call.
    if (!comparison.started && !comparison.builtIn)
        RemoveCopyFolder(comparison.copyFolder);
    return comparison;
}

} // namespace

Comparison CompareWithHead(const ToolSettings& settings, const FileTarget& file)
{
    Comparison comparison;
    comparison.copyFolder = NewCopyFolder();
    const std::string copy = std::string(ToBytes(comparison.copyFolder)) + "/" + file.name;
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
    const std::string newerCopy =
        TakeOutRevision(settings, file, newer, folder, comparison.problems);
    const std::string olderCopy =
        TakeOutRevision(settings, file, older, folder, comparison.problems);
    // Both copies must exist as files, because a refused revision leaves none to compare even
    // though the tool itself ran.
    if (!comparison.problems.ToolMissing() && IsRegularFile(newerCopy.c_str()) &&
        IsRegularFile(olderCopy.c_str()))
        Compare(settings, file, olderCopy, newerCopy, comparison);
    return Finished(comparison);
}

namespace {

// An empty file still counts as read: inserting its empty buffer sets the fail bit on content, not
// on in, whose state is returned. A file that cannot be opened gives false.
bool ReadFile(const std::string& path, const std::string& name, ComparedFile& file)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream content;
    content << in.rdbuf();
    file.bytes = content.str();
    file.patchHeader = PatchHeader(name, path);
    return static_cast<bool>(in);
}

} // namespace

bool TakeComparedFiles(const Comparison& comparison, const std::string& name, ComparedFile& older,
                       ComparedFile& newer)
{
    const bool read =
        ReadFile(comparison.olderFile, name, older) && ReadFile(comparison.newerFile, name, newer);
    // The copies go whether or not both reads succeeded, so a Comparison can be taken only once.
    RemoveCopyFolder(comparison.copyFolder);
    return read;
}

namespace {

// The head's copy and the working file itself, with what was seen of it.
bool TakeWithWorkingFile(const Comparison& comparison, const std::string& name, ComparedPair& pair)
{
    const std::string& working = comparison.newerFile;
    // Only the older file is a copy. The newer one is the working file in its own place, so
    // removing the folder leaves it alone.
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
    const std::string copy =
        TakeOutRevision(settings, file, revision, comparison.copyFolder, comparison.problems);
    // The empty older path stands for no file; ReadComparedPair fills in that side without opening
    // it.
    if (!comparison.problems.ToolMissing() && IsRegularFile(copy.c_str()))
        Compare(settings, file, std::string(), copy, comparison);
    return Finished(comparison);
}

} // namespace

bool ReadComparedPair(const ToolSettings& settings, const ComparisonRequest& request,
                      ComparedPair& pair, ToolProblems& problems)
{
    ToolSettings builtIn = settings;
    builtIn.diffCommand.clear();
    // With older "" and newer "1.1" the file is made from nothing; "1.1" and "1.2" compare two
    // revisions; an empty newer means the working file against the head, whatever older says.
    const bool fromNothing = request.older.empty() && !request.newer.empty();
    const Comparison comparison =
        request.newer.empty() ? CompareWithHead(builtIn, request.file)
        : fromNothing         ? CompareWithNothing(builtIn, request.file, request.newer)
                              : CompareRevisions(builtIn, request.file, request.older, request.newer);
    // Problems are passed on before the early return, so the caller learns why a text is lacking.
    // By then Finished has already removed the copies.
    problems.Include(comparison.problems);
    if (!comparison.builtIn)
        return false;
    pair.binaryArchive = comparison.binaryArchive;
    if (request.newer.empty())
        return TakeWithWorkingFile(comparison, request.patchName, pair);
    if (!fromNothing)
        return TakeComparedFiles(comparison, request.patchName, pair.older, pair.newer);
    // The older side gets no bytes and an absent file's header, so the diff adds every line of the
    // newer text.
    pair.older = {std::string(), AbsentFileHeader(request.patchName), {}};
    const bool read = ReadFile(comparison.newerFile, request.patchName, pair.newer);
    RemoveCopyFolder(comparison.copyFolder);
    return read;
}
