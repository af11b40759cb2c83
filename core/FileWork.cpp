// The commands carried out by the tools on this machine.

#include "FileWork.h"

#include "KeptOwnership.h"

ToolProblems RunHere(const ToolSettings& tools, const WorkOrder& order)
{
    switch (order.operation) {
    case Operation::CheckIn: {
        const std::vector<FileTarget>& files = order.files;
        const std::vector<bool>& binary = order.binary;
        return CheckInFiles(tools, files, order.choices, [&files, &binary](const FileTarget& file) {
            const size_t at = static_cast<size_t>(&file - files.data());
            return at < binary.size() && binary[at];
        });
    }
    case Operation::CheckOut:
        return CheckOutFiles(tools, order.files, order.lock);
    case Operation::Lock:
        return LockFiles(tools, order.files);
    case Operation::Revert:
        return RevertFiles(tools, order.files);
    case Operation::BreakLocks:
        return BreakLocks(tools, order.files);
    case Operation::RemoveLockFiles:
        return RemoveStaleLockFiles(order.files, order.now);
    }
    return ToolProblems();
}

std::vector<FileLook> LookHere(const ToolSettings& tools, const std::vector<FileTarget>& files,
                               uint32_t lookFor, ToolProblems& problems)
{
    std::vector<FileLook> looks(files.size());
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
        if (lookFor & LookAtLockFiles) {
            const ArchiveLockFile lockFile = LockFileOfFile(files[i]);
            looks[i].lockFile = lockFile.path;
            looks[i].lockFileSince = lockFile.since;
        }
    }
    return looks;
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
