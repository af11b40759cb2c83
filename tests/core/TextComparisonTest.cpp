// Two texts lined up as the comparison window shows them, and the unified
// diff it saves, checked against GNU diff and applied with GNU patch.

#include "Process.h"
#include "TestEnvironment.h"
#include "TextComparison.h"

#include <random>

namespace {

// The rows as "=0:0" (same), "-1:_" (removed), "+_:2" (added) and "~3:3"
// (changed), with "|" before the first row of each change.
std::string Rows(const Alignment& alignment)
{
    std::string out;
    size_t change = 0;
    // The change cursor moves forward only, so the bars come out right as long as
    // alignment.changes holds the index of each change's first row in ascending order. A change of
    // several rows gets one bar: deleting both lines of "a\nb\n" gives "|-0:_ -1:_".
    for (size_t i = 0; i < alignment.rows.size(); ++i) {
        const AlignedRow& row = alignment.rows[i];
        if (!out.empty())
            out += ' ';
        if (change < alignment.changes.size() && alignment.changes[change] == i) {
            out += '|';
            ++change;
        }
        // The row kind's numeric value picks the sign, so this array must stay in the order of the
        // enumerators.
        const char kinds[] = {'=', '-', '+', '~'};
        out += kinds[static_cast<int>(row.kind)];
        // A negative index means that side has no line in this row.
        out += row.left < 0 ? "_" : std::to_string(row.left);
        out += ':';
        out += row.right < 0 ? "_" : std::to_string(row.right);
    }
    return out;
}

// The spans as half-open ranges run together without a separator, so "[7,9)" covers characters 7
// and 8, and no spans give an empty string.
std::string Spans(const std::vector<CharacterSpan>& spans)
{
    std::string out;
    for (const CharacterSpan& span : spans)
        out += "[" + std::to_string(span.begin) + "," + std::to_string(span.end) + ")";
    return out;
}

// The flags are set by position: keywords first, then white space.
const ComparisonOptions Exact = {false, false};
const ComparisonOptions Keywords = {true, false};
const ComparisonOptions WhiteSpace = {false, true};

} // namespace

TEST(TextComparisonTest, AlignsLinesAndMarksEachChange)
{
    // Within a change, lines are paired from the top and the surplus of the longer side follows
    // alone. In "two changes, more removed than added", b pairs with B as ~1:1, c is left over as
    // -2:_, and d is the same line again at =3:2. A last line that differs only in its final
    // newline counts as changed, unless white space is ignored.
    const struct
    {
        const char* what;
        std::string left;
        std::string right;
        ComparisonOptions options;
        const char* rows;
    } cases[] = {
        {"insert at the start", "b\nc\n", "a\nb\nc\n", Exact, "|+_:0 =0:1 =1:2"},
        {"insert at the end", "a\nb\n", "a\nb\nc\n", Exact, "=0:0 =1:1 |+_:2"},
        {"delete all", "a\nb\n", "", Exact, "|-0:_ -1:_"},
        {"both empty", "", "", Exact, ""},
        {"one changed line among others", "a\nport = 80\nc\n", "a\nport = 8080\nc\n", Exact,
         "=0:0 |~1:1 =2:2"},
        {"two changes, more removed than added", "a\nb\nc\nd\ne\nf\n", "a\nB\nd\nE\nf\n", Exact,
         "=0:0 |~1:1 -2:_ =3:2 |~4:3 =5:4"},
        {"no final newline differs", "a\nb", "a\nb\n", Exact, "=0:0 |~1:1"},
        {"no final newline on both", "a\nb", "a\nb", Exact, "=0:0 =1:1"},
        {"no final newline, white space ignored", "a\nb", "a\nb\n", WhiteSpace, "=0:0 =1:1"},
        {"CR LF is not LF", "a\r\nb\r\n", "a\nb\n", Exact, "|~0:0 ~1:1"},
        {"CR LF, white space ignored", "a\r\nb\r\n", "a\nb\n", WhiteSpace, "=0:0 =1:1"},
        {"white space", "a  b\n\tc\n", "a b\nc\n", Exact, "|~0:0 ~1:1"},
        {"white space ignored", "a  b\n\tc\n", "a b\nc\n", WhiteSpace, "=0:0 =1:1"},
        {"Latin-1 bytes", "caf\xe9\n", "caf\xe9\nbar\n", Exact, "=0:0 |+_:1"},
        {"keyword values", "$Id: f,v 1.1 2026/01/01 alice Exp $\n$Locker: alice $\n",
         "$Id: f,v 1.2 2026/02/02 bob Exp $\n$Locker:  $\n", Keywords, "=0:0 =1:1"},
        {"keyword values seen", "$Id: f,v 1.1 2026/01/01 alice Exp $\n",
         "$Id: f,v 1.2 2026/02/02 bob Exp $\n", Exact, "|~0:0"},
        {"not a keyword, and one unclosed", "$Price: 10 $\n$Id: open\n",
         "$Price: 12 $\n$Id: shut\n", Keywords, "|~0:0 ~1:1"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(Rows(AlignTexts(SplitText(c.left), SplitText(c.right), c.options)), c.rows);
    }
}

TEST(TextComparisonTest, SplitKeepsCarriageReturnsAndSeesBinaryText)
{
    // Only the line feed splits lines; the carriage return stays as the last byte of its line,
    // which is what lets a CR LF line differ from an LF one.
    const ComparedText crlf = SplitText("a\r\nb");
    EXPECT_EQ(crlf.lines, (std::vector<std::string>{"a\r", "b"}));
    EXPECT_FALSE(crlf.finalNewline);
    EXPECT_FALSE(crlf.binary);
    // The array holds NUL bytes, so the string is built with an explicit length; from the pointer
    // alone it would end at the first NUL. The 1 taken off is the literal's own terminator.
    const char png[] = "\x89PNG\r\n\x1a\n\0\0\0\rIHDR";
    EXPECT_TRUE(SplitText(std::string(png, sizeof png - 1)).binary);
    // The two sizes sit on either side of the limit: here the NUL is at offset 8191, the last byte
    // looked at, and in the next check at 8192, the first one beyond.
    EXPECT_TRUE(SplitText(std::string(8191, 'a') + '\0').binary);
    EXPECT_FALSE(SplitText(std::string(8192, 'a') + '\0').binary) << "only the first 8 KiB count";
    EXPECT_TRUE(SplitText("").lines.empty());
}

TEST(TextComparisonTest, ChangedWordsAreMarkedInCharacters)
{
    // Whole words are marked, not just the differing characters: 80 against 8080 marks all of both
    // numbers. A removed word takes one neighbouring space with it, so "a b c" against "a c" marks
    // [2,4). Offsets count characters: the second word after "café" starts at 5, where UTF-8 bytes
    // would give 6.
    const struct
    {
        std::wstring left;
        std::wstring right;
        const char* leftSpans;
        const char* rightSpans;
    } cases[] = {
        {L"port = 80", L"port = 8080", "[7,9)", "[7,11)"},
        {L"host = example.org", L"host = example.com", "[15,18)", "[15,18)"},
        {L"a b c", L"a c", "[2,4)", ""},
        {L"café crème", L"café brûlée", "[5,10)", "[5,11)"},
        {L"", L"new", "", "[0,3)"},
        {L"same", L"same", "", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.leftSpans) + " " + c.rightSpans);
        const ChangedWords words = FindChangedWords(c.left, c.right);
        EXPECT_EQ(Spans(words.left), c.leftSpans);
        EXPECT_EQ(Spans(words.right), c.rightSpans);
    }
}

class UnifiedDiffTest : public TempDirTest
{
protected:
    // Applies the diff of older to newer with GNU patch to a copy of older.
    std::string Patched(const std::string& older, const std::string& newer)
    {
        WriteFile(Path("older"), older);
        // The names in the diff's header need not exist on disk, because patch is told below which
        // file to read and where to write.
        WriteFile(Path("patch"), UnifiedDiff(SplitText(older), SplitText(newer), "older", "newer"));
        const ToolResult run = RunProgram(
            {"/usr/bin/patch", "-s", "-o", Path("patched"), Path("older"), Path("patch")});
        // A hunk that patch can't apply gives a non-zero status; the message then shows patch's
        // output and the diff itself.
        EXPECT_EQ(run.status, 0) << run.output << ReadFile(Path("patch"));
        return ReadFile(Path("patched"));
    }
};

// The hunks of a plain change are exactly GNU diff's, headers included.
TEST_F(UnifiedDiffTest, IsWhatDiffUWrites)
{
    std::string older;
    std::string newer;
    for (int i = 1; i <= 30; ++i) {
        older += "line " + std::to_string(i) + "\n";
        newer += (i == 5 || i == 12 ? "changed "
                  : i == 20         ? ""
                                    : "line ") +
                 (i == 20 ? "" : std::to_string(i) + "\n");
    }
    newer += "tail";
    WriteFile(Path("a"), older);
    WriteFile(Path("b"), newer);
    const std::string expected = RunProgram({"/usr/bin/diff", "-u", Path("a"), Path("b")}).output;
    // diff -u puts each file's path and modification time in the header, so both files must be
    // written before this and left alone until the comparison.
    EXPECT_EQ(UnifiedDiff(SplitText(older), SplitText(newer), PatchHeader(Path("a"), Path("a")),
                          PatchHeader(Path("b"), Path("b"))),
              expected);
    EXPECT_EQ(UnifiedDiff(SplitText(older), SplitText(older), "a", "b"), "") << "no changes";
}

// Among edits that change as many lines, the hunks are the ones diff
// shows where lines repeat: a function added after another that ends the
// same way, a blank line added among blank lines, a line removed from a
// run of equal lines, with one line of context and with three.
TEST_F(UnifiedDiffTest, EditsAmongRepeatedLinesAreDiffs)
{
    // Each pair can be explained by several equally short edits. In the last one, any of the three
    // "a\nb\n" could be the one removed, and the hunks must name the one diff picks.
    const std::pair<std::string, std::string> pairs[] = {
        {"int a()\n{\n  return 1;\n}\n\nint b()\n{\n  return 2;\n}\n",
         "int a()\n{\n  return 1;\n}\n\nint c()\n{\n  return 3;\n}\n\nint b()\n{\n  "
         "return 2;\n}\n"},
        {"a\n\n\nb\n\nc\n", "a\n\n\n\nb\n\nc\n\n"},
        {"x\nx\nx\nx\ny\nx\nx\n", "x\nx\nx\ny\nx\nx\nx\n"},
        {"}\n}\n}\nend\n}\n", "}\nnew\n}\n}\nend\n}\n}\n"},
        {"a\nb\na\nb\na\nb\n", "a\nb\na\nb\n"},
    };
    for (const auto& pair : pairs) {
        SCOPED_TRACE(pair.first + " -> " + pair.second);
        WriteFile(Path("a"), pair.first);
        WriteFile(Path("b"), pair.second);
        for (size_t context : {1u, 3u}) {
            const std::string diff =
                RunProgram({"/usr/bin/diff", "-U" + std::to_string(context), Path("a"), Path("b")})
                    .output;
            // The file headers are cut off by starting at the first "@@" line. Each pair must
            // differ, since diff prints nothing for equal files.
            EXPECT_EQ(UnifiedDiffHunks(SplitText(pair.first), SplitText(pair.second), context).text,
                      diff.substr(diff.find("\n@@ ") + 1));
        }
    }
}

// Whatever the edit, patch makes the newer text from the older exactly.
TEST_F(UnifiedDiffTest, PatchGivesTheNewerTextExactly)
{
    const std::pair<std::string, std::string> pairs[] = {
        {"", "a\nb\n"},
        {"a\nb\n", ""},
        {"a\nb", "a\nb\n"},
        {"a\nb\n", "a\nc"},
        {"a\r\nb\r\n", "a\nb\n"},
        {"x\n", "y\n"},
        {"caf\xe9\n", "caf\xe9\ncr\xe8me\n"},
    };
    for (const auto& pair : pairs) {
        SCOPED_TRACE(pair.first + " -> " + pair.second);
        EXPECT_EQ(Patched(pair.first, pair.second), pair.second);
    }

    // The fixed seed repeats the same texts on every run, so the round number in a failure is
    // enough to find the case again.
    std::mt19937 random(5);
    for (int round = 0; round < 40; ++round) {
        std::vector<std::string> lines;
        // Sixty lines drawn from only twenty texts make sure that lines repeat.
        for (int i = 0; i < 60; ++i)
            lines.push_back("line " + std::to_string(random() % 20));
        std::vector<std::string> edited = lines;
        // Counting down to zero inclusive makes one to eight edits.
        for (int edit = static_cast<int>(random() % 8); edit >= 0; --edit) {
            // The place may be one past the last line, where an insertion appends but an erasure
            // would be out of range, hence the check below.
            const size_t at = random() % (edited.size() + 1);
            if (random() % 2 && at < edited.size())
                edited.erase(edited.begin() + static_cast<long>(at));
            else
                edited.insert(edited.begin() + static_cast<long>(at),
                              "new " + std::to_string(edit));
        }
        // The generator is captured by reference so that each call draws anew: older and newer
        // lose their final newline independently, each about one time in four.
        auto join = [&random](const std::vector<std::string>& text) {
            std::string out;
            for (const std::string& line : text)
                out += line + "\n";
            if (random() % 4 == 0 && !out.empty())
                out.pop_back();
            return out;
        };
        const std::string older = join(lines);
        const std::string newer = join(edited);
        SCOPED_TRACE(round);
        EXPECT_EQ(Patched(older, newer), newer);
    }
}
