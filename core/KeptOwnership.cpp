// Noting working files' owner, group and mode, and putting them back.

#include "KeptOwnership.h"

#include "TextBytes.h"

#include <wx/intl.h>

#include <fcntl.h>
#include <grp.h>
#include <pwd.h>
#include <unistd.h>

namespace {

const mode_t WriteBits = S_IWUSR | S_IWGRP | S_IWOTH;
const mode_t ModeBits = 07777;

wxString UserName(uid_t uid)
{
    const struct passwd* user = getpwuid(uid);
    return user ? FromBytes(user->pw_name) : wxString::Format("%u", static_cast<unsigned>(uid));
}

wxString GroupName(gid_t gid)
{
    const struct group* group = getgrgid(gid);
    return group ? FromBytes(group->gr_name) : wxString::Format("%u", static_cast<unsigned>(gid));
}

wxString ModeText(mode_t mode)
{
    return wxString::Format("%04o", static_cast<unsigned>(mode & ModeBits));
}

// The tools replace a file by renaming a new one over it: the same inode,
// unchanged since it was noted, was not written.
bool SameFileUnchanged(const struct stat& a, const struct stat& b)
{
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino && a.st_ctim.tv_sec == b.st_ctim.tv_sec &&
           a.st_ctim.tv_nsec == b.st_ctim.tv_nsec;
}

// An open file, closed when it goes.
struct OpenFile
{
    explicit OpenFile(int descriptor) : fd(descriptor) {}
    ~OpenFile()
    {
        if (fd >= 0)
            close(fd);
    }
    OpenFile(const OpenFile&) = delete;
    OpenFile& operator=(const OpenFile&) = delete;
    const int fd;
};

} // namespace

mode_t KeptMode(mode_t before, mode_t written)
{
    const bool ownerWrites = written & S_IWUSR;
    return (before & ModeBits & ~WriteBits) | (written & S_IWUSR) |
           (ownerWrites ? before & (S_IWGRP | S_IWOTH) : 0);
}

bool MayGiveGroup(gid_t group)
{
    if (geteuid() == 0 || getegid() == group)
        return true;
    const int count = getgroups(0, nullptr);
    if (count <= 0)
        return false;
    std::vector<gid_t> groups(static_cast<size_t>(count));
    const int got = getgroups(count, groups.data());
    for (int i = 0; i < got; ++i)
        if (groups[static_cast<size_t>(i)] == group)
            return true;
    return false;
}

KeptOwnership::KeptOwnership(const std::vector<FileTarget>& files)
{
    for (const FileTarget& file : files) {
        Noted noted{file.Path(), {}};
        if (lstat(noted.path.c_str(), &noted.before) == 0 && S_ISREG(noted.before.st_mode))
            m_noted.push_back(noted);
    }
}

void KeptOwnership::Restore(ToolProblems& problems) const
{
    for (const Noted& noted : m_noted)
        RestoreOne(noted, problems);
}

// The file is changed through a descriptor opened without following links,
// so that a link put in its place is never what gets the owner or mode.
void KeptOwnership::RestoreOne(const Noted& noted, ToolProblems& problems) const
{
    const OpenFile file(open(noted.path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
    const int fd = file.fd;
    if (fd < 0)
        return; // gone (the tool refused, or the file went): nothing was written
    struct stat now;
    const struct stat& before = noted.before;
    if (fstat(fd, &now) != 0 || !S_ISREG(now.st_mode) || SameFileUnchanged(before, now))
        return;
    GiveOwnership(fd, before, now);
    // After the owner: a change of owner or group clears the set-id bits.
    const mode_t wanted = KeptMode(before.st_mode, now.st_mode);
    (void)fchmod(fd, wanted);
    NoteWhatWasNotKept(fd, BytesText(noted.path), before, wanted, problems);
}

// A refused change leaves the file as it is: what is read back afterwards
// says what could not be kept.
void GiveOwnership(int fd, const struct stat& before, const struct stat& now)
{
    if (geteuid() == 0) {
        if (now.st_uid != before.st_uid || now.st_gid != before.st_gid)
            (void)fchown(fd, before.st_uid, before.st_gid);
    } else if (now.st_gid != before.st_gid && MayGiveGroup(before.st_gid)) {
        (void)fchown(fd, static_cast<uid_t>(-1), before.st_gid);
    }
}

void NoteWhatWasNotKept(int fd, const wxString& name, const struct stat& before, mode_t wanted,
                        ToolProblems& problems)
{
    struct stat after;
    if (fstat(fd, &after) != 0)
        return;
    if (after.st_uid != before.st_uid)
        problems.NotKept(wxString::Format(_("%s: owner %s could not be kept (now %s)"), name,
                                          UserName(before.st_uid), UserName(after.st_uid)));
    if (after.st_gid != before.st_gid)
        problems.NotKept(wxString::Format(_("%s: group %s could not be kept (now %s)"), name,
                                          GroupName(before.st_gid), GroupName(after.st_gid)));
    if ((after.st_mode & ModeBits) != wanted)
        problems.NotKept(wxString::Format(_("%s: mode %s could not be kept (now %s)"), name,
                                          ModeText(wanted), ModeText(after.st_mode)));
}

std::vector<wxString> HardLinkedFiles(const std::vector<FileTarget>& files)
{
    std::vector<wxString> linked;
    for (const FileTarget& file : files) {
        struct stat st;
        if (lstat(file.Path().c_str(), &st) == 0 && S_ISREG(st.st_mode) && st.st_nlink > 1)
            linked.push_back(file.NameText());
    }
    return linked;
}
