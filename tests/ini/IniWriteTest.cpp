// Tests of writing INI values, one at a time and many at once.

#include "TestEnvironment.h"
#include "ini.h"

#include <climits>
#include <clocale>
#include <cstdio>
#include <random>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

// Checks byte for byte what writing, deleting and batches of changes leave in an INI file, and
// that a refused or needless change leaves it alone. IniWriteString makes one change and
// IniWriteChanges a list of them; one case table and a comparison on random files hold both to the
// same result. File is the target and Temp the name under which its replacement is built. Tests
// look at Temp for leftovers, or put a directory there to make the replacement fail. A null value
// deletes a key, a null key the whole section.
class IniWriteTest : public TempDirTest
{
protected:
    std::string File() const { return Path("Kestrow.ini"); }
    // Must be the name that the writer itself uses, the target's with its last character turned
    // into '~'. With another name the checks for leftovers would pass without testing anything,
    // and a directory put there would block nothing.
    std::string Temp() const { return Path("Kestrow.in~"); }
};

// Names what a case does, so that AsChange and RunCase can each turn it into the null arguments of
// their function.
enum Operation
{
    Write,
    DeleteKey,
    DeleteSection
};

struct WriteCase
{
    const char* name;
    // An empty string is not the same as nullptr: it makes an empty file that exists before the
    // write.
    const char* before; // nullptr: no file
    Operation operation;
    const char* section;
    const char* key;
    const char* value;
    const char* after; // nullptr: still no file
};

// Rules to read from the pairs: a replaced line is written anew as key=value in the caller's
// spelling, without its old blanks and comment. A new key goes after the last line of its section,
// even after a blank one. A last line without newline gets one when something follows it, but not
// when nothing changes. Deleting a section takes its comments along, deleting a key does not.
// Values are quoted for ; or #, a blank at the end or a quote at the start.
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

// The case as a change of IniWriteChanges, which must do what IniWriteString
// does.
IniChange AsChange(const WriteCase& c)
{
    switch (c.operation) {
    case Write:
        return {c.section, c.key, c.value};
    case DeleteKey:
        return {c.section, c.key, nullptr};
    // Stands for DeleteSection, and as the default it gives the function a return value on every
    // path.
    default:
        return {c.section, nullptr, nullptr};
    }
}

// Sends the case through one of the two functions and returns the text that the file then holds. A
// missing file gives an empty string as an empty file does, so the caller has to check for
// existence itself.
std::string RunCase(const WriteCase& c, const std::string& file, bool* result, bool batched)
{
    if (batched) {
        const IniChange change = AsChange(c);
        *result = IniWriteChanges(&change, 1, file.c_str());
        return PathExists(file) ? ReadFile(file) : std::string();
    }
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
    // The keyword struct is needed because the function stat hides the type of the same name. The
    // empty braces zero it, so a path that stat fails on gives time zero and not random bytes.
    struct stat st
    {
    };
    stat(path.c_str(), &st);
    return st.st_mtim;
}

} // namespace

TEST_F(IniWriteTest, WritesAndDeletesByteForByte)
{
    for (bool batched : {false, true}) {
        for (const WriteCase& c : writeCases) {
            SCOPED_TRACE(std::string(c.name) + (batched ? ", batched" : ""));
            // Removes what the previous case left, or a case without a file before it would start
            // with one.
            unlink(File().c_str());
            if (c.before)
                WriteFile(File(), c.before);
            bool result = false;
            const std::string after = RunCase(c, File(), &result, batched);
            // Success is expected throughout the table, also where there is nothing to delete or
            // no file at all.
            EXPECT_TRUE(result);
            EXPECT_EQ(PathExists(File()), c.after != nullptr);
            if (c.after) {
                EXPECT_EQ(after, c.after);
            }
            EXPECT_FALSE(PathExists(Temp()));
        }
    }
}

// Many changes, one new file: the old one is replaced once, whole, and
// whatever else the file held stays.
TEST_F(IniWriteTest, ChangesAreMadeInOrderAndWrittenOnce)
{
    WriteFile(File(), "; mine\n[Settings]\nRCS=/old\nOwn=kept\n[Recent]\npath1=/a\npath2=/b\n");
    // A mode unlike the usual 0644 shows below whether the new file took it over from the old.
    chmod(File().c_str(), 0640);
    struct stat before
    {
    };
    ASSERT_EQ(stat(File().c_str(), &before), 0);
    // The order decides the result. "Recent" is deleted first and then made again by path1, so
    // path2 is gone and path1=/c remains. The other way round the section would be missing at the
    // end.
    const IniChange changes[] = {
        {"Settings", "RCS", "/usr/bin"}, {"Settings", "Diff", "meld"}, {"Recent", nullptr, nullptr},
        {"Recent", "path1", "/c"},       {"Settings", "Own", nullptr},
    };

    EXPECT_TRUE(IniWriteChanges(changes, 5, File().c_str()));

    EXPECT_EQ(ReadFile(File()),
              "; mine\n[Settings]\nRCS=/usr/bin\nDiff=meld\n[Recent]\npath1=/c\n");
    struct stat after
    {
    };
    ASSERT_EQ(stat(File().c_str(), &after), 0);
    // A new inode number means that another file took over the name. The old number cannot be
    // given out again while the old file still exists, so the two differ.
    EXPECT_NE(after.st_ino, before.st_ino) << "replaced, not written in place";
    EXPECT_EQ(after.st_mode & 0777, 0640u);
    EXPECT_FALSE(PathExists(Temp()));
}

TEST_F(IniWriteTest, ChangesThatLeaveTheFileAsItWasWriteNothing)
{
    const std::string content = "[S]\na = 1\n[T]\nb=2\n";
    WriteFile(File(), content);
    struct stat before
    {
    };
    ASSERT_EQ(stat(File().c_str(), &before), 0);
    // The first change stores what "a = 1" already means, and the third takes back the second.
    // What counts is the text after all three, not whether a single step changed it.
    const IniChange changes[] = {{"S", "a", "1"}, {"T", "c", "3"}, {"T", "c", nullptr}};

    EXPECT_TRUE(IniWriteChanges(changes, 3, File().c_str()));
    EXPECT_TRUE(IniWriteChanges(nullptr, 0, File().c_str()));
    // Deleting from a missing file succeeds and must not create it.
    const IniChange nothing = {"S", "x", nullptr};
    EXPECT_TRUE(IniWriteChanges(&nothing, 1, Path("none.ini").c_str()));

    struct stat after
    {
    };
    ASSERT_EQ(stat(File().c_str(), &after), 0);
    // The same inode number rules out that a new file with equal content was put in place.
    EXPECT_EQ(after.st_ino, before.st_ino);
    EXPECT_EQ(ReadFile(File()), content);
    EXPECT_FALSE(PathExists(Path("none.ini")));
}

// One bad change refuses them all: the file stays as it was.
TEST_F(IniWriteTest, ChangesWithALineBreakOrNoTemporaryFileLeaveTheFileAsItWas)
{
    const std::string content = "[S]\nk=1\n";
    WriteFile(File(), content);
    // The first change is valid and the second has a line break in its value, which would become a
    // line "b=c". Since k must stay 1, the list has to be checked before anything of it is
    // written.
    const IniChange broken[] = {{"S", "k", "2"}, {"S", "evil", "a\nb=c"}};
    EXPECT_FALSE(IniWriteChanges(broken, 2, File().c_str()));
    EXPECT_EQ(ReadFile(File()), content);

    // With a directory under the temporary name the replacement cannot be created. The next call
    // passes the valid change alone, so this is the reason it fails. From k=1 to k=2 the length
    // stays the same, yet a batch still goes through the temporary file.
    MakeDirectory(Temp());
    EXPECT_FALSE(IniWriteChanges(broken, 1, File().c_str()));
    EXPECT_EQ(ReadFile(File()), content);
}

TEST_F(IniWriteTest, WrittenValuesReadBackUnchanged)
{
    // Chosen for the quoting: comment signs, quotes, a blank at the end, a tab, a backslash and
    // bytes above 0x7F all have to come back as they went in.
    const char* const values[] = {"plain",      "with ; semicolon", "hash # here",
                                  "\"quoted\"", "trailing space ",  "tab\tinside",
                                  "",           "back\\slash",      "R\xC3\xA9sum\xC3\xA9"};
    for (const char* value : values) {
        SCOPED_TRACE(value);
        ASSERT_TRUE(IniWriteString("S", "k", value, File().c_str()));
        char buffer[INI_LINE_SIZE];
        // The default "?" is none of the values, so a failed read cannot pass for the empty one.
        IniReadString("S", "k", "?", buffer, sizeof buffer, File().c_str());
        EXPECT_STREQ(buffer, value);
    }
}

TEST_F(IniWriteTest, StoredValueLeavesBytesAndTimeUntouched)
{
    // Blanks and comment are there to give a rewrite away: it would turn the line into
    // "rcs=/usr/bin".
    const std::string content = "; my settings\n[Settings]\nRCS =  /usr/bin  ; tools\n";
    WriteFile(File(), content);
    const timespec before = ModificationTime(File());
    // File times advance in steps, so a write right after the first could carry the same time.
    // Waiting 20 ms makes it show.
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

    // "k=abc" and "k=xyz" are equally long, but the old line ends in two bytes and the new one in
    // a newline alone, 7 bytes against 6. So it cannot be overwritten in place, and only this line
    // loses its carriage return.
    EXPECT_TRUE(IniWriteString("S", "k", "xyz", File().c_str()));

    EXPECT_EQ(ReadFile(File()), "; note\r\n[S]\r\nk=xyz\nother = 1\r\n");
}

TEST_F(IniWriteTest, RewriteKeepsTheFilesPermissions)
{
    WriteFile(File(), "[S]\nk=1\n");
    chmod(File().c_str(), 0600);

    // The longer value forces a new file. One of the same length could be written in place, where
    // the mode stays anyway.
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

    // Both calls change the length of the file and so need the temporary one: first by a longer
    // value, then by removing the section.
    EXPECT_FALSE(IniWriteString("S", "k", "changed", File().c_str()));
    EXPECT_FALSE(IniWriteString("S", nullptr, nullptr, File().c_str()));

    EXPECT_EQ(ReadFile(File()), content);
}

TEST_F(IniWriteTest, FileThatCannotBeReadIsNotWritten)
{
    // A directory exists but cannot be read as a file. Taking it for a missing file would start a
    // new one, so the write has to fail before the temporary file is made.
    MakeDirectory(File());
    EXPECT_FALSE(IniWriteString("S", "k", "v", File().c_str()));
    EXPECT_FALSE(PathExists(Temp()));
}

TEST_F(IniWriteTest, LineBreaksInAnyArgumentAreRefused)
{
    const std::string content = "[Settings]\nRCS=/usr/bin\n";
    WriteFile(File(), content);
    // Written as they are, these would add lines of their own: the first value would open another
    // [Settings] with its own RCS, and the fourth section name would close its header and start a
    // second. A lone carriage return is refused too, and so is a break in the name of a section to
    // delete.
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
    // The limits are spelled out for a long of 64 bits.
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
        // The default 1 is none of the stored values, so the number must come from the file.
        EXPECT_EQ(IniReadLong("N", "v", 1, File().c_str()), c.value);
    }
    // Floats get six decimals, as with %f.
    ASSERT_TRUE(IniWriteFloat("N", "v", 2.5, File().c_str()));
    EXPECT_EQ(ReadFile(File()), "[N]\nv=2.500000\n");
}

TEST_F(IniWriteTest, LongKeysAndValuesStayWithinOneLine)
{
    const std::string key(600, 'k');
    const std::string value(600, 'v');
    // A line may take 511 bytes with its newline, as much as the reader takes at once. The key is
    // cut first and leaves room for one character of the value: 508 + 1 + 1 + 1 = 511.
    ASSERT_TRUE(IniWriteString("S", key.c_str(), value.c_str(), File().c_str()));
    EXPECT_EQ(ReadFile(File()), "[S]\n" + std::string(508, 'k') + "=v\n");

    // The semicolon at the end calls for quotes but is itself cut off. "k=", two quotes and the
    // newline take 5 bytes and leave 506 for the value; the closing quote must survive the cut.
    const std::string quotedValue = std::string(600, 'q') + ";";
    ASSERT_TRUE(IniWriteString("T", "k", quotedValue.c_str(), File().c_str()));
    const std::string text = ReadFile(File());
    // Searched from the end, because the long key of the first section also ends in "k=".
    const std::string line = text.substr(text.rfind("k="));
    EXPECT_EQ(line.size(), 511u);
    EXPECT_EQ(line.substr(line.size() - 2), "\"\n");

    const std::string section(600, 's');
    // Starts afresh so that the whole file can be compared. The header is cut to 507 letters, 510
    // bytes with brackets and newline.
    unlink(File().c_str());
    ASSERT_TRUE(IniWriteString(section.c_str(), "k", "v", File().c_str()));
    EXPECT_EQ(ReadFile(File()), "[" + std::string(507, 's') + "]\nk=v\n");
}

// Mutated files of every shape and random changes: writing the changes at
// once gives exactly what writing them one by one gives.
TEST_F(IniWriteTest, ChangesAtOnceMatchChangesOneByOneOnMutatedFiles)
{
    // Besides plain lines there are a header without its bracket, a line without separator, one
    // without a key and one ending in CR LF.
    const char* const pieces[] = {"[S]\n",    "[ t ]\n",       "k=1\n",  "K = two ; c\n",
                                  "# note\n", "x=\"q\\\"\"\n", "\n",     "junk line\n",
                                  "[S\n",     "=v\n",          "a=b\r\n"};
    const char* const sections[] = {"S", "T", "", "new", nullptr};
    const char* const keys[] = {"k", "K", "x", "a", "fresh", nullptr};
    const char* const values[] = {"1", "", "longer value", "a;b", "\"q", nullptr};
    // The fixed seed gives the same files and changes on each run, so a failing round can be
    // repeated.
    std::mt19937 random(2612);
    const std::string one = Path("one.ini");
    const std::string batch = Path("batch.ini");
    for (int round = 0; round < 400; ++round) {
        std::string content;
        const int lines = static_cast<int>(random() % 12);
        for (int i = 0; i < lines; ++i)
            content += pieces[random() % (sizeof pieces / sizeof pieces[0])];
        // Overwrites up to three bytes with any value, zero bytes and line breaks included. The
        // test for empty content keeps the modulo from dividing by zero.
        for (int flips = static_cast<int>(random() % 4); flips > 0 && !content.empty(); --flips)
            content[random() % content.size()] = static_cast<char>(random() % 256);
        // About every eighth file ends in a piece longer than one line can be, without a newline.
        if (random() % 8 == 0)
            content += std::string(600, 'L');
        std::vector<IniChange> changes(1 + random() % 5);
        for (IniChange& change : changes)
            change = {sections[random() % 5], keys[random() % 6], values[random() % 6]};
        SCOPED_TRACE("round " + std::to_string(round));

        unlink(one.c_str());
        unlink(batch.c_str());
        // Every fifth round starts without a file.
        if (round % 5 != 0) {
            WriteFile(one, content);
            WriteFile(batch, content);
        }
        for (const IniChange& change : changes)
            IniWriteString(change.section, change.key, change.value, one.c_str());
        EXPECT_TRUE(IniWriteChanges(changes.data(), changes.size(), batch.c_str()));
        // A file that the changes leave empty need not be made at all.
        const auto text = [](const std::string& path) {
            return PathExists(path) ? ReadFile(path) : std::string();
        };
        ASSERT_EQ(text(batch), text(one)) << content;
    }
}

// Under a locale whose decimal point is a comma, numbers are still stored
// and read with a point, so that the file means the same to every user.
TEST_F(IniWriteTest, NumbersKeepTheirPointUnderAnyLocale)
{
    // Copied at once, because the next call of setlocale may overwrite the text that the pointer
    // refers to.
    const std::string previous = setlocale(LC_ALL, nullptr);
    ASSERT_NE(setlocale(LC_ALL, "de_DE.UTF-8"), nullptr)
        << "the German locale is missing: scripts/test makes it";
    char comma[16];
    snprintf(comma, sizeof comma, "%.1f", 2.5);
    // Shows that the locale is in force; otherwise the rest would pass without proving anything.
    EXPECT_STREQ(comma, "2,5") << "the locale's own decimal point";

    // Results are only collected here and compared once the old locale is back, so that no check
    // runs under the German one and later tests do not inherit it.
    const bool written = IniWriteFloat("N", "v", 2.5, File().c_str());
    const std::string text = ReadFile(File());
    // Reading gets a text of its own and does not depend on what was written above. A conversion
    // following the locale would stop at the point and give 0 for 0.25.
    WriteFile(File(), "[N]\nv=0.25\nw=-1234\n");
    const double read = IniReadFloat("N", "v", 0, File().c_str());
    const long whole = IniReadLong("N", "w", 0, File().c_str());
    setlocale(LC_ALL, previous.c_str());

    EXPECT_TRUE(written);
    EXPECT_EQ(text, "[N]\nv=2.500000\n");
    EXPECT_DOUBLE_EQ(read, 0.25);
    EXPECT_EQ(whole, -1234);
}
