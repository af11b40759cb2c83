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
#include "Messages.h"

#include <wx/intl.h>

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

FileCommands::FileCommands(wxWindow* owner, const UserSettings& settings,
                           const MessageHistory& messages)
    : m_owner(owner), m_settings(settings), m_messages(messages)
{}

std::vector<FileId> FileCommands::CheckIn(const WorkingDirectory& files,
                                          const std::vector<FileId>& ids)
{
    const std::vector<FileTarget> targets = TargetsOf(files, ids);
    if (targets.empty())
        return {};
    KestrowCheckIn dialog(m_owner, targets, m_settings.Tools(), m_messages);
    return dialog.ShowModal() == wxID_OK ? ids : std::vector<FileId>();
}

std::vector<FileId> FileCommands::CheckOut(const WorkingDirectory& files,
                                           const std::vector<FileId>& ids)
{
    const std::vector<FileTarget> targets = TargetsOf(files, ids);
    if (targets.empty())
        return {};
    KestrowCheckOut dialog(m_owner, targets, m_settings.Tools());
    return dialog.ShowModal() == wxID_OK ? ids : std::vector<FileId>();
}

void FileCommands::Compare(const WorkingDirectory& files, const std::vector<FileId>& ids)
{
    if (ids.size() > MaxComparisonsUnasked &&
        !AskYesNo(m_owner, wxString::Format("Open %zu comparisons, one for each selected file?",
                                            ids.size())))
        return;
    for (FileId id : ids)
        CompareOne(files, id);
}

// The head revision goes into a copy of the same name, which the
// comparison program shows beside the working file.
void FileCommands::CompareOne(const WorkingDirectory& files, FileId id)
{
    const size_t row = files.PositionOf(id);
    if (row == WorkingDirectory::npos)
        return;
    const FileTarget file = files.Target(row);
    if (!(file.status & STATUS_LOCALLY_CHANGED)) {
        ShowMessage(m_owner,
                    _("No modifications.\nThis file is identical to the head of the repository."));
        return;
    }
    const ToolSettings tools = m_settings.Tools();
    const Comparison comparison = CompareWithHead(tools, file);
    OpenComparison(m_owner, file, comparison, wxString::FromUTF8(files.Row(row).head),
                   "working file", tools.diffOrder);
    ReportProblems(m_owner, comparison.problems);
}

void FileCommands::History(const WorkingDirectory& files, FileId id)
{
    const std::vector<FileTarget> targets = TargetsOf(files, {id});
    if (targets.empty())
        return;
    KestrowHistory dialog(m_owner, targets[0], m_settings.Tools());
    dialog.ShowModal();
}

// Only a versioned file has lines to annotate.
void FileCommands::Annotate(const WorkingDirectory& files, FileId id)
{
    const std::vector<FileTarget> targets = TargetsOf(files, {id});
    if (targets.empty() || !CommandsFor(targets[0].status).history)
        return;
    KestrowAnnotations dialog(m_owner, targets[0], wxString(), m_settings.Tools());
    dialog.ShowModal();
}
