// Edits of the texts a comparison shows: typing, a change copied from one
// side to the other, and the steps to undo and redo them.

#ifndef KESTROW_CORE_TEXTEDITS_H
#define KESTROW_CORE_TEXTEDITS_H

#include "TextComparison.h"

#include <cstddef>
#include <string>
#include <vector>

// Edits of a text held as SplitText takes it apart (lines without their
// line feeds, and whether the last one has one): each replaces whole lines,
// so that a text with thousands of lines is edited without being joined
// and split again, and each can be undone exactly.

// The bytes of the text, as SplitText took them apart.
std::string JoinText(const ComparedText& text);

// A place in a text: a line (from 0) and a byte of it. The line count is
// the place after the last line feed, where typing adds a line.
struct TextPlace
{
    size_t line = 0;
    size_t byte = 0;

    bool operator==(const TextPlace& other) const
    {
        return line == other.line && byte == other.byte;
    }
};

// The last place of the text: after its last line feed, or at the end of
// a last line without one.
TextPlace EndOf(const ComparedText& text);

// One edit: the lines [first, first + removed.size()) replaced by added,
// and whether the text's last line ends with a line feed before and after.
struct LineEdit
{
    size_t first = 0;
    std::vector<std::string> removed;
    std::vector<std::string> added;
    bool finalNewlineBefore = true;
    bool finalNewlineAfter = true;
};

// The edit that replaces the bytes between from and to (from not after to,
// both within the text) with inserted, which may hold line feeds.
LineEdit ReplaceBetween(const ComparedText& text, TextPlace from, TextPlace to,
                        const std::string& inserted);

// Where the bytes inserted at from end, once the edit is applied.
TextPlace PlaceAfter(TextPlace from, const std::string& inserted);

// The edit applied to the text it was made for, and the same edit taken
// back.
void ApplyEdit(ComparedText& text, const LineEdit& edit);
void UndoEdit(ComparedText& text, const LineEdit& edit);

// The edit that makes the lines of target in the alignment's change (an
// index into its changes) those of source there: left is target when
// toLeft, the alignment lining up right against left. A change that ends
// the texts gives target the last line end of source too. Whatever the
// options counted as equal around the change is left as it is.
LineEdit CopyChange(const Alignment& alignment, size_t change, const ComparedText& left,
                    const ComparedText& right, bool toLeft);

// The steps of editing the texts of one comparison, to be undone and done
// again in order. A step names which text it edits (0 or 1).
struct EditStep
{
    size_t text = 0;
    LineEdit edit;
};

class EditHistory
{
public:
    // A step done: the steps undone before it can no longer be done again.
    // Typing within one line goes into the step of the typing just before
    // it on that line, so that one undo takes back a line's typing.
    void Done(EditStep step, bool typing);

    bool CanUndo() const { return !m_done.empty(); }
    bool CanRedo() const { return !m_undone.empty(); }
    // The step to take back, now counted as undone; CanUndo must hold.
    const EditStep& Undo();
    // The step to do again, now counted as done; CanRedo must hold.
    const EditStep& Redo();
    void Clear();

private:
    std::vector<EditStep> m_done;
    std::vector<EditStep> m_undone;
    bool m_lastTyped = false;
};

#endif
