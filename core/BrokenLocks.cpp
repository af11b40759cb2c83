// Telling the holders of broken locks by mail, in the words rcs -u uses.

#include "BrokenLocks.h"

#include "RcsNames.h"
#include "TextBytes.h"
#include "ToolBatches.h"
#include "archive_header.h"

#include <wx/intl.h>

#include <cstring>

namespace {

// Where mail transports install sendmail when PATH does not name its
// folder (/usr/sbin is not on every user's PATH).
const char* const SystemTransports[] = {"/usr/sbin/sendmail", "/usr/lib/sendmail"};

wxString Caller()
{
    char user[1024];
    archive_current_user(user, sizeof user);
    return FromBytes(user);
}

std::string Utf8(const wxString& text)
{
    const wxScopedCharBuffer bytes = text.utf8_str();
    return std::string(bytes.data(), bytes.length());
}

// Whether the holder still holds a lock on the revision, as the archive
// says now: the head's, or the one the reader notes on another revision.
bool StillHeld(const FileTarget& file, const wxString& archive)
{
    ArchiveHeader header;
    if (ReadArchiveHeader(ToBytes(archive), nullptr, 0, &header) != ARCHIVE_OK)
        return true;
    const wxCharBuffer holder = ToBytes(file.lockHolder);
    return strcmp(header.lockHolder, holder) == 0 ||
           (strcmp(header.otherLockHolder, holder) == 0 &&
            file.lockRevision == FromBytes(header.otherLockRevision));
}

// A value for a header of the mail: a name (an archive's may hold any
// byte but '/') keeps to its one line, so that no header or recipient of
// its own begins inside it.
std::string HeaderValue(const wxString& text)
{
    std::string value = Utf8(text);
    for (char& c : value)
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f)
            c = ' ';
    return value;
}

} // namespace

wxString MailTransport()
{
    const wxString onPath = FindProgram("sendmail");
    if (!onPath.empty())
        return onPath;
    for (const char* transport : SystemTransports)
        if (!FindProgram(transport).empty())
            return transport;
    return wxString();
}

std::string BrokenLockMail(const BrokenLock& lock, const wxString& reason)
{
    const wxString archiveName = lock.archive.AfterLast('/');
    std::string mail = "To: " + HeaderValue(lock.holder) + "\nSubject: Broken lock on " +
                       HeaderValue(archiveName) + "\n\nYour lock on revision " +
                       Utf8(lock.revision) + " of file " + Utf8(lock.archive) +
                       "\nhas been broken by " + Utf8(Caller()) + " for the following reason:\n" +
                       Utf8(reason);
    if (mail.back() != '\n')
        mail += '\n';
    return mail;
}

std::vector<BrokenLock> LocksBroken(const std::vector<FileTarget>& files)
{
    std::vector<BrokenLock> broken;
    for (const FileTarget& file : files) {
        const wxString archive = ArchivePath(file.name, file.directory);
        if (!file.lockHolder.empty() && !archive.empty() && !StillHeld(file, archive))
            broken.push_back({archive, file.lockHolder, file.lockRevision});
    }
    return broken;
}

void TellHolders(const std::vector<BrokenLock>& locks, const HolderNotice& notice,
                 ToolProblems& problems)
{
    if (!notice.byMail || locks.empty())
        return;
    const wxString transport = MailTransport();
    for (const BrokenLock& lock : locks) {
        const wxString notTold =
            wxString::Format(_("%s could not be told by mail that their lock on %s was broken"),
                             lock.holder, lock.archive);
        if (transport.empty()) {
            problems.Refuse(notTold + ": " + _("no mail transport is installed"));
            continue;
        }
        // -t: the holder is read from the To: header, never taken for an
        // option; -oi: a line of a single dot in the reason ends nothing.
        const ToolRun run =
            RunTool(transport.BeforeLast('/'), transport.AfterLast('/'),
                    ToolArguments({"-oi", "-t"}), {}, BrokenLockMail(lock, notice.reason));
        if (run.status == 0)
            continue;
        problems.Refuse(notTold + ":");
        if (run.status > 0)
            problems.Add(run);
        else
            problems.Refuse(wxString::Format(_("%s could not be started"), transport));
    }
}
