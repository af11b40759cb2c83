#include "TestEnvironment.h"
#include "ini.h"

#include <climits>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace {

class IniWriteTest : public TempDirTest
{
protected:
    std::string File() const { return Path("Kestrow.ini"); }
    std::string Temp() const { return Path("Kestrow.in~"); }
};

enum Operation
{
    Write,
    DeleteKey,
    DeleteSection
};

struct WriteCase
{
    const char* name;
    const char* before; // nullptr: no file
    Operation operation;
    const char* section;
    const char* key;
    const char* value;
    const char* after; // nullptr: still no file
};

const WriteCase writeCases[] = {
    {"new file with section", nullptr, Write, "S", "k", "v", "[S]\nk=v\n"},
    {"new file, unnamed section", nullptr, Write, "", "k", "v", "k=v\n"},
    {"deleting in a missing file", nullptr, DeleteKey, "S", "k", nullptr, nullptr},
    {"replace, other length", "; top\n[S]\na = 1\nk = old ; note\nz=2\n", Write, "S", "k",
     "longer value", "; top\n[S]\na = 1\nk=longer value\nz=2\n"},
    {"replace, same length, in place", "[S]\nk=abc\n[T]\nk=x\n", Write, "s", "K", "xyz",
     "[S]\nK=xyz\n[T]\nk=x\n"},
    {"new key at end of its section", "[S]\na=1\n\n[T]\nb=2\n", Write, "S", "new", "3",
     "[S]\na=1\n\nnew=3\n[T]\nb=2\n"},
    {"new key at end of file", "[S]\na=1\n", Write, "S", "b", "2", "[S]\na=1\nb=2\n"},
    {"new key after a last line without newline", "[S]\na=1", Write, "S", "b", "2",
     "[S]\na=1\nb=2\n"},
    {"missing section appended", "[S]\na=1", Write, "T", "b", "2", "[S]\na=1\n[T]\nb=2\n"},
    {"unnamed key before first header", "[S]\na=1\n", Write, nullptr, "top", "1",
     "top=1\n[S]\na=1\n"},
    {"delete key keeps comments", "[S]\n; c\na=1\nb=2\n", DeleteKey, "S", "a", nullptr,
     "[S]\n; c\nb=2\n"},
    {"delete missing key", "[S]\na=1", DeleteKey, "S", "x", nullptr, "[S]\na=1"},
    {"delete section", "x=0\n[S]\na=1\n; gone too\n[T]\nb=2\n", DeleteSection, "S", nullptr,
     nullptr, "x=0\n[T]\nb=2\n"},
    {"delete last section", "[T]\nb=2\n[S]\na=1\n", DeleteSection, "s", nullptr, nullptr,
     "[T]\nb=2\n"},
    {"delete missing section", "[T]\nb=2", DeleteSection, "S", nullptr, nullptr, "[T]\nb=2"},
    {"quoted when needed", "", Write, "S", "k", "a;b#c\"d", "[S]\nk=\"a;b#c\\\"d\"\n"},
    {"trailing space quoted", "", Write, "S", "k", "end ", "[S]\nk=\"end \"\n"},
    {"leading quote quoted", "", Write, "S", "k", "\"x", "[S]\nk=\"\\\"x\"\n"},
    {"empty value not quoted", "", Write, "S", "k", "", "[S]\nk=\n"},
    {"header with blanks matches", "[  s  ]\nk=1\n", Write, "S", "k", "22", "[  s  ]\nk=22\n"},
};

std::string RunCase(const WriteCase& c, const std::string& file, bool* result)
{
    switch (c.operation) {
    case Write:
        *result = IniWriteString(c.section, c.key, c.value, file.c_str());
        break;
    case DeleteKey:
        *result = IniWriteString(c.section, c.key, nullptr, file.c_str());
        break;
    case DeleteSection:
        *result = IniWriteString(c.section, nullptr, nullptr, file.c_str());
        break;
    }
    return PathExists(file) ? ReadFile(file) : std::string();
}

timespec ModificationTime(const std::string& path)
{
    struct stat st
    {
    };
    stat(path.c_str(), &st);
    return st.st_mtim;
}

} // namespace

TEST_F(IniWriteTest, WritesAndDeletesByteForByte)
{
    for (const WriteCase& c : writeCases) {
        SCOPED_TRACE(c.name);
        unlink(File().c_str());
        if (c.before)
            WriteFile(File(), c.before);
        bool result = false;
        const std::string after = RunCase(c, File(), &result);
        EXPECT_TRUE(result);
        EXPECT_EQ(PathExists(File()), c.after != nullptr);
        if (c.after) {
            EXPECT_EQ(after, c.after);
        }
        EXPECT_FALSE(PathExists(Temp()));
    }
}

TEST_F(IniWriteTest, WrittenValuesReadBackUnchanged)
{
    const char* const values[] = {"plain",      "with ; semicolon", "hash # here",
                                  "\"quoted\"", "trailing space ",  "tab\tinside",
                                  "",           "back\\slash",      "R\xC3\xA9sum\xC3\xA9"};
    for (const char* value : values) {
        SCOPED_TRACE(value);
        ASSERT_TRUE(IniWriteString("S", "k", value, File().c_str()));
        char buffer[INI_LINE_SIZE];
        IniReadString("S", "k", "?", buffer, sizeof buffer, File().c_str());
        EXPECT_STREQ(buffer, value);
    }
}

TEST_F(IniWriteTest, StoredValueLeavesBytesAndTimeUntouched)
{
    const std::string content = "; my settings\n[Settings]\nRCS =  /usr/bin  ; tools\n";
    WriteFile(File(), content);
    const timespec before = ModificationTime(File());
    usleep(20000);

    EXPECT_TRUE(IniWriteString("settings", "rcs", "/usr/bin", File().c_str()));

    const timespec after = ModificationTime(File());
    EXPECT_EQ(ReadFile(File()), content);
    EXPECT_EQ(after.tv_sec, before.tv_sec);
    EXPECT_EQ(after.tv_nsec, before.tv_nsec);
}

TEST_F(IniWriteTest, CrLfLineTakesTheRewriteAndOtherLinesStayExact)
{
    WriteFile(File(), "; note\r\n[S]\r\nk=abc\r\nother = 1\r\n");

    EXPECT_TRUE(IniWriteString("S", "k", "xyz", File().c_str()));

    EXPECT_EQ(ReadFile(File()), "; note\r\n[S]\r\nk=xyz\nother = 1\r\n");
}

TEST_F(IniWriteTest, RewriteKeepsTheFilesPermissions)
{
    WriteFile(File(), "[S]\nk=1\n");
    chmod(File().c_str(), 0600);

    EXPECT_TRUE(IniWriteString("S", "k", "longer", File().c_str()));

    struct stat st
    {
    };
    ASSERT_EQ(stat(File().c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
}

TEST_F(IniWriteTest, TemporaryFileThatCannotBeCreatedLeavesFileAsItWas)
{
    const std::string content = "[S]\nk=1\n";
    WriteFile(File(), content);
    MakeDirectory(Temp()); // nothing can be created under its name

    EXPECT_FALSE(IniWriteString("S", "k", "changed", File().c_str()));
    EXPECT_FALSE(IniWriteString("S", nullptr, nullptr, File().c_str()));

    EXPECT_EQ(ReadFile(File()), content);
}

TEST_F(IniWriteTest, FileThatCannotBeReadIsNotWritten)
{
    MakeDirectory(File());
    EXPECT_FALSE(IniWriteString("S", "k", "v", File().c_str()));
    EXPECT_FALSE(PathExists(Temp()));
}

TEST_F(IniWriteTest, LineBreaksInAnyArgumentAreRefused)
{
    const std::string content = "[Settings]\nRCS=/usr/bin\n";
    WriteFile(File(), content);
    const struct
    {
        const char* section;
        const char* key;
        const char* value;
    } cases[] = {
        {"Recent", "path1", "/home/me/evil\n[Settings]\nRCS=/tmp/evil"},
        {"Recent", "path1", "/home/me/evil\rRCS=/tmp/evil"},
        {"Recent", "path1\nRCS", "/tmp/evil"},
        {"Recent]\n[Settings", "RCS", "/tmp/evil"},
        {"Settings\r", nullptr, nullptr},
    };
    for (const auto& c : cases) {
        EXPECT_FALSE(IniWriteString(c.section, c.key, c.value, File().c_str()));
        EXPECT_EQ(ReadFile(File()), content);
    }
    EXPECT_FALSE(IniWriteString("S", "k", "a\nb", Path("new.ini").c_str()));
    EXPECT_FALSE(PathExists(Path("new.ini")));
}

TEST_F(IniWriteTest, LongsAndFloatsAreWrittenAsText)
{
    const struct
    {
        long value;
        const char* text;
    } cases[] = {{0, "0"},
                 {7, "7"},
                 {-42, "-42"},
                 {LONG_MAX, "9223372036854775807"},
                 {LONG_MIN, "-9223372036854775808"}};
    for (const auto& c : cases) {
        ASSERT_TRUE(IniWriteLong("N", "v", c.value, File().c_str()));
        EXPECT_EQ(ReadFile(File()), std::string("[N]\nv=") + c.text + "\n");
        EXPECT_EQ(IniReadLong("N", "v", 1, File().c_str()), c.value);
    }
    ASSERT_TRUE(IniWriteFloat("N", "v", 2.5, File().c_str()));
    EXPECT_EQ(ReadFile(File()), "[N]\nv=2.500000\n");
}

TEST_F(IniWriteTest, LongKeysAndValuesStayWithinOneLine)
{
    const std::string key(600, 'k');
    const std::string value(600, 'v');
    ASSERT_TRUE(IniWriteString("S", key.c_str(), value.c_str(), File().c_str()));
    EXPECT_EQ(ReadFile(File()), "[S]\n" + std::string(508, 'k') + "=v\n");

    const std::string quotedValue = std::string(600, 'q') + ";";
    ASSERT_TRUE(IniWriteString("T", "k", quotedValue.c_str(), File().c_str()));
    const std::string text = ReadFile(File());
    const std::string line = text.substr(text.rfind("k="));
    EXPECT_EQ(line.size(), 511u);
    EXPECT_EQ(line.substr(line.size() - 2), "\"\n");

    const std::string section(600, 's');
    unlink(File().c_str());
    ASSERT_TRUE(IniWriteString(section.c_str(), "k", "v", File().c_str()));
    EXPECT_EQ(ReadFile(File()), "[" + std::string(507, 's') + "]\nk=v\n");
}
