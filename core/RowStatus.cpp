// The words of a row's status and the Show choices' rules.

#include "RowStatus.h"

#include <wx/intl.h>

#include <cerrno>
#include <cstring>

// Tests the flags from top to bottom and lets the first match win, so a row with several bits set
// still gets one word: STATUS_MISSING together with STATUS_UPDATED_ON_SERVER gives "Missing".
// Reordering the tests changes what such rows say. Lock flags play no part, and flags that match
// no test give "Unknown". The literal comes back untranslated, since wxTRANSLATE only marks it for
// the message catalog.
const char* StatusWordOf(uint32_t flags)
{
    if (flags & STATUS_ARCHIVE_BUSY)
        return wxTRANSLATE("Archive busy");
    if (flags & STATUS_NOT_VERSIONED)
        return wxTRANSLATE("Not versioned");
    if (flags & STATUS_MISSING)
        return wxTRANSLATE("Missing");
    if (flags & STATUS_UNMODIFIED)
        return wxTRANSLATE("Unmodified");
    if (flags & STATUS_LOCALLY_CHANGED)
        return wxTRANSLATE("Locally changed");
    if (flags & STATUS_UPDATED_ON_SERVER)
        return wxTRANSLATE("Updated on server");
    return wxTRANSLATE("Unknown");
}

// An unreadable row is a failure whatever its flags hold; they are not looked at.
const char* StatusWord(const FileRow& row)
{
    return row.unreadable ? wxTRANSLATE("failure") : StatusWordOf(row.status);
}

namespace {

// Looks the text up at run time. Callers wrap their literals in wxTRANSLATE so that the catalog
// tools find them, and format strings pass through here before they are filled in, so a
// translation has to keep each %s.
wxString Said(const char* text, bool translated)
{
    return translated ? wxGetTranslation(text) : wxString(text);
}

bool Refused(int error)
{
    return error == EACCES || error == EPERM;
}

// What the system said, in the words a user reads: the common refusal in
// the program's own words, any other as the system puts it.
wxString SystemReason(int error, bool translated)
{
    // The translated flag governs only the program's own words; the text from strerror is taken as
    // it comes.
    return Refused(error) ? Said(wxTRANSLATE("permission denied"), translated)
                          : wxString::FromUTF8(std::strerror(error));
}

wxString FailureReason(const FileRow& row, bool translated)
{
    const wxString revision = wxString::FromUTF8(row.head.c_str());
    switch (row.problem) {
    case ARCHIVE_PROBLEM_CANNOT_OPEN:
    case ARCHIVE_PROBLEM_CANNOT_READ:
        // A refusal needs no more words than the system's reason.
        return Refused(row.problemErrno)
                   ? SystemReason(row.problemErrno, translated)
                   : wxString::Format(
                         Said(wxTRANSLATE("the archive cannot be read: %s"), translated),
                         SystemReason(row.problemErrno, translated));
    case ARCHIVE_PROBLEM_NOT_A_FILE:
        return Said(wxTRANSLATE("the archive is not a regular file"), translated);
    case ARCHIVE_PROBLEM_NOT_RCS:
        return Said(wxTRANSLATE("not an RCS archive"), translated);
    case ARCHIVE_PROBLEM_NO_SYMBOLS:
        return Said(wxTRANSLATE("the archive has no list of symbolic names"), translated);
    case ARCHIVE_PROBLEM_NO_LOCKS:
        return Said(wxTRANSLATE("the archive has no list of locks"), translated);
    case ARCHIVE_PROBLEM_ENDS_EARLY:
        // A head revision, when the row has one, is named: with head 1.4 the text ends in
        // "revision 1.4".
        return revision.empty()
                   ? Said(wxTRANSLATE("the archive ends before its head revision"), translated)
                   : wxString::Format(
                         Said(wxTRANSLATE("the archive ends before the text of revision %s"),
                              translated),
                         revision);
    case ARCHIVE_PROBLEM_REVISION_MISSING:
        return Said(wxTRANSLATE("the default branch holds no revision"), translated);
    case ARCHIVE_PROBLEM_OUT_OF_MEMORY:
        return Said(wxTRANSLATE("not enough memory to read the archive"), translated);
    case ARCHIVE_PROBLEM_WORKING_FILE:
        return wxString::Format(
            Said(wxTRANSLATE("the working file cannot be read: %s"), translated),
            SystemReason(row.problemErrno, translated));
    // Also catches a problem code that has no case above, so a new code is told in these general
    // words until it gets its own.
    default:
        return revision.empty()
                   ? Said(wxTRANSLATE("the archive is damaged"), translated)
                   : wxString::Format(
                         Said(wxTRANSLATE("revision %s cannot be built from the archive"),
                              translated),
                         revision);
    }
}

// "Updated on server" reads as if someone had checked in a newer revision;
// more often the file was edited without a lock, as root may.
wxString UpdateReason(const FileRow& row, bool translated)
{
    // Without a held revision there are no two numbers to compare. Otherwise head 1.5 and held 1.3
    // give "newer revision 1.5 checked in; your file is 1.3".
    if (row.heldRevision.empty())
        return Said(wxTRANSLATE("changed without a lock"), translated);
    return wxString::Format(
        Said(wxTRANSLATE("newer revision %s checked in; your file is %s"), translated),
        wxString::FromUTF8(row.head.c_str()), wxString::FromUTF8(row.heldRevision.c_str()));
}

} // namespace

// Tests unreadable first, as StatusWord does, so a failure's word and its reason go together. Rows
// that are neither unreadable nor updated on the server get an empty text.
wxString StatusReason(const FileRow& row, bool translated)
{
    if (row.unreadable)
        return FailureReason(row, translated);
    if (row.status & STATUS_UPDATED_ON_SERVER)
        return UpdateReason(row, translated);
    return wxString();
}

// The revision is added only when the lock is on another one, as in "holder (1.2)"; with no holder
// the text is empty, whatever the flags say.
std::string LockText(const FileRow& row)
{
    if (row.lockHolder.empty() || !(row.status & STATUS_LOCK_ON_OTHER_REVISION))
        return row.lockHolder;
    return row.lockHolder + " (" + row.lockRevision + ")";
}

// These repeat the literals that StatusWordOf and StatusWord return, so a word changed there has
// to change here too. The order here is not the order of the tests.
const char* const StatusWords[] = {wxTRANSLATE("Not versioned"),     wxTRANSLATE("Missing"),
                                   wxTRANSLATE("Unmodified"),        wxTRANSLATE("Locally changed"),
                                   wxTRANSLATE("Updated on server"), wxTRANSLATE("Archive busy"),
                                   wxTRANSLATE("Unknown"),           wxTRANSLATE("failure")};
const size_t StatusWordCount = sizeof StatusWords / sizeof StatusWords[0];

// The order of the tests matters: All and Versioned are settled before unreadable rows are turned
// away, so a failure shows under those two choices and under no other.
bool Shows(FileFilter filter, const FileRow& file)
{
    if (filter == FileFilter::All)
        return true;
    // An unreadable row counts as versioned even if its flags say otherwise.
    if (filter == FileFilter::Versioned)
        return file.unreadable || !(file.status & STATUS_NOT_VERSIONED);
    if (file.unreadable)
        return false;
    switch (filter) {
    case FileFilter::Changed:
        // One of the three bits is enough; the masked value turns into true when it is not zero.
        return file.status & (STATUS_LOCALLY_CHANGED | STATUS_UPDATED_ON_SERVER | STATUS_MISSING);
    case FileFilter::Locked:
        return file.status & (STATUS_LOCKED_BY_CURRENT_USER | STATUS_LOCKED_BY_SOMEONE_ELSE);
    case FileFilter::LockedByMe:
        return file.status & STATUS_LOCKED_BY_CURRENT_USER;
    case FileFilter::LockedByOthers:
        return file.status & STATUS_LOCKED_BY_SOMEONE_ELSE;
    default:
        // A filter value without a case of its own ends up here and lists the files that are not
        // versioned.
        return file.status & STATUS_NOT_VERSIONED;
    }
}
