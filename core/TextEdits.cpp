// Edits of compared texts, line by line, and their undo history.

#include "TextEdits.h"

#include <algorithm>

namespace {

// Whether the line ends with a line feed in the text.
bool Terminated(const ComparedText& text, size_t line)
{
    // Comparing line + 1 rather than size() - 1 keeps an empty text from wrapping round to a huge
    // index.
    return line + 1 < text.lines.size() || text.finalNewline;
}

// The lines [first, end) of the text.
std::vector<std::string> LinesOf(const ComparedText& text, size_t first, size_t end)
{
    return std::vector<std::string>(text.lines.begin() + static_cast<std::ptrdiff_t>(first),
                                    text.lines.begin() + static_cast<std::ptrdiff_t>(end));
}

// ApplyEdit and UndoEdit both go through here, with the two sides of the edit swapped. Nothing
// checks that the lines taken out are those the edit recorded; only their place and count are
// used.
void Replace(ComparedText& text, size_t first, size_t count, const std::vector<std::string>& lines,
             bool finalNewline)
{
    const auto at = text.lines.begin() + static_cast<std::ptrdiff_t>(first);
    text.lines.erase(at, at + static_cast<std::ptrdiff_t>(count));
    // The erase made the iterator at invalid, so the position is worked out afresh.
    text.lines.insert(text.lines.begin() + static_cast<std::ptrdiff_t>(first), lines.begin(),
                      lines.end());
    text.finalNewline = finalNewline;
}

// Whether next continues the typing of last on the same line.
bool ContinuesTyping(const EditStep& last, const EditStep& next)
{
    const LineEdit& a = last.edit;
    const LineEdit& b = next.edit;
    // Two steps chain when the second starts from exactly the line the first left: "a" to "ab",
    // then "ab" to "abc". An edit that adds or removes a line, as a typed line feed does, breaks
    // the chain.
    return last.text == next.text && a.first == b.first && a.removed.size() == 1 &&
           a.added.size() == 1 && b.removed.size() == 1 && b.added.size() == 1 &&
           a.added[0] == b.removed[0] && a.finalNewlineAfter == b.finalNewlineBefore;
}

} // namespace

std::string JoinText(const ComparedText& text)
{
    size_t size = 0;
    for (const std::string& line : text.lines)
        size += line.size() + 1;
    // The size counts a line feed for each line, one byte too many when the last line has none.
    std::string bytes;
    bytes.reserve(size);
    for (size_t line = 0; line < text.lines.size(); ++line) {
        bytes += text.lines[line];
        if (Terminated(text, line))
            bytes += '\n';
    }
    return bytes;
}

TextPlace EndOf(const ComparedText& text)
{
    // An empty text goes this way whatever its flag, as it has no last line to measure. Lines "ab"
    // and "c" give {2, 0} with a final line feed and {1, 1} without.
    if (text.finalNewline || text.lines.empty())
        return {text.lines.size(), 0};
    return {text.lines.size() - 1, text.lines.back().size()};
}

// The edit replaces every line from from's to to's (up to the end of the
// text for the place after its last line feed): their bytes, as they are
// with their line feeds, are edited and split again.
LineEdit ReplaceBetween(const ComparedText& text, TextPlace from, TextPlace to,
                        const std::string& inserted)
{
    const size_t count = text.lines.size();
    const size_t first = std::min(from.line, count);
    // The line of to is taken in whole, since what follows to on it has to be joined to what comes
    // before from.
    const size_t end = to.line < count ? to.line + 1 : count;
    std::string region;
    size_t fromOffset = 0;
    size_t toOffset = 0;
    for (size_t line = first; line < end; ++line) {
        if (line == from.line)
            fromOffset = region.size() + from.byte;
        if (line == to.line)
            toOffset = region.size() + to.byte;
        region += text.lines[line];
        if (Terminated(text, line))
            region += '\n';
    }
    if (from.line >= count)
        fromOffset = region.size();
    if (to.line >= count)
        toOffset = region.size();
    // With lines "ab" and "cd", from {0, 1}, to {1, 1} and "X" inserted, the region is "ab\ncd\n",
    // the offsets are 1 and 4, and the result "aXd\n" is one line in place of two.
    const std::string edited = region.substr(0, fromOffset) + inserted + region.substr(toOffset);

    LineEdit edit;
    edit.first = first;
    edit.removed = LinesOf(text, first, end);
    edit.added = SplitText(edited).lines;
    edit.finalNewlineBefore = text.finalNewline;
    // Lines before an edited end of the text end with their line feeds.
    const bool endsText = end == count;
    // An empty result counts as ended, because the line before it, if there is one, keeps its line
    // feed. When the edit stops short of the last line, the flag can't change.
    edit.finalNewlineAfter = endsText ? edited.empty() || edited.back() == '\n' : text.finalNewline;
    return edit;
}

TextPlace PlaceAfter(TextPlace from, const std::string& inserted)
{
    const size_t lineFeeds =
        static_cast<size_t>(std::count(inserted.begin(), inserted.end(), '\n'));
    if (lineFeeds == 0)
        return {from.line, from.byte + inserted.size()};
    // The column starts again after the last line feed inserted: "x\nyz" at {3, 5} ends at {4, 2}.
    return {from.line + lineFeeds, inserted.size() - inserted.rfind('\n') - 1};
}

void ApplyEdit(ComparedText& text, const LineEdit& edit)
{
    Replace(text, edit.first, edit.removed.size(), edit.added, edit.finalNewlineAfter);
}

void UndoEdit(ComparedText& text, const LineEdit& edit)
{
    // The lines now standing at first are the added ones, so their count is what comes out. Edits
    // made later must be undone before this one, or first may point at other lines.
    Replace(text, edit.first, edit.added.size(), edit.removed, edit.finalNewlineBefore);
}

// The texts must be the ones the alignment was made from, as its rows hold line numbers into them.
// Where source has no lines in the change, added stays empty and the edit just deletes target's.
LineEdit CopyChange(const Alignment& alignment, size_t change, const ComparedText& left,
                    const ComparedText& right, bool toLeft)
{
    const std::vector<AlignedRow>& rows = alignment.rows;
    const size_t begin = alignment.changes[change];
    size_t end = begin;
    while (end < rows.size() && rows[end].kind != RowKind::Same)
        ++end;
    const ComparedText& source = toLeft ? right : left;
    const ComparedText& target = toLeft ? left : right;
    const auto sourceLine = [toLeft](const AlignedRow& row) {
        return toLeft ? row.right : row.left;
    };
    const auto targetLine = [toLeft](const AlignedRow& row) {
        return toLeft ? row.left : row.right;
    };

    LineEdit edit;
    long first = -1;
    size_t count = 0;
    for (size_t row = begin; row < end; ++row) {
        if (sourceLine(rows[row]) >= 0)
            edit.added.push_back(source.lines[static_cast<size_t>(sourceLine(rows[row]))]);
        if (targetLine(rows[row]) >= 0 && first < 0)
            first = targetLine(rows[row]);
        // The comparison adds 1 for a row with a target line and 0 for a filler.
        count += targetLine(rows[row]) >= 0;
    }
    // A change that has no lines on the target's side goes in before the
    // common line that follows it.
    if (first < 0)
        first = end < rows.size() ? targetLine(rows[end]) : static_cast<long>(target.lines.size());
    edit.first = static_cast<size_t>(first);
    edit.removed = LinesOf(target, edit.first, edit.first + count);
    edit.finalNewlineBefore = target.finalNewline;
    // Only a change reaching the last row touches the end of target, so any other keeps target's
    // own flag.
    edit.finalNewlineAfter = end == rows.size() ? source.finalNewline : target.finalNewline;
    return edit;
}

// Merging happens only if the previous call was typing too; Undo, Redo and Clear reset
// m_lastTyped, so typing after them starts a new step.
void EditHistory::Done(EditStep step, bool typing)
{
    m_undone.clear();
    if (typing && m_lastTyped && !m_done.empty() && ContinuesTyping(m_done.back(), step)) {
        // The older step keeps its removed line and its flag from before, so "a" to "ab" and "ab"
        // to "abc" become "a" to "abc", and one undo brings back "a".
        m_done.back().edit.added = std::move(step.edit.added);
        m_done.back().edit.finalNewlineAfter = step.edit.finalNewlineAfter;
        return;
    }
    m_done.push_back(std::move(step));
    m_lastTyped = typing;
}

// This moves the step between the two stacks and leaves the text alone; UndoEdit does the change
// itself. The reference points into m_undone and lasts only until the history next changes.
const EditStep& EditHistory::Undo()
{
    m_undone.push_back(std::move(m_done.back()));
    m_done.pop_back();
    m_lastTyped = false;
    return m_undone.back();
}

const EditStep& EditHistory::Redo()
{
    m_done.push_back(std::move(m_undone.back()));
    m_undone.pop_back();
    m_lastTyped = false;
    return m_done.back();
}

void EditHistory::Clear()
{
    m_done.clear();
    m_undone.clear();
    m_lastTyped = false;
}
