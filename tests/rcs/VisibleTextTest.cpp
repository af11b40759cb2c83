// Tests of how texts from files, archives and other machines are shown:
// the characters that would change how the text around them shows are
// written as their escapes, in the windows and on a terminal alike.

#include "TextBytes.h"

#include <gtest/gtest.h>

namespace {

// What the bytes show as: in a window (decoded as the windows decode
// them) and on a terminal.
const struct
{
    std::string bytes;
    std::string shown;
} Cases[] = {
    {"plain name.txt", "plain name.txt"},
    {"tab\tand line\nbreak stay", "tab\tand line\nbreak stay"},
    {"clear\x1b[2J", "clear\\x1b[2J"},
    {"title\x1b]0;owned\x07", "title\\x1b]0;owned\\x07"},
    {"carriage\rreturn", "carriage\\x0dreturn"},
    {std::string("nul\0byte", 8), "nul\\x00byte"},
    {"del\x7f", "del\\x7f"},
    {"c1 \xc2\x9b"
     "31m",
     "c1 \\x9b31m"},
    {"txt.\xe2\x80\xae"
     "exe",
     "txt.\\u202eexe"},
    {"isolate\xe2\x81\xa6x\xe2\x81\xa9", "isolate\\u2066x\\u2069"},
    {"caf\xc3\xa9 \xe2\x80\x8b", "caf\xc3\xa9 \xe2\x80\x8b"},
    {"back\\slash", "back\\slash"},
};

} // namespace

TEST(VisibleTextTest, HiddenControlsAreWrittenAsTheirEscapes)
{
    for (const auto& c : Cases) {
        SCOPED_TRACE(c.shown);
        EXPECT_EQ(ShownText(c.bytes).utf8_string(), c.shown);
        EXPECT_EQ(VisibleBytes(c.bytes), c.shown);
    }
}

// Bytes that are not UTF-8 are Latin-1 in a window; on a terminal they
// stay as they are, but for those from 0x80 to 0x9F, which a terminal
// that does not read UTF-8 takes for C1 controls.
TEST(VisibleTextTest, BytesThatAreNotUtf8)
{
    EXPECT_EQ(ShownText("caf\xe9 \x9b").utf8_string(), "caf\xc3\xa9 \\x9b");
    EXPECT_EQ(VisibleBytes("caf\xe9 \x9b \xc3(\xed\xa0\x80"), "caf\xe9 \\x9b \xc3(\xed\xa0\\x80");
    EXPECT_EQ(VisibleBytes("cut \xe2\x80"), "cut \xe2\\x80");
}
