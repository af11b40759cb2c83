// Who brought each line of a revision in.

#ifndef KESTROW_RCS_ANNOTATE_H
#define KESTROW_RCS_ANNOTATE_H

#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <vector>

// Who brought each line of a revision in: computed from the archive alone,
// in one read of it, with no tool run per revision.

struct AnnotatedLine
{
    std::string revision; // the revision that brought the line in, e.g. "1.4" or "1.2.1.3"
    std::string author;   // as the archive records it
    std::string date; // "YYYY/MM/DD HH:MM:SS" as the archive records it (a two-digit year of an old
                      // archive as 19YY)
    std::string
        text; // the line as the archive stores it, keywords unexpanded, without its line end
};

// Annotates `revision` of the archive at `archivePath`; an empty revision means the one co checks
// out. Returns true and fills `lines`; otherwise returns false, leaves `lines` empty and sets
// `error` to one sentence.
bool AnnotateArchive(const std::string& archivePath, const std::string& revision,
                     std::vector<AnnotatedLine>& lines, std::string& error);

// What a window on the annotations shows of a revision besides its lines.
struct RevisionNote
{
    std::string log;         // the log message, "@@" read as "@"
    std::string predecessor; // the revision it was made from, "" for the first
    std::string author;      // as the archive records it
    std::string date;        // "YYYY/MM/DD HH:MM:SS", UTC, as AnnotatedLine's
};

struct RevisionNotes
{
    std::map<std::string, RevisionNote> revisions; // every revision, by number
    std::string checkedOut; // the revision co checks out when asked for none, or ""
};

// The notes of the archive at archivePath. Returns false with error set to
// one sentence when the archive cannot be read.
bool ReadRevisionNotes(const std::string& archivePath, RevisionNotes& notes, std::string& error);

// One revision as the archive stores it, for a reader of every revision
// of many archives: views into the archive's bytes, valid during the call.
struct RevisionFacts
{
    std::string_view number;
    std::string_view predecessor; // the revision it was made from, empty for the first
    std::string_view author;
    std::string_view date; // "YYYY.MM.DD.HH.MM.SS" (or a two-digit year), as stored
    std::string_view log;  // with '@' written as "@@"
};

// Reads the archive open as fd, a regular file, into the buffer data (the
// caller's, so that a reader of many archives reuses it; its size is then
// the buffer's, not the archive's), closes fd, and calls each with every
// revision. False when the archive cannot be read.
bool ForEachRevision(int fd, std::string& data,
                     const std::function<void(const RevisionFacts&)>& each);

// A log message as the archive stores it, with "@@" read as "@".
std::string LogText(std::string_view stored);

#endif
