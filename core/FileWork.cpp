// The commands carried out by the tools on this machine.

#include "FileWork.h"

#include "KeptOwnership.h"
#include "RcsNames.h"
#include "TemporaryFiles.h"
#include "TextBytes.h"
#include "WritingFolder.h"

#include <wx/intl.h>

#include <unistd.h>

namespace {

// The revision checked out to work on, the file's locks read first.
ToolProblems CheckOutWorkingOn(const ToolSettings& tools, const FileTarget& file,
                               const wxString& revision, const HolderNotice& notice)
{
    // Without a readable history there is no log to hand on, so the check-out is never started and
    // only the reading's problems go back. After a good read, whatever was noted on the way is
    // kept and the check-out's own problems are added to it.
    const FileHistory history = ReadFileHistory(tools, file);
    if (!history.read)
        return history.problems;
    ToolProblems problems = history.problems;
    problems.Include(CheckOutForWork(tools, file, revision, history.log, notice));
    return problems;
}

} // namespace

ToolProblems RunHere(const ToolSettings& tools, const WorkOrder& order)
{
    switch (order.operation) {
    case Operation::CheckIn: {
        const std::vector<FileTarget>& files = order.files;
        const std::vector<bool>& binary = order.binary;
        // The callback finds a file's place from its address within order.files, so it must be
        // handed a reference to an element of that vector; a copy would give a meaningless index.
        // The third file gives 2 and so reads binary[2]. A file past the end of binary counts as
        // not binary.
        return CheckInFiles(
            tools, files, order.choices,
            [&files, &binary](const FileTarget& file) {
                const size_t at = static_cast<size_t>(&file - files.data());
                return at < binary.size() && binary[at];
            },
            order.notice);
    }
    case Operation::CheckOut:
        return CheckOutFiles(tools, order.files, order.lock, order.notice);
    case Operation::Lock:
        return LockFiles(tools, order.files);
    case Operation::Revert:
        return RevertFiles(tools, order.files);
    case Operation::BreakLocks:
        return BreakLocks(tools, order.files, order.notice);
    case Operation::RemoveLockFiles:
        return RemoveStaleLockFiles(order.files, order.now);
    case Operation::EditMessage:
        // This order and CheckOutForWork carry a single revision, so they act on exactly one file.
        // With none or several, nothing is run and the result is empty.
        return order.files.size() == 1
                   ? EditRevisionMessage(tools, order.files[0], order.revision, order.choices.text)
                   : ToolProblems();
    case Operation::CheckOutForWork:
        return order.files.size() == 1
                   ? CheckOutWorkingOn(tools, order.files[0], order.revision, order.notice)
                   : ToolProblems();
    // RunHere and RunHereTaking call each other: this case goes there, and every other operation
    // comes from there to here. AddTag must stay handled on both sides, or the two would recurse
    // without end. The yes or no answer is dropped here.
    case Operation::AddTag: {
        ToolProblems problems;
        RunHereTaking(tools, order, problems);
        return problems;
    }
    case Operation::SetKeywordMode:
        return SetKeywordMode(tools, order.files, order.keywordMode);
    case Operation::InsertIdLine:
        return InsertIdLines(order.files);
    case Operation::Rename:
        return MoveFiles(tools, order.files, order.destinations);
    }
    // Reached only by a value that is none of the enumerators, such as a number cast to Operation.
    return ToolProblems();
}

bool RunHereTaking(const ToolSettings& tools, const WorkOrder& order, ToolProblems& problems)
{
    if (order.operation != Operation::AddTag) {
        problems.Include(RunHere(tools, order));
        // The answer looks at the whole of problems, so what the caller had already gathered in it
        // counts too.
        return !problems.Any();
    }
    std::vector<TagFile> tagged;
    // Files and revisions are paired by index up to the shorter list: with three files and two
    // revisions, the third file is not tagged.
    for (size_t i = 0; i < order.files.size() && i < order.revisions.size(); ++i)
        tagged.push_back({order.files[i], order.revisions[i], wxString(), std::string()});
    return TagHeads(tools, tagged, order.choices.text, problems);
}

bool FileWork::AddTag(const std::vector<TagFile>& files, const wxString& tag,
                      ToolProblems& problems)
{
    // Only each file's target and head travel in the order, pushed together so that their indexes
    // match. RunTaking is virtual, so the place decides where the order is carried out; for
    // LocalWork it ends in RunHereTaking, which pairs them up again.
    WorkOrder order;
    order.operation = Operation::AddTag;
    order.choices.text = tag;
    for (const TagFile& file : files) {
        order.files.push_back(file.file);
        order.revisions.push_back(file.head);
    }
    return RunTaking(order, problems);
}

std::vector<FileLook> LookHere(const ToolSettings& tools, const std::vector<FileTarget>& files,
                               uint32_t lookFor, ToolProblems& problems, const wxString& tag)
{
    // One look per file from the start, at the file's own index; facts not asked for keep their
    // defaults.
    std::vector<FileLook> looks(files.size());
    if (lookFor & LookAtMail) {
        // The same for every file, so it is asked once.
        const bool transport = !MailTransport().empty();
        for (FileLook& look : looks)
            look.mailTransport = transport;
    }
    if (lookFor & LookAtKeywordMode) {
        const std::vector<RevisionLog> headers = ReadLogHeaders(tools, files, problems);
        for (size_t i = 0; i < files.size(); ++i)
            looks[i].keywordMode = headers[i].keywordMode;
    }
    if (lookFor & LookAtRevisions) {
        const std::vector<NewRevision> created = RevisionsCheckInCreates(tools, files, problems);
        for (size_t i = 0; i < files.size() && i < created.size(); ++i)
            looks[i].created = created[i];
    }
    for (size_t i = 0; i < files.size(); ++i) {
        if (lookFor & LookAtChanges)
            looks[i].uncheckedChanges = HasUncheckedChanges(files[i].Path());
        if (lookFor & LookAtLinks)
            looks[i].hardLinked = !HardLinkedFiles({files[i]}).empty();
        // access fails for a missing file as well, which then counts as not writable.
        if (lookFor & LookAtChanges)
            looks[i].writable = access(ToBytes(files[i].Path()), W_OK) == 0;
        if (lookFor & LookAtTag)
            looks[i].taggedRevision = TaggedRevision(files[i].Path(), tag);
        if (lookFor & LookAtLockFiles) {
            const ArchiveLockFile lockFile = LockFileOfFile(files[i]);
            looks[i].lockFile = lockFile.path;
            looks[i].lockFileSince = lockFile.since;
        }
    }
    return looks;
}

namespace {

// One pointer per thread, so that a thread sees only the flag set for its own work.
thread_local const std::atomic<bool>* t_givenUp = nullptr;

} // namespace

bool WorkGivenUp()
{
    return t_givenUp && t_givenUp->load();
}

void WatchForGivingUp(const std::atomic<bool>* flag)
{
    // Only the address is kept: the flag must outlive its use here, or be replaced by nullptr on
    // the same thread first.
    t_givenUp = flag;
}

std::vector<wxString> HardLinkedNames(const std::vector<FileTarget>& files,
                                      const std::vector<FileLook>& looks)
{
    std::vector<wxString> names;
    for (size_t i = 0; i < files.size() && i < looks.size(); ++i)
        if (looks[i].hardLinked)
            names.push_back(files[i].name);
    return names;
}

Comparison CompareCopies(const ToolSettings& tools, const FileTarget& file,
                         const ComparedPair& pair, const wxString& newerFolder)
{
    Comparison comparison;
    comparison.copyFolder = NewCopyFolder();
    const WritingFolder copies(comparison.copyFolder);
    const std::string name(ToBytes(file.name));
    // Both copies bear the file's own name, so the newer one needs the subfolder to keep it from
    // landing on the older.
    const std::string newerName = std::string(ToBytes(newerFolder)) + "/" + name;
    const bool written = copies.Write(name, pair.older.bytes, 0444, false) == 0 &&
                         copies.Write(newerName, pair.newer.bytes, 0444, false) == 0;
    const wxString older = comparison.copyFolder + "/" + file.name;
    const wxString newer = comparison.copyFolder + "/" + newerFolder + "/" + file.name;
    // The second copy is not tried once the first fails. Either failure removes the whole folder,
    // and the comparison goes back without file paths.
    if (!written) {
        RemoveCopyFolder(comparison.copyFolder);
        comparison.problems.Refuse(wxString::Format(
            _("The copies to compare could not be written in %s."), comparison.copyFolder));
        return comparison;
    }
    comparison.olderFile = older;
    comparison.newerFile = newer;
    comparison.binaryArchive = pair.binaryArchive;
    // The folder stays on disk here, since the built-in window has yet to read the copies;
    // copyFolder tells the caller where it is.
    if (UsesBuiltInComparison(tools)) {
        comparison.builtIn = true;
        return comparison;
    }
    // The callback holds its own copy of the path, as it may run after this function and its
    // locals are gone.
    const wxString folder = comparison.copyFolder;
    comparison.started =
        StartComparison(tools, older, newer, [folder] { RemoveCopyFolder(folder); });
    comparison.programMissing = !comparison.started;
    // With no program started, the folder is removed here instead of by the callback.
    if (!comparison.started)
        RemoveCopyFolder(folder);
    return comparison;
}

// The archive itself is read in place, so copyFolder is left untouched and the caller has no copy
// to remove.
wxString LocalWork::ArchiveToRead(const FileTarget& file, wxString&, wxString& problem)
{
    const wxString archive = ArchivePath(file.name, file.directory);
    if (archive.empty())
        problem = wxString::Format(_("The file %s has no archive to annotate."), file.name);
    return archive;
}
