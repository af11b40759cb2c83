// Edits of compared texts: each gives the bytes the same edit gives to the
// whole text, is taken back exactly, and a copied change makes its lines
// those of the other side; the undo history groups a line's typing.

#include "TestEnvironment.h"
#include "TextEdits.h"

#include <random>

namespace {

// The byte of the text at which place stands.
size_t OffsetOf(const ComparedText& text, TextPlace place)
{
    size_t offset = 0;
    for (size_t line = 0; line < place.line; ++line)
        offset += text.lines[line].size() + 1;
    return offset + place.byte;
}

// A place of the text, any line (the line count when the text ends with a
// line feed) and any byte of it.
TextPlace AnyPlace(const ComparedText& text, std::mt19937& random)
{
    const TextPlace end = EndOf(text);
    const size_t line = random() % (end.line + 1);
    const size_t length = line < text.lines.size() ? text.lines[line].size() : 0;
    return {line, random() % (length + 1)};
}

// Short lines of a few letters, empty ones among them, and line feeds.
std::string AnyBytes(std::mt19937& random, size_t most)
{
    static const char letters[] = "ab\n\n\r";
    std::string bytes;
    const size_t length = random() % (most + 1);
    for (size_t i = 0; i < length; ++i)
        bytes += letters[random() % (sizeof letters - 1)];
    return bytes;
}

} // namespace

TEST(TextEditsTest, JoinGivesTheBytesThatWereSplit)
{
    for (const std::string bytes : {"", "\n", "a", "a\n", "a\nb", "a\n\n", "\n\nb\r\n"}) {
        SCOPED_TRACE(bytes);
        EXPECT_EQ(JoinText(SplitText(bytes)), bytes);
    }
}

// Whatever is replaced with whatever, the lines edited give the bytes the
// same replacement gives the whole text, split as SplitText splits them,
// and undone, the text as it was.
TEST(TextEditsTest, AReplacementEditsTheLinesAsTheBytesAre)
{
    std::mt19937 random(11);
    for (int round = 0; round < 5000; ++round) {
        const std::string bytes = AnyBytes(random, 12);
        const ComparedText text = SplitText(bytes);
        TextPlace from = AnyPlace(text, random);
        TextPlace to = AnyPlace(text, random);
        if (OffsetOf(text, to) < OffsetOf(text, from))
            std::swap(from, to);
        const std::string inserted = AnyBytes(random, 4);
        SCOPED_TRACE(::testing::PrintToString(bytes) + " " + std::to_string(OffsetOf(text, from)) +
                     "-" + std::to_string(OffsetOf(text, to)) + " " +
                     ::testing::PrintToString(inserted));

        std::string expected = bytes;
        expected.replace(OffsetOf(text, from), OffsetOf(text, to) - OffsetOf(text, from), inserted);
        ComparedText edited = text;
        const LineEdit edit = ReplaceBetween(text, from, to, inserted);
        ApplyEdit(edited, edit);
        ASSERT_EQ(JoinText(edited), expected);
        ASSERT_EQ(edited.lines, SplitText(expected).lines);
        ASSERT_EQ(edited.finalNewline, SplitText(expected).finalNewline);
        const TextPlace after = PlaceAfter(from, inserted);
        ASSERT_EQ(OffsetOf(edited, after), OffsetOf(text, from) + inserted.size());

        UndoEdit(edited, edit);
        ASSERT_EQ(edited.lines, text.lines);
        ASSERT_EQ(edited.finalNewline, text.finalNewline);
    }
}

// Copying every change of one side over the other, the first change left
// each time, makes the other side's bytes those of the first, whatever the
// two texts; each copy takes one change away.
TEST(TextEditsTest, CopyingEveryChangeGivesTheSourcesBytes)
{
    const ComparisonOptions exact = {false, false};
    std::mt19937 random(5);
    for (int round = 0; round < 2000; ++round) {
        const std::string leftBytes = AnyBytes(random, 10);
        const std::string rightBytes = AnyBytes(random, 10);
        for (bool toLeft : {true, false}) {
            SCOPED_TRACE(::testing::PrintToString(leftBytes) + " " +
                         ::testing::PrintToString(rightBytes) + (toLeft ? " to the left" : ""));
            ComparedText left = SplitText(leftBytes);
            ComparedText right = SplitText(rightBytes);
            Alignment alignment = AlignTexts(left, right, exact);
            while (!alignment.changes.empty()) {
                const size_t before = alignment.changes.size();
                ApplyEdit(toLeft ? left : right, CopyChange(alignment, 0, left, right, toLeft));
                alignment = AlignTexts(left, right, exact);
                ASSERT_EQ(alignment.changes.size(), before - 1);
            }
            EXPECT_EQ(JoinText(left), JoinText(right));
            EXPECT_EQ(JoinText(toLeft ? left : right), toLeft ? rightBytes : leftBytes);
        }
    }
}

// A copy of a change in the middle changes those lines alone.
TEST(TextEditsTest, ACopiedChangeReplacesItsLinesAlone)
{
    const ComparedText left = SplitText("a\nb\nc\nd\ne\n");
    const ComparedText right = SplitText("A\nb\nC\nC2\nd\ne");
    const Alignment alignment = AlignTexts(left, right, {false, false});
    ASSERT_EQ(alignment.changes.size(), 3u);
    const struct
    {
        size_t change;
        bool toLeft;
        const char* result;
    } cases[] = {
        {0, true, "A\nb\nc\nd\ne\n"}, {1, true, "a\nb\nC\nC2\nd\ne\n"},
        {2, true, "a\nb\nc\nd\ne"},   {0, false, "a\nb\nC\nC2\nd\ne"},
        {1, false, "A\nb\nc\nd\ne"},  {2, false, "A\nb\nC\nC2\nd\ne\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.change) + (c.toLeft ? " to the left" : " to the right"));
        ComparedText target = c.toLeft ? left : right;
        ApplyEdit(target, CopyChange(alignment, c.change, left, right, c.toLeft));
        EXPECT_EQ(JoinText(target), c.result);
    }
}

// Typing on one line is one step; a step on another line, a copy or an
// undo between them starts a new one; a step done drops what was undone.
TEST(TextEditsTest, TheHistoryTakesALinesTypingBackInOneStep)
{
    ComparedText text = SplitText("one\ntwo\n");
    EditHistory history;
    const auto type = [&](size_t line, size_t byte, const std::string& typed, bool typing = true) {
        const LineEdit edit = ReplaceBetween(text, {line, byte}, {line, byte}, typed);
        ApplyEdit(text, edit);
        history.Done({1, edit}, typing);
    };
    const auto undo = [&] {
        const EditStep& step = history.Undo();
        EXPECT_EQ(step.text, 1u);
        UndoEdit(text, step.edit);
    };
    type(0, 3, "!");
    type(0, 4, "!");
    type(1, 0, ">");
    type(1, 1, ">", false);
    EXPECT_EQ(JoinText(text), "one!!\n>>two\n");
    undo();
    EXPECT_EQ(JoinText(text), "one!!\n>two\n");
    undo();
    EXPECT_EQ(JoinText(text), "one!!\ntwo\n");
    undo();
    EXPECT_EQ(JoinText(text), "one\ntwo\n");
    EXPECT_FALSE(history.CanUndo());
    ASSERT_TRUE(history.CanRedo());
    ApplyEdit(text, history.Redo().edit);
    EXPECT_EQ(JoinText(text), "one!!\ntwo\n");
    type(0, 5, "?");
    EXPECT_FALSE(history.CanRedo());
    undo();
    EXPECT_EQ(JoinText(text), "one!!\ntwo\n") << "typing after a redo is a step of its own";
}
