// A file's revision log as rlog writes it, parsed.

#ifndef KESTROW_RCS_REVISIONLOG_H
#define KESTROW_RCS_REVISIONLOG_H

#include <wx/arrstr.h>
#include <wx/string.h>

#include <memory>
#include <vector>

// One revision of a file's log, as the history shows it.
struct RevisionLogRow
{
    wxString revision;    // the number alone, without a lock note
    wxString description; // the log message, its lines joined by single blanks
    wxString date;        // the first 16 characters of the date field
    wxString author;      // at most 16 characters
    wxString tags;        // the symbolic names on this revision (and, on a branch's
                          // first revision, on the branch), joined by ", "
    wxString message;     // the log message as written, its lines joined by line feeds
};

// A lock on a revision, as the log's header lists it.
struct RevisionLock
{
    wxString holder;
    wxString revision;
};

struct RevisionLog
{
    std::vector<RevisionLogRow> rows; // in log order, newest first
    wxArrayString symbols;            // "name:revision", in log order
    wxString head;                    // the head revision
    wxString defaultBranch;           // the default branch, empty for none
    std::vector<RevisionLock> locks;  // in log order
    wxString keywordMode;             // how co expands keywords: "kv", "b", ... as rcs -k names it
};

// Reads the lines that rlog writes for one file: the symbolic names of its
// header, its head, default branch, locks and keyword mode, then one row per revision
// entry. Lines that fit no rule are skipped; an entry without a closing
// separator line keeps an empty description. The description holds every
// line of the entry after its date line; the message leaves out the
// branches line that rlog writes right after the date line.
RevisionLog ParseRevisionLog(const wxArrayString& lines);

// The same reading a line at a time, as the lines come.
class RevisionLogReader
{
public:
    RevisionLogReader();
    ~RevisionLogReader();

    void Read(const wxString& line);
    // What the lines so far say; the reader is spent.
    RevisionLog Take() { return std::move(m_log); }

private:
    enum class State
    {
        Header,
        Symbols,
        Locks,
        Entry
    };
    class TagIndex;

    State ReadHeaderLine(const wxString& line);
    void ReserveRows(const wxString& line);
    void ReadEntryLine(const wxString& line);

    RevisionLog m_log;
    State m_state = State::Header;
    wxString m_description;
    wxString m_message;
    bool m_messageStarted = false; // even by an empty line
    bool m_afterDate = false;
    std::unique_ptr<TagIndex> m_tags;
};

#endif
