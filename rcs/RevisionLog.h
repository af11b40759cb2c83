// A file's revision log as rlog writes it, parsed.

#ifndef KESTROW_RCS_REVISIONLOG_H
#define KESTROW_RCS_REVISIONLOG_H

#include <wx/arrstr.h>
#include <wx/string.h>

#include <vector>

// One revision of a file's log, as the history shows it.
struct RevisionLogRow
{
    wxString revision;    // the number alone, without a lock note
    wxString description; // the log message, its lines joined by single blanks
    wxString date;        // the first 16 characters of the date field
    wxString author;      // at most 16 characters
    wxString tags;        // the symbolic names on this revision, joined by ", "
};

struct RevisionLog
{
    std::vector<RevisionLogRow> rows; // in log order, newest first
    wxArrayString symbols;            // "name:revision", in log order
};

// Reads the lines that rlog writes for one file: the symbolic names of its
// header, then one row per revision entry. Lines that fit no rule are
// skipped; an entry without a closing separator line keeps an empty
// description.
RevisionLog ParseRevisionLog(const wxArrayString& lines);

#endif
