// The commands on the selected files: check-in, check-out, compare,
// history and annotate.

#include "FileCommands.h"

#include "Comparisons.h"
#include "FileOperations.h"
#include "KestrowAnnotations.h"
#include "KestrowCheckIn.h"
#include "KestrowCheckOut.h"
#include "KestrowComparisonWindow.h"
#include "KestrowHistory.h"
#include "KestrowKeywordMode.h"
#include "KestrowLog.h"
#include "KestrowRename.h"
#include "KeptOwnership.h"
#include "Messages.h"

#include "TextBytes.h"

#include <wx/intl.h>

#include <ctime>

// Carries out one command on the files selected in the list: the ids become FileTargets, then a
// dialog, a question followed by a WorkOrder, or a comparison window does the rest. Ids that the
// directory no longer holds are dropped without a message, and a command left with no target
// usually ends there. Most commands that can change files return the ids they were given, and an
// empty list when the user backs out; Rename returns the new targets. The order's problems are
// reported after it has run, so returned ids do not mean that it succeeded.
std::vector<FileTarget> TargetsOf(const WorkingDirectory& files, const std::vector<FileId>& ids)
{
    std::vector<FileTarget> targets;
    for (FileId id : ids) {
        const size_t row = files.PositionOf(id);
        if (row != WorkingDirectory::npos)
            targets.push_back(files.Target(row));
    }
    return targets;
}

// Each division rounds down, and a unit gives way only when the next one reaches two: 7199 seconds
// are "119 minutes", 7200 are "2 hours", and 48 hours become "2 days". Under a minute reads as "0
// minutes".
wxString AgeText(int64_t seconds)
{
    const long minutes = static_cast<long>(seconds / 60);
    if (minutes < 120)
        return wxString::Format(wxPLURAL("%ld minute", "%ld minutes", minutes), minutes);
    const long hours = minutes / 60;
    if (hours < 48)
        return wxString::Format(wxPLURAL("%ld hour", "%ld hours", hours), hours);
    const long days = hours / 24;
    return wxString::Format(wxPLURAL("%ld day", "%ld days", days), days);
}

namespace {

// The targets, when the command fits every one of them (a key may ask for
// it whatever is selected).
std::vector<FileTarget> FittingTargets(const WorkingDirectory& files,
                                       const std::vector<FileId>& ids,
                                       bool AllowedCommands::*command)
{
    // All or nothing: one file that the command does not fit empties the whole list, so callers
    // need to test for empty only. The member pointer picks which flag of AllowedCommands is asked
    // about, which lets every command share this check.
    std::vector<FileTarget> targets = TargetsOf(files, ids);
    std::vector<uint32_t> statuses;
    for (const FileTarget& target : targets)
        statuses.push_back(target.status);
    return CommandsForAll(statuses).*command ? targets : std::vector<FileTarget>();
}

// lost holds the names of those targets with changes not checked in, and may be shorter than
// targets. A single file is already named in the question, so the warning does not list it again;
// with several, the question gives their number and the warning names the ones at risk.
wxString RevertQuestion(const std::vector<FileTarget>& targets, const std::vector<wxString>& lost)
{
    const bool one = targets.size() == 1;
    wxString question =
        one ? wxString::Format(_("Revert %s to its head revision and give back your lock?"),
                               targets[0].NameText())
            : wxString::Format(wxPLURAL("Revert %zu file to its head revision and give back "
                                        "your lock?",
                                        "Revert %zu files to their head revision and give back "
                                        "your locks?",
                                        targets.size()),
                               targets.size());
    if (lost.empty())
        return question;
    if (one)
        return question + "\n\n" + _("Its changes that are not checked in will be lost.");
    return question + "\n\n" + _("The changes that are not checked in will be lost in:") + "\n\n" +
           NameList(lost);
}

} // namespace

FileCommands::FileCommands(wxWindow* owner, const UserSettings& settings,
                           const MessageHistory& messages, WorkMaker work)
    : m_owner(owner), m_settings(settings), m_messages(messages), m_work(std::move(work))
{}

// Covers orders that need no more than an operation, files and a time. BreakLocks builds its own
// order because it also carries a notice.
void FileCommands::RunAndReport(Operation operation, const std::vector<FileTarget>& targets,
                                FileWork& work, int64_t now) const
{
    WorkOrder order;
    order.operation = operation;
    order.files = targets;
    order.now = now;
    ReportProblems(m_owner, work.Run(order));
}

std::vector<FileId> FileCommands::CheckIn(const WorkingDirectory& files,
                                          const std::vector<FileId>& ids)
{
    const std::vector<FileTarget> targets = TargetsOf(files, ids);
    if (targets.empty())
        return {};
    // The dialog gets every target found, with no test here of whether check-in fits them, unlike
    // the commands that go through FittingTargets.
    KestrowCheckIn dialog(m_owner, targets, Work(), m_messages);
    return dialog.ShowModal() == wxID_OK ? ids : std::vector<FileId>();
}

std::vector<FileId> FileCommands::CheckOut(const WorkingDirectory& files,
                                           const std::vector<FileId>& ids)
{
    const std::vector<FileTarget> targets = TargetsOf(files, ids);
    if (targets.empty())
        return {};
    KestrowCheckOut dialog(m_owner, targets, Work());
    return dialog.ShowModal() == wxID_OK ? ids : std::vector<FileId>();
}

void FileCommands::Compare(const WorkingDirectory& files, const std::vector<FileId>& ids,
                           int& filesWidth, FilesSaved saved)
{
    const ToolSettings tools = m_settings.Tools();
    // Several files share one window when the built-in comparison is set; one file takes the path
    // through CompareOne even then. filesWidth matters to the shared window alone.
    if (ids.size() > 1 && UsesBuiltInComparison(tools)) {
        CompareInOneWindow(files, ids, tools, filesWidth, saved);
        return;
    }
    // Several files get this far only with another comparison tool, where each one is opened
    // separately, so a large selection is confirmed first.
    if (ids.size() > MaxComparisonsUnasked &&
        !AskYesNo(m_owner, wxString::Format(_("Open %zu comparisons, one for each selected file?"),
                                            ids.size())))
        return;
    for (FileId id : ids)
        CompareOne(files, id, saved);
}

// The modified ones of the files, each with its head revision, in one
// built-in window; the others have nothing to show.
void FileCommands::CompareInOneWindow(const WorkingDirectory& files, const std::vector<FileId>& ids,
                                      const ToolSettings& tools, int& filesWidth,
                                      const FilesSaved& saved)
{
    std::vector<ComparisonRequest> requests;
    // Runs parallel to requests: both are pushed together, so a file's index in the window is also
    // its index here.
    std::vector<FileId> compared;
    for (FileId id : ids) {
        const size_t row = files.PositionOf(id);
        if (row == WorkingDirectory::npos || !CommandsFor(files.Row(row).status).compare)
            continue;
        const FileRow& facts = files.Row(row);
        // The folder is put in front so that files of the same name can be told apart: folder
        // "src" and name "main.c" give "src/main.c".
        const std::string path =
            facts.folder.empty() ? facts.name : facts.folder + "/" + facts.name;
        requests.push_back({files.Target(row), path, wxString::FromUTF8(facts.head), wxString()});
        compared.push_back(id);
    }
    if (requests.empty()) {
        ShowMessage(m_owner, _("No modifications.\nThe selected files are identical to the "
                               "head of the repository."));
        return;
    }
    // The window reports a save by its own file index, which differs from the selection's once
    // files were skipped. With ids 4, 7 and 9 selected and 7 unmodified, compared is {4, 9}, so a
    // save of file 1 reports id 9. The lambda holds copies of saved and compared, so it does not
    // depend on this call's locals.
    OpenComparisons(m_owner, Work(), files.Directory(), std::move(requests), 0, tools.diffOrder,
                    filesWidth, [saved, compared](size_t file) {
                        if (saved)
                            saved({compared[file]});
                    });
}

// The built-in window reads both texts at once, the working file with
// what it was, so that it can be saved there.
void FileCommands::CompareOne(const WorkingDirectory& files, FileId id, const FilesSaved& saved)
{
    const size_t row = files.PositionOf(id);
    if (row == WorkingDirectory::npos)
        return;
    const FileTarget file = files.Target(row);
    // Asked of the status already listed, so an unmodified file is answered without running any
    // command.
    if (!CommandsFor(file.status).compare) {
        ShowMessage(m_owner,
                    _("No modifications.\nThis file is identical to the head of the repository."));
        return;
    }
    const ToolSettings tools = m_settings.Tools();
    const std::shared_ptr<FileWork> work = Work();
    const wxString head = wxString::FromUTF8(files.Row(row).head);
    if (UsesBuiltInComparison(tools)) {
        const ComparisonRequest request{file, file.name, head, wxString()};
        ComparedPair pair;
        ToolProblems problems;
        // The general message is kept for a failed read that gave no problem of its own; otherwise
        // the report below says why. That report also follows a successful read, so problems met
        // along the way are shown after the window is opened.
        if (work->ReadPair(request, pair, problems))
            OpenComparisonAt(m_owner, work, request, std::move(pair), head, _("working file"),
                             tools.diffOrder, [saved, id] {
                                 if (saved)
                                     saved({id});
                             });
        else if (!problems.Any())
            ShowMessage(m_owner, _("The files to compare could not be read."));
        ReportProblems(m_owner, problems);
        return;
    }
    // Any other tool gets the Comparison that CompareWithHead prepares. This path does not use
    // saved, so the caller hears of no saves from it.
    const Comparison comparison = work->CompareWithHead(file);
    OpenComparison(m_owner, file, comparison, head, _("working file"), tools.diffOrder,
                   work->PlaceName());
    ReportProblems(m_owner, comparison.problems);
}

std::vector<FileId> FileCommands::History(const WorkingDirectory& files, FileId id, int& graphWidth)
{
    const std::vector<FileTarget> targets = TargetsOf(files, {id});
    if (targets.empty())
        return {};
    KestrowHistory dialog(m_owner, targets[0], Work(), graphWidth);
    dialog.ShowModal();
    // graphWidth goes in as the dialog's starting width and is written back however the dialog was
    // closed. The id is returned only if the dialog says that the working file changed, not merely
    // because it was shown.
    graphWidth = dialog.GraphWidth();
    return dialog.WorkingFileChanged() ? std::vector<FileId>{id} : std::vector<FileId>();
}

void FileCommands::Log(const WorkingDirectory& files, bool subfolders, int& filesWidth)
{
    // Works on the directory and not on a selection, so there are no targets to check.
    KestrowLog log(m_owner, files.Directory(), subfolders, Work(), filesWidth);
    log.ShowModal();
}

// Only a versioned file has lines to annotate.
void FileCommands::Annotate(const WorkingDirectory& files, FileId id)
{
    const std::vector<FileTarget> targets = TargetsOf(files, {id});
    // The history flag stands for "versioned" here; a file without it is passed over silently, as
    // a key may ask for this on any file.
    if (targets.empty() || !CommandsFor(targets[0].status).history)
        return;
    KestrowAnnotations dialog(m_owner, targets[0], wxString(), Work());
    dialog.ShowModal();
}

std::vector<FileId> FileCommands::Lock(const WorkingDirectory& files,
                                       const std::vector<FileId>& ids)
{
    // Locking asks no question, so the fit of the whole selection is the only thing checked before
    // the order runs.
    const std::vector<FileTarget> targets = FittingTargets(files, ids, &AllowedCommands::lock);
    if (targets.empty())
        return {};
    RunAndReport(Operation::Lock, targets, *Work());
    return ids;
}

// One question, naming the files whose changes would be lost.
std::vector<FileId> FileCommands::Revert(const WorkingDirectory& files,
                                         const std::vector<FileId>& ids)
{
    const std::vector<FileTarget> targets = FittingTargets(files, ids, &AllowedCommands::revert);
    if (targets.empty())
        return {};
    const std::shared_ptr<FileWork> work = Work();
    ToolProblems lookProblems;
    // One look, made before anything is asked, serves both questions below: the changes that would
    // be lost and the hard links that would be broken. looks[i] belongs to targets[i], which the
    // loop relies on.
    const std::vector<FileLook> looks =
        work->Look(targets, LookAtChanges | LookAtLinks, lookProblems);
    std::vector<wxString> lost;
    for (size_t i = 0; i < targets.size(); ++i)
        if (looks[i].uncheckedChanges)
            lost.push_back(targets[i].NameText());
    // The second question is asked only after a yes to the first, and a no to either leaves before
    // any order is run.
    if (!AskBeforeLosing(m_owner, RevertQuestion(targets, lost)) ||
        !AskToBreakHardLinks(m_owner, HardLinkedNames(targets, looks)))
        return {};
    RunAndReport(Operation::Revert, targets, *work);
    return ids;
}

// One question, naming each file's lock holder.
std::vector<FileId> FileCommands::BreakLocks(const WorkingDirectory& files,
                                             const std::vector<FileId>& ids)
{
    const std::vector<FileTarget> targets = FittingTargets(files, ids, &AllowedCommands::breakLock);
    if (targets.empty())
        return {};
    std::vector<wxString> holders;
    for (const FileTarget& target : targets)
        holders.push_back(LockLine({target.NameText(), target.lockHolder, target.lockRevision}));
    const std::shared_ptr<FileWork> work = Work();
    ToolProblems lookProblems;
    // Index 0 exists because targets was found not to be empty. The first file's answer is taken
    // for the whole selection, and it shapes both the question's last lines and the choice
    // offered.
    const bool byMail = work->Look(targets, LookAtMail, lookProblems)[0].mailTransport;
    // The holders are listed with their lock revisions so that the user sees whose work is at
    // stake. The answer brings back both the decision and the notice, which goes into the order
    // unchanged.
    const LockBreak broken = AskToBreakLocksAs(
        m_owner,
        wxPLURAL("Break this lock? Its holder may lose changes that are not checked in. Nothing "
                 "is checked out.",
                 "Break these locks? Their holders may lose changes that are not checked in. "
                 "Nothing is checked out.",
                 holders.size()) +
            "\n\n" + NameList(holders) + "\n" + HoldersTold(holders.size(), byMail),
        byMail);
    if (!broken.go)
        return {};
    WorkOrder order;
    order.operation = Operation::BreakLocks;
    order.files = targets;
    order.notice = broken.notice;
    ReportProblems(m_owner, work->Run(order));
    return ids;
}

// One question, saying how long each lock file has stood.
std::vector<FileId> FileCommands::RemoveLockFiles(const WorkingDirectory& files,
                                                  const std::vector<FileId>& ids)
{
    const std::vector<FileTarget> targets =
        FittingTargets(files, ids, &AllowedCommands::removeLockFile);
    if (targets.empty())
        return {};
    // Taken once, so that all the ages in the question are measured from the same moment, and that
    // same time is passed on with the order. A lock file left 7500 seconds before it is 125
    // minutes old and reads "2 hours".
    const int64_t now = time(nullptr);
    const std::shared_ptr<FileWork> work = Work();
    ToolProblems lookProblems;
    std::vector<wxString> lockFiles;
    // The loop keeps the returned vector alive while it runs, so no look needs a name of its own.
    // Each look adds one line, and their number chooses singular or plural in the question.
    for (const FileLook& look : work->Look(targets, LookAtLockFiles, lookProblems))
        lockFiles.push_back(wxString::Format(_("%s, left %s ago"), BytesText(look.lockFile),
                                             AgeText(now - look.lockFileSince)));
    if (!AskBeforeLosing(m_owner,
                         wxPLURAL("An RCS tool left this lock file and no longer works on the "
                                  "archive; until the file goes, every tool refuses the archive "
                                  "as in use.",
                                  "RCS tools left these lock files and no longer work on the "
                                  "archives; until the files go, every tool refuses the archives "
                                  "as in use.",
                                  lockFiles.size()) +
                             "\n\n" + NameList(lockFiles) + "\n" +
                             wxPLURAL("Remove it?", "Remove them?", lockFiles.size())))
        return {};
    RunAndReport(Operation::RemoveLockFiles, targets, *work, now);
    return ids;
}

std::vector<FileTarget> FileCommands::Rename(const WorkingDirectory& files,
                                             const std::vector<FileId>& ids)
{
    const std::vector<FileTarget> targets = FittingTargets(files, ids, &AllowedCommands::rename);
    if (targets.empty())
        return {};
    KestrowRename dialog(m_owner, targets, files.Directory(), Work());
    // The caller gets the targets as the dialog names them after the rename, not ids.
    return dialog.ShowModal() == wxID_OK ? dialog.Destinations() : std::vector<FileTarget>();
}

std::vector<FileId> FileCommands::KeywordMode(const WorkingDirectory& files,
                                              const std::vector<FileId>& ids)
{
    // The fit is tested before the dialog is made, so a selection with one unsuitable file shows
    // nothing at all.
    const std::vector<FileTarget> targets =
        FittingTargets(files, ids, &AllowedCommands::keywordMode);
    if (targets.empty())
        return {};
    KestrowKeywordMode dialog(m_owner, targets, Work());
    return dialog.ShowModal() == wxID_OK ? ids : std::vector<FileId>();
}

std::vector<FileId> FileCommands::InsertIdLine(const WorkingDirectory& files,
                                               const std::vector<FileId>& ids)
{
    const std::vector<FileTarget> targets =
        FittingTargets(files, ids, &AllowedCommands::insertIdLine);
    if (targets.empty())
        return {};
    const std::shared_ptr<FileWork> work = Work();
    ToolProblems lookProblems;
    // The look asks about links alone, since that is the one thing confirmed here. A no returns
    // before the order is run, leaving the files as they were.
    if (!AskToBreakHardLinks(
            m_owner, HardLinkedNames(targets, work->Look(targets, LookAtLinks, lookProblems))))
        return {};
    RunAndReport(Operation::InsertIdLine, targets, *work);
    return ids;
}
