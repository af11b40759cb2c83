// The words of a row's status and the Show choices' rules.

#include "RowStatus.h"

#include <wx/intl.h>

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

const char* StatusWord(const FileRow& row)
{
    return row.unreadable ? wxTRANSLATE("failure") : StatusWordOf(row.status);
}

const char* const StatusWords[] = {wxTRANSLATE("Not versioned"),     wxTRANSLATE("Missing"),
                                   wxTRANSLATE("Unmodified"),        wxTRANSLATE("Locally changed"),
                                   wxTRANSLATE("Updated on server"), wxTRANSLATE("Archive busy"),
                                   wxTRANSLATE("Unknown"),           wxTRANSLATE("failure")};
const size_t StatusWordCount = sizeof StatusWords / sizeof StatusWords[0];

bool Shows(FileFilter filter, const FileRow& file)
{
    if (filter == FileFilter::All)
        return true;
    if (filter == FileFilter::Versioned)
        return file.unreadable || !(file.status & STATUS_NOT_VERSIONED);
    if (file.unreadable)
        return false;
    switch (filter) {
    case FileFilter::Changed:
        return file.status & (STATUS_LOCALLY_CHANGED | STATUS_UPDATED_ON_SERVER | STATUS_MISSING);
    case FileFilter::Locked:
        return file.status & (STATUS_LOCKED_BY_CURRENT_USER | STATUS_LOCKED_BY_SOMEONE_ELSE);
    case FileFilter::LockedByMe:
        return file.status & STATUS_LOCKED_BY_CURRENT_USER;
    case FileFilter::LockedByOthers:
        return file.status & STATUS_LOCKED_BY_SOMEONE_ELSE;
    default:
        return file.status & STATUS_NOT_VERSIONED;
    }
}
