// Tests of reading INI values.

#include "TestEnvironment.h"
#include "ini.h"

#include <climits>
#include <string>
#include <vector>

namespace {

class IniReadTest : public TempDirTest
{
protected:
    std::string File(const std::string& content)
    {
        const std::string path = Path("test.ini");
        WriteFile(path, content);
        return path;
    }

    // The buffer is one byte larger than the size passed on, and that last byte must still be '#'
    // afterwards. With size 5 the vector holds 6 bytes and buffer[5] is the guard. Size must be at
    // least 1: IniReadString writes nothing for 0, so strlen would find no terminator.
    std::string ReadString(const char* section, const char* key, const char* deflt = "",
                           size_t size = INI_LINE_SIZE)
    {
        std::vector<char> buffer(size + 1, '#');
        const size_t length =
            IniReadString(section, key, deflt, buffer.data(), size, Path("test.ini").c_str());
        // The returned count leaves out the terminator and is the length after any cut: 4 when ten
        // digits are read with size 5.
        EXPECT_EQ(length, strlen(buffer.data()));
        EXPECT_EQ(buffer[size], '#') << "wrote past the buffer";
        return std::string(buffer.data(), length);
    }
};

} // namespace

TEST_F(IniReadTest, ValuesAreFoundAndCleaned)
{
    // Some lines hold two rules at once. In "both:key = equals wins" the '=' separates although a
    // ':' comes first, so the key is "both:key". In "escaped" both \" and a doubled quote give one
    // quote, and the last of the three closing quotes ends the value. Blanks inside quotes stay,
    // those outside go.
    File("top = unnamed\n"
         "; a comment = not a key\n"
         "[ Settings ]\n"
         "plain=value\n"
         "  spaced   =   text with blanks   \n"
         "commented = value ; a comment\n"
         "hashed = value # a comment\n"
         "quoted = \"keeps ; and # inside\"  ; but not this\n"
         "escaped = \"say \\\"hi\\\" and \"\"bye\"\"\"\n"
         "emptyquoted = \"\"\n"
         "startsComment = ;nothing\n"
         "startsHash = #nothing\n"
         "colon: separated\n"
         "both:key = equals wins\n"
         "MixedCase = found\n"
         "trailing = \"space \"\n"
         "leading =   lost\n"
         "crlf = windows\r\n"
         "#commented = out\n"
         "noseparator line\n"
         "[Other]\n"
         "plain = other\n");

    const struct
    {
        const char* section;
        const char* key;
        const char* expected;
    } cases[] = {
        {nullptr, "top", "unnamed"},
        {"", "top", "unnamed"},
        {"Settings", "plain", "value"},
        {"settings", "PLAIN", "value"},
        {"Settings", "spaced", "text with blanks"},
        {"Settings", "commented", "value"},
        {"Settings", "hashed", "value"},
        {"Settings", "quoted", "keeps ; and # inside"},
        {"Settings", "escaped", "say \"hi\" and \"bye\""},
        {"Settings", "emptyquoted", ""},
        {"Settings", "startsComment", ""},
        {"Settings", "startsHash", ""},
        {"Settings", "colon", "separated"},
        {"Settings", "both:key", "equals wins"},
        {"Settings", "mixedcase", "found"},
        {"Settings", "trailing", "space "},
        {"Settings", "leading", "lost"},
        {"Settings", "crlf", "windows"},
        {"Other", "plain", "other"},
    };
    // The default differs from every expected value, so a key that was missed cannot pass for one
    // with an empty value such as "emptyquoted". IniHasKey must agree, also for keys whose value
    // is empty.
    for (const auto& c : cases) {
        // A std::string must not be built from a null pointer, hence the substitute text.
        SCOPED_TRACE(std::string(c.section ? c.section : "(null)") + "/" + c.key);
        EXPECT_EQ(ReadString(c.section, c.key, "default"), c.expected);
        EXPECT_TRUE(IniHasKey(c.section, c.key, Path("test.ini").c_str()));
    }
}

TEST_F(IniReadTest, MissingKeysGiveTheDefault)
{
    File("[Settings]\n"
         "plain = value\n"
         "[Other]\n"
         "only = here\n");

    // Near misses: "Setting" and "plai" are beginnings of real names and "plain x" goes on after
    // one, so names must match in full. "only" exists, but in another section, and a null section
    // covers just the keys before the first header.
    const struct
    {
        const char* section;
        const char* key;
    } cases[] = {
        {"Settings", "absent"}, {"Settings", "only"}, {"Missing", "plain"},    {nullptr, "plain"},
        {"Setting", "plain"},   {"Settings", "plai"}, {"Settings", "plain x"}, {"#commented", "x"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.section ? c.section : "(null)") + "/" + c.key);
        EXPECT_EQ(ReadString(c.section, c.key, "fallback"), "fallback");
        // A null default reads as an empty string.
        EXPECT_EQ(ReadString(c.section, c.key, nullptr), "");
        EXPECT_FALSE(IniHasKey(c.section, c.key, Path("test.ini").c_str()));
    }
    // The key exists in the first and third of these calls, yet a null buffer, a null key or a
    // size of 0 gives 0. Not even a terminator is written, which the bytes of untouched show.
    EXPECT_EQ(IniReadString("Settings", "plain", "x", nullptr, 10, Path("test.ini").c_str()), 0u);
    char untouched[4] = "abc";
    EXPECT_EQ(IniReadString("Settings", nullptr, "x", untouched, 4, Path("test.ini").c_str()), 0u);
    EXPECT_EQ(IniReadString("Settings", "plain", "x", untouched, 0, Path("test.ini").c_str()), 0u);
    EXPECT_STREQ(untouched, "abc");
    // A missing file still yields the default, cut like a stored value: 4 bytes take "def" and the
    // terminator, and 3 is returned.
    EXPECT_EQ(IniReadString("S", "k", "default", untouched, 4, Path("none.ini").c_str()), 3u);
    EXPECT_STREQ(untouched, "def");
}

TEST_F(IniReadTest, ValuesAreCutToTheBufferAndLongLinesSplit)
{
    // "long = " takes 7 bytes, so 504 of the 600 letters fit into the first 511. The other 96 have
    // no separator and make no key.
    const std::string longValue(600, 'v');
    File("[S]\nkey = 0123456789\nlong = " + longValue + "\n");

    // One byte of the size goes to the terminator: size 5 leaves four characters, size 1 none.
    EXPECT_EQ(ReadString("S", "key", "", 5), "0123");
    EXPECT_EQ(ReadString("S", "key", "", 1), "");
    // Of a 607-byte line the first 511 bytes are one line.
    EXPECT_EQ(ReadString("S", "long"), std::string(511 - 7, 'v'));
}

TEST_F(IniReadTest, NumbersAndBooleans)
{
    File("[N]\n"
         "hex = 0x1F\n"
         "upper = 0XfF\n"
         "decimal = 42\n"
         "negative = -17\n"
         "letters = 12abc\n"
         "empty =\n"
         "word = abc\n"
         "float = 2.5e3\n"
         "yes = yes\nTrue = True\none = 1\nno = no\nfalse = false\nzero = 0\nmaybe = maybe\n");
    const std::string file = Path("test.ini");

    // The default of -1 is none of the stored numbers, so a value that was not found shows. 0x1F
    // is 16 + 15 = 31, and prefix and digits may be in either case.
    EXPECT_EQ(IniReadLong("N", "hex", -1, file.c_str()), 31);
    EXPECT_EQ(IniReadLong("N", "upper", -1, file.c_str()), 255);
    EXPECT_EQ(IniReadLong("N", "decimal", -1, file.c_str()), 42);
    EXPECT_EQ(IniReadLong("N", "negative", -1, file.c_str()), -17);
    // Reading stops at the first character that is no digit, so "12abc" gives 12.
    EXPECT_EQ(IniReadLong("N", "letters", -1, file.c_str()), 12);
    EXPECT_EQ(IniReadLong("N", "empty", -1, file.c_str()), -1);
    EXPECT_EQ(IniReadLong("N", "missing", -1, file.c_str()), -1);
    EXPECT_EQ(IniReadLong("N", nullptr, -1, file.c_str()), -1);
    // Text without a number gives 0, whereas an empty value gives the default.
    EXPECT_EQ(IniReadLong("N", "word", -1, file.c_str()), 0);
    EXPECT_DOUBLE_EQ(IniReadFloat("N", "float", 0, file.c_str()), 2500.0);
    EXPECT_DOUBLE_EQ(IniReadFloat("N", "empty", 1.5, file.c_str()), 1.5);

    // Each word is read with the opposite default, so the default alone cannot make the check
    // pass.
    for (const char* key : {"yes", "True", "one"}) {
        EXPECT_TRUE(IniReadBool("N", key, false, file.c_str())) << key;
    }
    for (const char* key : {"no", "false", "zero"}) {
        EXPECT_FALSE(IniReadBool("N", key, true, file.c_str())) << key;
    }
    // A word that is neither true nor false counts like an empty or missing value: the default
    // comes back, whichever it is.
    for (const char* key : {"maybe", "empty", "missing"}) {
        EXPECT_TRUE(IniReadBool("N", key, true, file.c_str())) << key;
        EXPECT_FALSE(IniReadBool("N", key, false, file.c_str())) << key;
    }
    EXPECT_TRUE(IniReadBool("N", nullptr, true, file.c_str()));
}

TEST_F(IniReadTest, SectionsAndKeysAreEnumerated)
{
    const std::string f = File("lead = 1\n"
                               "[First]\n"
                               "a = 1\n"
                               "; comment\n"
                               "b: 2\n"
                               "[  ]\n"
                               "[Empty]\n"
                               "[Second]\n"
                               "c = 3\n");
    char buffer[INI_LINE_SIZE];

    // The header "[  ]" has a blank name and takes no index, so index 1 is "Empty".
    const char* const sections[] = {"First", "Empty", "Second"};
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(IniSectionName(i, buffer, sizeof buffer, f.c_str()), strlen(sections[i]));
        EXPECT_STREQ(buffer, sections[i]);
    }
    // An index past the end returns 0 and empties the buffer, which still held "Second".
    EXPECT_EQ(IniSectionName(3, buffer, sizeof buffer, f.c_str()), 0u);
    EXPECT_STREQ(buffer, "");

    // The comment between the two keys is not counted, and a key before ':' is listed like one
    // before '='.
    EXPECT_EQ(IniKeyName("First", 1, buffer, sizeof buffer, f.c_str()), 1u);
    EXPECT_STREQ(buffer, "b");
    EXPECT_EQ(IniKeyName("First", 2, buffer, sizeof buffer, f.c_str()), 0u);
    EXPECT_EQ(IniKeyName(nullptr, 0, buffer, sizeof buffer, f.c_str()), 4u);
    EXPECT_STREQ(buffer, "lead");

    EXPECT_TRUE(IniHasSection("first", f.c_str()));
    // A header alone is not enough here: "Empty" is listed by IniSectionName, but has no key. The
    // null section below counts because "lead" stands before the first header.
    EXPECT_FALSE(IniHasSection("Empty", f.c_str()));
    EXPECT_FALSE(IniHasSection("Absent", f.c_str()));
    EXPECT_TRUE(IniHasSection(nullptr, f.c_str()));
}

TEST_F(IniReadTest, BrowseVisitsEveryKeyInFileOrderAndCanStop)
{
    const std::string f = File("lead = 1\n"
                               "[First]\n"
                               "a = \"x;y\" ; c\n"
                               "[Second]\n"
                               "c = 3\n");
    std::vector<std::string> seen;
    // The lambda captures nothing and reaches the vector through data. The unnamed section arrives
    // as an empty string, not as null, or building the std::string would fail.
    auto record = [](const char* section, const char* key, const char* value, void* data) {
        static_cast<std::vector<std::string>*>(data)->push_back(std::string(section) + "|" + key +
                                                                "|" + value);
        return true;
    };
    EXPECT_TRUE(IniBrowse(record, &seen, f.c_str()));
    EXPECT_EQ(seen, (std::vector<std::string>{"|lead|1", "First|a|x;y", "Second|c|3"}));

    int calls = 0;
    auto stopAtOnce = [](const char*, const char*, const char*, void* data) {
        ++*static_cast<int*>(data);
        return false;
    };
    // Stopping early is no failure: the callback's false ends the walk after one call, and
    // IniBrowse still returns true. It returns false for a null callback or a file that is not
    // there.
    EXPECT_TRUE(IniBrowse(stopAtOnce, &calls, f.c_str()));
    EXPECT_EQ(calls, 1);
    EXPECT_FALSE(IniBrowse(nullptr, nullptr, f.c_str()));
    EXPECT_FALSE(IniBrowse(stopAtOnce, &calls, Path("none.ini").c_str()));
}

TEST_F(IniReadTest, BrowseCutsLongTextsWithinItsSharedBuffer)
{
    // Header and key line each fit into a line of 511 bytes, but section, key and value together
    // would need 505 + 3 + 500 characters and three terminators, 1011 bytes.
    const std::string section(505, 's');
    const std::string f = File("[" + section + "]\nkey = " + std::string(500, 'v') + "\n");
    size_t total = 0;
    auto measure = [](const char* s, const char* k, const char* v, void* data) {
        *static_cast<size_t*>(data) = strlen(s) + strlen(k) + strlen(v) + 3;
        return true;
    };
    EXPECT_TRUE(IniBrowse(measure, &total, f.c_str()));
    // Just the sum is checked, terminators included; which of the three texts gets shortened is
    // left open.
    EXPECT_LE(total, static_cast<size_t>(INI_LINE_SIZE));
}
