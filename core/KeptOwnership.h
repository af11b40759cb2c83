// Keeping a working file's owner, group and mode across the RCS tools,
// which write a new file owned by whoever runs them.

#ifndef KESTROW_CORE_KEPTOWNERSHIP_H
#define KESTROW_CORE_KEPTOWNERSHIP_H

#include "RcsTools.h"
#include "WorkingDirectory.h"

#include <wx/string.h>

#include <string>
#include <sys/stat.h>
#include <vector>

// ci and co write a new working file, owned by the user who runs them, in
// that user's default group, with the archive's mode: a file such as
// /etc/shadow (root, group shadow, 0640) would come back readable by
// everyone and in root's group. An operation that rewrites working files
// notes them first and puts back afterwards what the user may: root the
// owner and the group, others a group they belong to; the mode always,
// the owner's write bit as the lock set it.
class KeptOwnership
{
public:
    // Notes the owner, group and mode of each working file that exists.
    explicit KeptOwnership(const std::vector<FileTarget>& files);

    // Puts them back on the files that the tools wrote anew; each fact that
    // could not be put back is noted in problems, with the file.
    void Restore(ToolProblems& problems) const;

private:
    struct Noted
    {
        std::string path; // bytes
        struct stat before;
    };
    void RestoreOne(const Noted& noted, ToolProblems& problems) const;

    std::vector<Noted> m_noted;
};

// The mode a rewritten file gets back: every bit of the mode it had before
// (read, execute, set-id, sticky) but the write bits; the owner's write
// bit as the tools left it (set while the file is locked), and the group's
// and others' write bits as before while the owner's is set.
mode_t KeptMode(mode_t before, mode_t written);

// Gives the file open at fd (whose facts are now) the owner and group
// noted in before, as far as the process may: root both, others a group
// of their own. What was refused shows in what NoteWhatWasNotKept reads.
void GiveOwnership(int fd, const struct stat& before, const struct stat& now);

// Notes in problems, for the file called name, each of the owner and the
// group noted in before, and the mode wanted, that the file open at fd
// does not have.
void NoteWhatWasNotKept(int fd, const wxString& name, const struct stat& before, mode_t wanted,
                        ToolProblems& problems);

// Whether the process may give its files this group: root any, others
// their own groups.
bool MayGiveGroup(gid_t group);

// The names of the working files with more than one hard link, which the
// RCS tools would break by writing a new file, as the windows show them.
std::vector<wxString> HardLinkedFiles(const std::vector<FileTarget>& files);

#endif
