// The commands on the selected files.

#ifndef KESTROW_FRAME_FILECOMMANDS_H
#define KESTROW_FRAME_FILECOMMANDS_H

#include "FileWork.h"
#include "MessageHistory.h"
#include "UserSettings.h"
#include "WorkingDirectory.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

class wxWindow;

// The commands on a set of listed files: each turns the files into
// targets, runs its dialog or its operation over them, and says which
// files to read again. The settings are read at each command, so that
// what the user changed takes effect with the next one.
class FileCommands
{
public:
    // owner is the window the dialogs and messages go over; work gives
    // what carries the commands out on the listed files.
    FileCommands(wxWindow* owner, const UserSettings& settings, const MessageHistory& messages,
                 WorkMaker work);

    // Check-in and check-out of the files; the files to read again (none
    // when the user cancelled).
    std::vector<FileId> CheckIn(const WorkingDirectory& files, const std::vector<FileId>& ids);
    std::vector<FileId> CheckOut(const WorkingDirectory& files, const std::vector<FileId>& ids);

    // The lock commands: lock in place, revert, break someone else's lock,
    // remove stale lock files. Each asks first where something could be
    // lost, runs over every file that it fits, tells what the tools said,
    // and gives the files to read again (none when it did not run).
    std::vector<FileId> Lock(const WorkingDirectory& files, const std::vector<FileId>& ids);
    std::vector<FileId> Revert(const WorkingDirectory& files, const std::vector<FileId>& ids);
    std::vector<FileId> BreakLocks(const WorkingDirectory& files, const std::vector<FileId>& ids);
    std::vector<FileId> RemoveLockFiles(const WorkingDirectory& files,
                                        const std::vector<FileId>& ids);

    // The files, with their archives, renamed or moved as the dialog says;
    // where they went (nowhere when the user cancelled).
    std::vector<FileTarget> Rename(const WorkingDirectory& files, const std::vector<FileId>& ids);
    // The keyword mode of the files' archives, as the dialog sets it; the
    // files to read again (none when the user cancelled).
    std::vector<FileId> KeywordMode(const WorkingDirectory& files, const std::vector<FileId>& ids);
    // A comment line with $Id$ at the top of each working file, after the
    // question about hard links that would break; the files to read again.
    std::vector<FileId> InsertIdLine(const WorkingDirectory& files, const std::vector<FileId>& ids);

    // Each file compared with its head revision: several in one built-in
    // window, whose file list the user may make filesWidth wide, or one
    // comparison program per file, more than MaxComparisonsUnasked only
    // when the user wants them all. A built-in window tells saved which
    // files it saved, whenever it does.
    using FilesSaved = std::function<void(const std::vector<FileId>& ids)>;
    void Compare(const WorkingDirectory& files, const std::vector<FileId>& ids, int& filesWidth,
                 FilesSaved saved = {});
    static const size_t MaxComparisonsUnasked = 10;

    // The history and the annotations of one file; they only read.
    // The history of one file, its graph graphWidth wide (0: the window's
    // own), which the user may change; the file when a command there
    // rewrote it.
    std::vector<FileId> History(const WorkingDirectory& files, FileId id, int& graphWidth);
    void Annotate(const WorkingDirectory& files, FileId id);
    // The change log of the listed folder, with subfolders of its tree; its
    // comparisons keep their file list's width in filesWidth.
    void Log(const WorkingDirectory& files, bool subfolders, int& filesWidth);

private:
    void CompareOne(const WorkingDirectory& files, FileId id, const FilesSaved& saved);
    void CompareInOneWindow(const WorkingDirectory& files, const std::vector<FileId>& ids,
                            const ToolSettings& tools, int& filesWidth, const FilesSaved& saved);

    // A command's own, with the settings as they are now.
    std::shared_ptr<FileWork> Work() const { return m_work(m_settings.Tools()); }
    // Runs the operation on the targets, and tells what the tools said.
    void RunAndReport(Operation operation, const std::vector<FileTarget>& targets, FileWork& work,
                      int64_t now = 0) const;

    wxWindow* m_owner;
    const UserSettings& m_settings;
    const MessageHistory m_messages;
    const WorkMaker m_work;
};

// The targets of the listed files with these ids that are still listed.
std::vector<FileTarget> TargetsOf(const WorkingDirectory& files, const std::vector<FileId>& ids);

// How long something has stood, in whole minutes, hours or days.
wxString AgeText(int64_t seconds);

#endif
