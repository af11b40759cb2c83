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

// The bytes a reader of many archives keeps for all of them, so that the
// buffer is grown once, not allocated and zeroed for every archive.
const size_t FirstBufferSize = 64 * 1024;

// Reads the regular file open as fd to its end into the buffer data, from
// its start, and closes it; filled is then the count of bytes read. The
// buffer grows when the file fills it and keeps its size.
bool ReadRegular(int fd, std::string& data, size_t& filled)
{
    if (data.size() < FirstBufferSize)
        data.resize(FirstBufferSize);
    filled = 0;
    bool read = true;
    for (;;) {
        if (filled == data.size())
            data.resize(data.size() * 2);
        const ssize_t got = ::read(fd, &data[filled], data.size() - filled);
        if (got < 0 && errno == EINTR)
            continue;
        read = got >= 0;
        filled += got > 0 ? static_cast<size_t>(got) : 0;
        // A regular file gives less than asked only at its end.
        if (got <= 0 || filled < data.size())
            break;
    }
    close(fd);
    return read;
}

// Reads the open file fd to its end into data and closes it; only a
// regular file is read.
bool ReadOpened(int fd, std::string& data)
{
    struct stat st;
    size_t filled = 0;
    const bool regular = fstat(fd, &st) == 0 && S_ISREG(st.st_mode);
    if (!regular)
        close(fd);
    const bool read = regular && ReadRegular(fd, data, filled);
    data.resize(filled);
    return read;
}

// Opening a FIFO to read would wait for a writer forever: it is opened
// without waiting, and then not read.
bool ReadWhole(const std::string& path, std::string& data)
{
    const int fd = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    return fd >= 0 && ReadOpened(fd, data);
}

std::string_view View(Span span)
{
    return span.begin ? std::string_view(span.begin, static_cast<size_t>(span.end - span.begin))
                      : std::string_view();
}

// The archive's revisions, read into data; false with error set when the
// archive cannot be read. The tree is the caller's to free.
bool ReadTree(const std::string& archivePath, std::string& data, ArchiveTree& tree,
              std::string& error)
{
    if (ReadWhole(archivePath, data) &&
        archive_tree_parse(data.data(), data.size(), &tree) == TREE_OK)
        return true;
    error = "The archive " + archivePath + " cannot be read.";
    return false;
}

// What each revision of the tree was made from, by position: the older
// revision on the trunk, the one before it on a branch, the revision a
// branch grows at for the branch's first; none for the first revision.
std::vector<Span> Predecessors(const ArchiveTree& tree)
{
    std::vector<Span> made(tree.count, Span{nullptr, nullptr});
    // Each revision's position by its number, sorted; made when a branch
    // first needs it (most archives have none).
    std::vector<std::pair<std::string_view, size_t>> position;
    const auto madeFrom = [&](std::string_view number, Span from) {
        if (position.empty()) {
            position.reserve(tree.count);
            for (size_t i = 0; i < tree.count; ++i)
                position.emplace_back(View(tree.revisions[i].number), i);
            std::sort(position.begin(), position.end());
        }
        const auto found =
            std::lower_bound(position.begin(), position.end(), std::make_pair(number, size_t{0}));
        if (found != position.end() && found->first == number)
            made[found->second] = from;
    };
    for (size_t i = 0; i < tree.count; ++i) {
        const Revision& revision = tree.revisions[i];
        if (View(revision.next).empty())
            continue;
        if (std::count(revision.number.begin, revision.number.end, '.') == 1)
            made[i] = revision.next;
        else
            madeFrom(View(revision.next), revision.number);
    }
    for (size_t i = 0; i < tree.count; ++i) {
        const Span branches = tree.revisions[i].branches;
        for (const char* p = branches.begin; p && p < branches.end;) {
            const char* first = p;
            while (p < branches.end && !std::isspace(static_cast<unsigned char>(*p)))
                ++p;
            if (p > first)
                madeFrom(std::string_view(first, static_cast<size_t>(p - first)),
                         tree.revisions[i].number);
            while (p < branches.end && std::isspace(static_cast<unsigned char>(*p)))
                ++p;
        }
    }
    return made;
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

std::string LogText(std::string_view stored)
{
    std::string log;
    log.reserve(stored.size());
    for (size_t at = 0; at < stored.size();) {
        const size_t quote = stored.find('@', at);
        if (quote == std::string_view::npos) {
            log.append(stored.substr(at));
            break;
        }
        log.append(stored.substr(at, quote + 1 - at));
        at = quote + (quote + 1 < stored.size() && stored[quote + 1] == '@' ? 2 : 1);
    }
    return log;
}

bool ReadRevisionNotes(const std::string& archivePath, RevisionNotes& found, std::string& error)
{
    found = RevisionNotes();
    std::string data;
    ArchiveTree tree;
    if (!ReadTree(archivePath, data, tree, error))
        return false;
    const std::vector<Span> made = Predecessors(tree);
    for (size_t i = 0; i < tree.count; ++i) {
        const Revision& revision = tree.revisions[i];
        RevisionNote& note = found.revisions[Text(revision.number)];
        note.log = LogText(View(revision.log));
        note.author = Text(revision.author);
        note.date = DateOf(revision);
        note.predecessor = Text(made[i]);
    }
    if (const Revision* checkedOut = archive_tree_checked_out(&tree))
        found.checkedOut = Text(checkedOut->number);
    archive_tree_free(&tree);
    return true;
}

bool ForEachRevision(int fd, std::string& data,
                     const std::function<void(const RevisionFacts&)>& each)
{
    ArchiveTree tree;
    size_t filled = 0;
    if (!ReadRegular(fd, data, filled) || archive_tree_parse(data.data(), filled, &tree) != TREE_OK)
        return false;
    const std::vector<Span> made = Predecessors(tree);
    for (size_t i = 0; i < tree.count; ++i) {
        const Revision& revision = tree.revisions[i];
        each({View(revision.number), View(made[i]), View(revision.author), View(revision.date),
              View(revision.log)});
    }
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
