// Who brought each line of a revision in, from the archive alone.

#include "Annotate.h"

#include "archive_tree.h"
#include "keyword_text.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

std::string Text(Span span)
{
    return span.begin ? std::string(span.begin, span.end) : std::string();
}

// The revision's date as co writes it; an unreadable one as the archive
// has it.
std::string DateOf(const Revision& revision)
{
    char date[KEYWORD_DATE_SIZE];
    const size_t length = static_cast<size_t>(revision.date.end - revision.date.begin);
    if (revision.date.begin && keyword_log_date(revision.date.begin, length, date, sizeof date))
        return date;
    return Text(revision.date);
}

// Only a regular file is read: opening a FIFO for reading would wait for
// a writer forever.
bool ReadWhole(const std::string& path, std::string& data)
{
    const int fd = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return false;
    struct stat st;
    bool read = fstat(fd, &st) == 0 && S_ISREG(st.st_mode);
    data.clear();
    if (read)
        data.reserve(static_cast<size_t>(st.st_size));
    char buffer[65536];
    while (read) {
        const ssize_t got = ::read(fd, buffer, sizeof buffer);
        if (got > 0)
            data.append(buffer, static_cast<size_t>(got));
        else if (got == 0)
            break;
        else if (errno != EINTR)
            read = false;
    }
    close(fd);
    return read;
}

// Fills lines from text; the tree and text are the caller's to release.
void Convert(const AnnotatedText& text, std::vector<AnnotatedLine>& lines)
{
    lines.reserve(text.count);
    for (size_t i = 0; i < text.count; ++i) {
        std::string line(text.lines[i].text, text.lines[i].length);
        if (!line.empty() && line.back() == '\n')
            line.pop_back();
        const Revision& origin = *text.origins[i];
        lines.push_back({Text(origin.number), Text(origin.author), DateOf(origin), line});
    }
}

} // namespace

bool ReadRevisionNotes(const std::string& archivePath, RevisionNotes& found, std::string& error)
{
    found = RevisionNotes();
    std::map<std::string, RevisionNote>& notes = found.revisions;
    std::string data;
    ArchiveTree tree;
    if (!ReadWhole(archivePath, data) ||
        archive_tree_parse(data.data(), data.size(), &tree) != TREE_OK) {
        error = "The archive " + archivePath + " cannot be read.";
        return false;
    }
    for (size_t i = 0; i < tree.count; ++i) {
        const Revision& revision = tree.revisions[i];
        std::string log;
        log.reserve(static_cast<size_t>(revision.log.end - revision.log.begin));
        for (const char* p = revision.log.begin; p && p < revision.log.end; ++p) {
            log += *p;
            if (*p == '@' && p + 1 < revision.log.end && p[1] == '@')
                ++p;
        }
        RevisionNote& note = notes[Text(revision.number)];
        note.log = log;
        note.author = Text(revision.author);
        note.date = DateOf(revision);
        // The older revision on the trunk, or the next one on a branch.
        const std::string next = Text(revision.next);
        if (next.empty())
            continue;
        const bool trunk = std::count(revision.number.begin, revision.number.end, '.') == 1;
        if (trunk)
            notes[Text(revision.number)].predecessor = next;
        else
            notes[next].predecessor = Text(revision.number);
    }
    // A branch's first revision was made from the revision it grows at.
    for (size_t i = 0; i < tree.count; ++i) {
        const Span branches = tree.revisions[i].branches;
        for (const char* p = branches.begin; p && p < branches.end;) {
            const char* first = p;
            while (p < branches.end && !std::isspace(static_cast<unsigned char>(*p)))
                ++p;
            if (p > first)
                notes[std::string(first, p)].predecessor = Text(tree.revisions[i].number);
            while (p < branches.end && std::isspace(static_cast<unsigned char>(*p)))
                ++p;
        }
    }
    if (const Revision* checkedOut = archive_tree_checked_out(&tree))
        found.checkedOut = Text(checkedOut->number);
    archive_tree_free(&tree);
    return true;
}

bool AnnotateArchive(const std::string& archivePath, const std::string& revision,
                     std::vector<AnnotatedLine>& lines, std::string& error)
{
    lines.clear();
    std::string data;
    if (!ReadWhole(archivePath, data)) {
        error = "The archive " + archivePath + " cannot be read.";
        return false;
    }
    ArchiveTree tree;
    const int parsed = archive_tree_parse(data.data(), data.size(), &tree);
    if (parsed != TREE_OK) {
        error = parsed == TREE_OUT_OF_MEMORY ? "There is not enough memory to read the archive."
                                             : "The archive is damaged or cut short.";
        return false;
    }
    if (Text(tree.expand) == "b") {
        archive_tree_free(&tree);
        error = "The archive holds a binary file, which has no lines to annotate.";
        return false;
    }
    const Revision* wanted = revision.empty()
                                 ? archive_tree_checked_out(&tree)
                                 : archive_tree_find(&tree, revision.data(), revision.size());
    if (!wanted) {
        archive_tree_free(&tree);
        error = revision.empty() ? "The archive holds no revision to check out."
                                 : "The archive has no revision " + revision + ".";
        return false;
    }
    AnnotatedText text;
    const int result = archive_tree_annotate(&tree, wanted, &text);
    if (result == TREE_OK) {
        Convert(text, lines);
        annotated_text_free(&text);
    } else {
        error = result == TREE_OUT_OF_MEMORY ? "There is not enough memory to annotate the archive."
                                             : "The archive is damaged: an edit of a revision does "
                                               "not fit the text it edits.";
    }
    archive_tree_free(&tree);
    return result == TREE_OK;
}
