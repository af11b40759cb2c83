// Lining two texts up with dtl, and the unified diff between them.

#include "TextComparison.h"

#include "keyword_text.h"

#include <dtl/dtl.hpp>

#include <sys/stat.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <cwctype>
#include <unordered_map>

namespace {

// Aligns two texts and derives from that the rows of a side-by-side view, the changed spans within
// a line and a unified diff. For an alignment, lines become numbers, the shared start and end are
// cut off, dtl finds the edit script of the rest, and ChangeRows turns its steps into rows. The
// unified diff runs the same alignment with both options off and prints the rows in hunks; the
// word comparison gives tokens instead of lines to the same edit script. Line and character
// indices count from 0, and -1 marks a side without a line.
const size_t BinaryProbe = 8192;
const size_t ContextLines = 3;

// Above this many lines left to align, dtl is told to expect a large
// problem, so that it reserves its path once instead of growing it.
const size_t HugeAlignment = 10000;

// "$Name: value $" written as "$Name$", for the RCS keywords only; the
// value ends at the next '$' of the line.
std::string WithoutKeywordValues(const std::string& line)
{
    // The position at is the first byte not yet copied; each pass copies up to the end of one
    // name, and the rest of the line follows after the loop.
    std::string out;
    size_t at = 0;
    while (at < line.size()) {
        const size_t dollar = line.find('$', at);
        if (dollar == std::string::npos)
            break;
        size_t nameEnd = dollar + 1;
        while (nameEnd < line.size() && std::isalpha(static_cast<unsigned char>(line[nameEnd])))
            ++nameEnd;
        // A value needs a colon directly after the letters and a later '$' on the same line. A
        // bare "$Id$" has no colon, so it is copied as it stands.
        const size_t close = nameEnd < line.size() && line[nameEnd] == ':' ? line.find('$', nameEnd)
                                                                           : std::string::npos;
        if (close == std::string::npos ||
            !keyword_is_name(line.data() + dollar + 1, nameEnd - dollar - 1)) {
            // Goes on at the end of the letters and not behind the next '$', because that one may
            // open a keyword itself: "$x$Id: a $" first copies "$x", then finds the keyword and
            // ends as "$x$Id$".
            out.append(line, at, nameEnd - at);
            at = nameEnd;
            continue;
        }
        // Copies the text before the keyword along with '$' and the name, then closes it and skips
        // the value: "v $Id: a 1.2 $ end" becomes "v $Id$ end".
        out.append(line, at, nameEnd - at);
        out += '$';
        at = close + 1;
    }
    out.append(line, at, std::string::npos);
    return out;
}

// The cast matters for bytes above 0x7f: where char is signed they would be negative, which
// isspace does not accept.
std::string WithoutWhiteSpace(const std::string& line)
{
    std::string out;
    for (char c : line)
        if (!std::isspace(static_cast<unsigned char>(c)))
            out += c;
    return out;
}

// Each line as a number, equal numbers for lines that count as equal under
// the options, so that dtl compares numbers.
class LineKeys
{
public:
    explicit LineKeys(const ComparisonOptions& options) : m_options(options) {}

    std::vector<int> Of(const ComparedText& text)
    {
        std::vector<int> keys;
        keys.reserve(text.lines.size());
        for (size_t i = 0; i < text.lines.size(); ++i) {
            // Only the last line can lack its line feed. An empty text has no lines and so gives
            // no keys.
            const bool unterminated = i + 1 == text.lines.size() && !text.finalNewline;
            keys.push_back(Key(text.lines[i], unterminated));
        }
        return keys;
    }

private:
    // Reduces the line to what counts under the options, then looks it up among the lines seen so
    // far. Keyword values go first, so that white space inside them is gone as well. When white
    // space is ignored the missing line feed is not marked, as it is white space too.
    int Key(const std::string& line, bool unterminated)
    {
        std::string key = m_options.ignoreKeywordValues ? WithoutKeywordValues(line) : line;
        if (m_options.ignoreWhiteSpace)
            key = WithoutWhiteSpace(key);
        else if (unterminated)
            key += '\0'; // a line without its line feed differs from one with it
        // A new line gets the count of lines known before it, a known one keeps its number: lines
        // x, y, x give 0, 1, 0.
        return m_numbers.emplace(std::move(key), static_cast<int>(m_numbers.size())).first->second;
    }

    // Held by reference, so the options must outlive this object.
    const ComparisonOptions& m_options;
    std::unordered_map<std::string, int> m_numbers;
};

// Collects the lines of one change until the next common line, then
// writes them as rows: pairs first, then what one side has more.
class ChangeRows
{
public:
    explicit ChangeRows(Alignment& alignment) : m_alignment(alignment) {}

    // Removed and added lines may arrive in any mixture; each side keeps its own order, which is
    // the order they are paired in.
    void Removed(long line) { m_removed.push_back(line); }
    void Added(long line) { m_added.push_back(line); }

    void Common(long left, long right)
    {
        Flush();
        m_alignment.rows.push_back({RowKind::Same, left, right});
    }

    void Flush()
    {
        if (m_removed.empty() && m_added.empty())
            return;
        // Taken before the rows are added, so the size is the index of the first of them.
        m_alignment.changes.push_back(m_alignment.rows.size());
        const size_t paired = std::min(m_removed.size(), m_added.size());
        for (size_t i = 0; i < paired; ++i)
            m_alignment.rows.push_back({RowKind::Changed, m_removed[i], m_added[i]});
        for (size_t i = paired; i < m_removed.size(); ++i)
            m_alignment.rows.push_back({RowKind::Removed, m_removed[i], -1});
        for (size_t i = paired; i < m_added.size(); ++i)
            m_alignment.rows.push_back({RowKind::Added, -1, m_added[i]});
        m_removed.clear();
        m_added.clear();
    }

private:
    Alignment& m_alignment;
    std::vector<long> m_removed;
    std::vector<long> m_added;
};

// The shortest edit script between two sequences, as (kind, index in a,
// index in b) with indices from 0.
template <typename Element>
std::vector<std::pair<dtl::edit_t, std::pair<long, long>>> EditScript(const std::vector<Element>& a,
                                                                      const std::vector<Element>& b)
{
    dtl::Diff<Element> diff(a, b);
    if (a.size() + b.size() > HugeAlignment)
        diff.onHuge();
    diff.compose();
    std::vector<std::pair<dtl::edit_t, std::pair<long, long>>> script;
    // dtl counts from 1 and gives 0 for the side that a step does not touch. Less one, that is an
    // index from 0, or -1 for the untouched side.
    for (const auto& step : diff.getSes().getSequence())
        script.push_back({step.second.type,
                          {static_cast<long>(step.second.beforeIdx) - 1,
                           static_cast<long>(step.second.afterIdx) - 1}});
    return script;
}

} // namespace

// A line feed ends a line and does not start another: "a\nb\n" and "a\nb" both give the lines a
// and b, the second with finalNewline false. Empty input gives no lines and leaves finalNewline
// true.
ComparedText SplitText(const std::string& bytes)
{
    ComparedText text;
    // A NUL after the first 8192 bytes goes unnoticed here. The text is split into lines whether
    // it is binary or not.
    text.binary = std::memchr(bytes.data(), '\0', std::min(bytes.size(), BinaryProbe)) != nullptr;
    size_t start = 0;
    while (start < bytes.size()) {
        const size_t end = bytes.find('\n', start);
        if (end == std::string::npos) {
            text.lines.push_back(bytes.substr(start));
            text.finalNewline = false;
            break;
        }
        text.lines.push_back(bytes.substr(start, end - start));
        start = end + 1;
    }
    return text;
}

namespace {

// Which lines of each side a change takes (1) or leaves (0), with a 0
// before the first line and after the last, as diff keeps them.
struct ChangedLines
{
    std::vector<char> left;
    std::vector<char> right;
    size_t prefix = 0; // the lines both share at the start
    size_t suffix = 0; // and at the end
};

// The lines dtl's shortest edit script removes and adds; the lines both
// share at the start and the end never reach dtl.
ChangedLines ChangedByEditScript(const std::vector<int>& a, const std::vector<int>& b)
{
    size_t prefix = 0;
    while (prefix < a.size() && prefix < b.size() && a[prefix] == b[prefix])
        ++prefix;
    size_t suffix = 0;
    while (suffix < a.size() - prefix && suffix < b.size() - prefix &&
           a[a.size() - 1 - suffix] == b[b.size() - 1 - suffix])
        ++suffix;
    ChangedLines changed{std::vector<char>(a.size() + 2, 0), std::vector<char>(b.size() + 2, 0),
                         prefix, suffix};
    const std::vector<int> middleA(a.begin() + prefix, a.end() - suffix);
    const std::vector<int> middleB(b.begin() + prefix, b.end() - suffix);
    for (const auto& step : EditScript(middleA, middleB)) {
        if (step.first == dtl::SES_DELETE)
            changed.left[prefix + 1 + static_cast<size_t>(step.second.first)] = 1;
        else if (step.first == dtl::SES_ADD)
            changed.right[prefix + 1 + static_cast<size_t>(step.second.second)] = 1;
    }
    return changed;
}

// Slides each run of changed lines of one side as diff does: back while
// the line before it equals its last (joining the change before), then
// forward while its first equals the line after it (joining the next),
// and then back to where it meets a change of the other side, if it can.
// Of the edits of equal cost, diff shows the ones this leaves; the lines
// at both ends of a flag array are its sentinels.
void SlideChanges(std::vector<char>& flags, const std::vector<char>& otherFlags,
                  const std::vector<int>& keys)
{
    char* changed = flags.data() + 1;
    const char* other = otherFlags.data() + 1;
    const int* equal = keys.data();
    const long end = static_cast<long>(keys.size());
    long i = 0;
    long j = 0;
    for (;;) {
        while (i < end && !changed[i]) {
            while (other[j++])
                ;
            ++i;
        }
        if (i == end)
            break;
        long start = i;
        while (changed[++i])
            ;
        while (other[j])
            ++j;
        long corresponding;
        long length;
        do {
            length = i - start;
            while (start && equal[start - 1] == equal[i - 1]) {
                changed[--start] = 1;
                changed[--i] = 0;
                while (changed[start - 1])
                    --start;
                while (other[--j])
                    ;
            }
            corresponding = other[j - 1] ? i : end;
            while (i != end && equal[start] == equal[i]) {
                changed[start++] = 0;
                changed[i++] = 1;
                while (changed[i])
                    ++i;
                while (other[++j])
                    corresponding = i;
            }
        } while (length != i - start);
        while (corresponding < i) {
            changed[--start] = 1;
            changed[--i] = 0;
            while (other[--j])
                ;
        }
    }
}

// Slides the changes of both sides as diff does, within the lines diff
// compares: the lines both share at the start and the end are not among
// them, but for as many as the context it shows (its horizon).
void SlideAsDiff(ChangedLines& changed, const std::vector<int>& a, const std::vector<int>& b,
                 size_t horizon)
{
    const size_t leading = changed.prefix - std::min(changed.prefix, horizon);
    const size_t trailing = changed.suffix - std::min(changed.suffix, horizon);
    auto within = [leading, trailing](const std::vector<char>& flags) {
        std::vector<char> part(flags.begin() + static_cast<long>(leading),
                               flags.end() - static_cast<long>(trailing));
        part.front() = part.back() = 0;
        return part;
    };
    auto keysWithin = [leading, trailing](const std::vector<int>& keys) {
        return std::vector<int>(keys.begin() + static_cast<long>(leading),
                                keys.end() - static_cast<long>(trailing));
    };
    std::vector<char> left = within(changed.left);
    std::vector<char> right = within(changed.right);
    SlideChanges(left, right, keysWithin(a));
    SlideChanges(right, left, keysWithin(b));
    std::copy(left.begin() + 1, left.end() - 1,
              changed.left.begin() + 1 + static_cast<long>(leading));
    std::copy(right.begin() + 1, right.end() - 1,
              changed.right.begin() + 1 + static_cast<long>(leading));
}

// The rows of the changed lines: the lines neither side changed pair up
// in their order.
Alignment AlignChanged(const ChangedLines& changed, size_t leftCount, size_t rightCount)
{
    Alignment alignment;
    alignment.rows.reserve(std::max(leftCount, rightCount));
    ChangeRows rows(alignment);
    long i = 0;
    long j = 0;
    const long leftEnd = static_cast<long>(leftCount);
    const long rightEnd = static_cast<long>(rightCount);
    while (i < leftEnd || j < rightEnd) {
        if (i < leftEnd && changed.left[static_cast<size_t>(i) + 1])
            rows.Removed(i++);
        else if (j < rightEnd && changed.right[static_cast<size_t>(j) + 1])
            rows.Added(j++);
        else
            rows.Common(i++, j++);
    }
    rows.Flush();
    return alignment;
}

// The alignment, its changes slid as diff slides them for a diff with
// that many lines of context when asked.
Alignment Align(const ComparedText& left, const ComparedText& right,
                const ComparisonOptions& options, bool slid, size_t context = 0)
{
    LineKeys keys(options);
    const std::vector<int> a = keys.Of(left);
    const std::vector<int> b = keys.Of(right);
    ChangedLines changed = ChangedByEditScript(a, b);
    if (slid)
        SlideAsDiff(changed, a, b, context);
    return AlignChanged(changed, a.size(), b.size());
}

} // namespace

Alignment AlignTexts(const ComparedText& left, const ComparedText& right,
                     const ComparisonOptions& options)
{
    return Align(left, right, options, false);
}

namespace {

enum class TokenClass
{
    Word,
    Space,
    Other
};

// Whatever the locale, letters beyond ASCII belong to words.
TokenClass ClassOf(wchar_t c)
{
    // White space is asked first, otherwise wide spaces beyond ASCII would pass the test for c >
    // 0x7f and join words.
    if (std::iswspace(static_cast<wint_t>(c)))
        return TokenClass::Space;
    if (std::iswalnum(static_cast<wint_t>(c)) || c == L'_' || c > 0x7f)
        return TokenClass::Word;
    return TokenClass::Other;
}

// The spans cover the line without gaps, ends exclusive: "a_1 += b" gives 0-3, 3-4, 4-5, 5-6, 6-7
// and 7-8. The characters '+' and '=' stay apart because Other never forms a run.
std::vector<CharacterSpan> Tokens(const std::wstring& line)
{
    std::vector<CharacterSpan> tokens;
    size_t at = 0;
    while (at < line.size()) {
        const TokenClass kind = ClassOf(line[at]);
        size_t end = at + 1;
        if (kind != TokenClass::Other)
            while (end < line.size() && ClassOf(line[end]) == kind)
                ++end;
        tokens.push_back({at, end});
        at = end;
    }
    return tokens;
}

// Joins a span to the one it touches, so that 0-3 and 3-4 become 0-4. This relies on spans
// arriving in ascending order, as the edit script delivers them.
void AddSpan(std::vector<CharacterSpan>& spans, const CharacterSpan& span)
{
    if (!spans.empty() && spans.back().end == span.begin)
        spans.back().end = span.end;
    else
        spans.push_back(span);
}

} // namespace

// Numbers the tokens of both lines from one map and keeps only those that the script deletes or
// adds. "foo = 1" and "foo = 2" become 0 1 2 1 3 and 0 1 2 1 4, which gives the span 6-7 on each
// side.
ChangedWords FindChangedWords(const std::wstring& left, const std::wstring& right)
{
    const std::vector<CharacterSpan> leftTokens = Tokens(left);
    const std::vector<CharacterSpan> rightTokens = Tokens(right);
    std::unordered_map<std::wstring, int> numbers;
    auto numbered = [&numbers](const std::wstring& line, const std::vector<CharacterSpan>& tokens) {
        std::vector<int> keys;
        for (const CharacterSpan& token : tokens)
            keys.push_back(numbers
                               .emplace(line.substr(token.begin, token.end - token.begin),
                                        static_cast<int>(numbers.size()))
                               .first->second);
        return keys;
    };
    const std::vector<int> a = numbered(left, leftTokens);
    const std::vector<int> b = numbered(right, rightTokens);

    ChangedWords words;
    for (const auto& step : EditScript(a, b)) {
        if (step.first == dtl::SES_DELETE)
            AddSpan(words.left, leftTokens[static_cast<size_t>(step.second.first)]);
        else if (step.first == dtl::SES_ADD)
            AddSpan(words.right, rightTokens[static_cast<size_t>(step.second.second)]);
    }
    return words;
}

namespace {

// The hunks of a unified diff over the exact alignment: each change with up
// to three common lines either side, changes closer than that joined.
class UnifiedWriter
{
public:
    UnifiedWriter(const ComparedText& older, const ComparedText& newer, std::string& out)
        : m_older(older), m_newer(newer), m_out(out)
    {}

    // Writes the rows from first up to but not including last. The body is built before the
    // header, because the header needs the line counts of both sides.
    void Hunk(const std::vector<AlignedRow>& rows, size_t first, size_t last)
    {
        std::string body;
        size_t olderCount = 0;
        size_t newerCount = 0;
        long olderStart = -1;
        long newerStart = -1;
        std::vector<long> removed;
        std::vector<long> added;
        // A unified diff shows all removed lines of a change before the added ones, while the rows
        // hold them in pairs. They are therefore held back until the next common line or the end
        // of the hunk.
        auto flushChange = [&] {
            for (long line : removed)
                Line(body, '-', m_older, line);
            for (long line : added)
                Line(body, '+', m_newer, line);
            removed.clear();
            added.clear();
        };
        for (size_t i = first; i < last; ++i) {
            const AlignedRow& row = rows[i];
            if (row.left >= 0) {
                ++olderCount;
                if (olderStart < 0)
                    olderStart = row.left;
            }
            if (row.right >= 0) {
                ++newerCount;
                if (newerStart < 0)
                    newerStart = row.right;
            }
            if (row.kind == RowKind::Same) {
                flushChange();
                Line(body, ' ', m_older, row.left);
                continue;
            }
            if (row.left >= 0)
                removed.push_back(row.left);
            if (row.right >= 0)
                added.push_back(row.right);
        }
        flushChange();
        m_out += "@@ -" + Range(olderStart, olderCount, LinesBefore(rows, first, true)) + " +" +
                 Range(newerStart, newerCount, LinesBefore(rows, first, false)) + " @@\n" + body;
    }

private:
    static void Line(std::string& body, char mark, const ComparedText& text, long index)
    {
        const size_t line = static_cast<size_t>(index);
        body += mark;
        body += text.lines[line];
        body += '\n';
        // The line feed just written is not in the text; this marker tells patch to leave it out
        // again.
        if (line + 1 == text.lines.size() && !text.finalNewline)
            body += "\\ No newline at end of file\n";
    }

    // How many lines of one side come before a row.
    static long LinesBefore(const std::vector<AlignedRow>& rows, size_t row, bool older)
    {
        // Walks back over rows where this side has only a filler. The index plus one is both the
        // count of lines so far and the number, from 1, of the nearest line; 0 means the side has
        // none before.
        for (size_t i = row; i > 0; --i) {
            const long line = older ? rows[i - 1].left : rows[i - 1].right;
            if (line >= 0)
                return line + 1;
        }
        return 0;
    }

    // "start,count", "start" for one line; an empty range names the line
    // before it.
    static std::string Range(long start, size_t count, long before)
    {
        // Three lines added to an empty text give "0,0" for the older side and "1,3" for the
        // newer.
        if (count == 0)
            return std::to_string(before) + ",0";
        if (count == 1)
            return std::to_string(start + 1);
        return std::to_string(start + 1) + "," + std::to_string(count);
    }

    const ComparedText& m_older;
    const ComparedText& m_newer;
    std::string& m_out;
};

} // namespace

UnifiedHunks UnifiedDiffHunks(const ComparedText& older, const ComparedText& newer, size_t context)
{
    const Alignment alignment = Align(older, newer, {false, false}, true, context);
    const std::vector<AlignedRow>& rows = alignment.rows;
    UnifiedHunks hunks;
    for (const AlignedRow& row : rows) {
        hunks.removed += row.kind != RowKind::Same && row.left >= 0;
        hunks.added += row.kind != RowKind::Same && row.right >= 0;
    }
    UnifiedWriter writer(older, newer, hunks.text);
    auto endOf = [&rows](size_t row) {
        while (row < rows.size() && rows[row].kind != RowKind::Same)
            ++row;
        return row;
    };
    const std::vector<size_t>& changes = alignment.changes;
    size_t change = 0;
    while (change < changes.size()) {
        const size_t first = changes[change] - std::min(changes[change], context);
        size_t end = endOf(changes[change]);
        // Changes with no more common lines between them than their two
        // contexts share one hunk.
        for (++change; change < changes.size() && changes[change] - end <= 2 * context; ++change)
            end = endOf(changes[change]);
        writer.Hunk(rows, first, std::min(rows.size(), end + context));
    }
    return hunks;
}

std::string UnifiedDiff(const ComparedText& older, const ComparedText& newer,
                        const std::string& olderHeader, const std::string& newerHeader)
{
    const UnifiedHunks hunks = UnifiedDiffHunks(older, newer, ContextLines);
    if (hunks.text.empty())
        return std::string();
    return "--- " + olderHeader + "\n+++ " + newerHeader + "\n" + hunks.text;
}

std::string PatchHeader(const std::string& name, const std::string& path)
{
    struct stat facts;
    // Without a file to ask, the header is the bare name with no tab or date.
    if (stat(path.c_str(), &facts) != 0)
        return name;
    struct tm local;
    localtime_r(&facts.st_mtim.tv_sec, &local);
    char date[64];
    char zone[16];
    std::strftime(date, sizeof date, "%Y-%m-%d %H:%M:%S", &local);
    std::strftime(zone, sizeof zone, "%z", &local);
    char nanoseconds[16];
    // Padded to nine digits because it is a decimal fraction: 5000 nanoseconds must read
    // .000005000. The blank at the end separates it from the zone.
    std::snprintf(nanoseconds, sizeof nanoseconds, ".%09ld ", facts.st_mtim.tv_nsec);
    return name + "\t" + date + nanoseconds + zone;
}

std::string AbsentFileHeader(const std::string& name)
{
    return name + "\t1970-01-01 00:00:00.000000000 +0000";
}
