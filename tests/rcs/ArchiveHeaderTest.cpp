// Tests of the archive header reader against the real tools.

#include "RcsFiles.h"
#include "TestEnvironment.h"
#include "archive_header.h"

#include <cerrno>
#include <cstring>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <random>
#include <string>
#include <vector>

namespace {

// Builds archives with the real RCS programs in a temporary directory, reads them back and
// compares the result code, the status bits and the string fields with what the set-up must give.
// Most tests follow one path: MakeRcsFiles and RunRcs prepare a working file and its archive, Read
// passes the working path to ReadArchiveHeader, and the returned Reading holds the code, the
// header and the symbols together. The fixture keeps just the name of the work directory, so each
// test makes its own files before it reads. The later tests damage archives, change the user's
// environment variables, and ask ReadHeldRevision which revision a differing file holds.
struct Reading
{
    int result = -1;
    ArchiveHeader header{};
    std::vector<SymbolEntry> symbols;
};

// fill gives every byte of the header and of the symbols before the
// reading, as a caller's uninitialised ones would hold.
Reading Read(const std::string& path, size_t wantedSymbols = 1000, int fill = 0)
{
    Reading r;
    // memset writes the low byte of fill over the whole struct, padding included, so Read can be
    // used only while the header stays a plain C struct.
    std::memset(&r.header, fill, sizeof r.header);
    SymbolEntry filled;
    std::memset(&filled, fill, sizeof filled);
    // The vector has exactly wantedSymbols entries, so a reader that stored one more would write
    // past the block, where a sanitizer build can see it. With 0 wanted the vector is empty and
    // data() may be null.
    r.symbols.assign(wantedSymbols, filled);
    r.result = ReadArchiveHeader(path.c_str(), r.symbols.data(), wantedSymbols, &r.header);
    return r;
}

class ArchiveHeaderTest : public TempDirTest
{
protected:
    void SetUp() override
    {
        TempDirTest::SetUp();
        // Only the path is set here and no directory is made; a test that needs one gets it
        // through MakeRcsFiles or MakeDirectory.
        m_work = Path("work");
    }

    std::string File(const std::string& name) const { return m_work + "/" + name; }

    std::string m_work;
};

// One fixture state and the header it must read as. The lock holder here is the holder of the head
// revision's lock; a lock on another revision is reported in separate fields.
struct StateCase
{
    FileState state;
    uint32_t status;
    const char* head;
    const char* lockHolder;
};

// The status combines one bit for the content with further bits for the lock and for binary mode.
// A file that differs counts as locally changed only under the user's own lock; without it, as in
// ChangedUnlocked, the same difference gives STATUS_UPDATED_ON_SERVER. The parametrised test pairs
// rows with files by index.
const StateCase stateCases[] = {
    {FileState::Unmodified, STATUS_UNMODIFIED, "1.1", ""},
    {FileState::LockedUnchanged, STATUS_UNMODIFIED | STATUS_LOCKED_BY_CURRENT_USER, "1.1",
     TestUser},
    {FileState::LockedChanged, STATUS_LOCALLY_CHANGED | STATUS_LOCKED_BY_CURRENT_USER, "1.1",
     TestUser},
    {FileState::LockedByOther, STATUS_UNMODIFIED | STATUS_LOCKED_BY_SOMEONE_ELSE, "1.1", OtherUser},
    {FileState::ChangedUnlocked, STATUS_UPDATED_ON_SERVER, "1.1", ""},
    {FileState::Missing, STATUS_MISSING, "1.1", ""},
    {FileState::NotVersioned, STATUS_NOT_VERSIONED, "", ""},
    {FileState::Binary, STATUS_UNMODIFIED | STATUS_BINARY, "1.1", ""},
};

std::string StateName(FileState state)
{
    return "state " + std::to_string(static_cast<int>(state));
}

// The whole status mask is compared, so a bit too many fails just as a missing one does. The
// checks are EXPECTs, so one failing field does not hide the others.
void ExpectReading(const Reading& r, const StateCase& c)
{
    EXPECT_EQ(r.result, ARCHIVE_OK);
    EXPECT_EQ(r.header.status, c.status);
    EXPECT_STREQ(r.header.head, c.head);
    EXPECT_STREQ(r.header.lockHolder, c.lockHolder);
}

// The parameter is the place of the archive, so the same table of states is run once for each
// layout.
class ArchiveStateTest : public ArchiveHeaderTest,
                         public ::testing::WithParamInterface<ArchivePlace>
{
};

} // namespace

TEST_P(ArchiveStateTest, EveryStateFromWorkingPathAndFromArchivePath)
{
    std::vector<RcsFile> files;
    // The name takes the vector's size before the new entry goes in, so row 0 becomes file0.txt
    // and files[i] keeps the index of stateCases[i], on which the loop below relies.
    for (const StateCase& c : stateCases)
        files.push_back({"file" + std::to_string(files.size()) + ".txt", c.state});
    MakeRcsFiles(m_work, files, GetParam());

    for (size_t i = 0; i < files.size(); ++i) {
        SCOPED_TRACE(StateName(files[i].state));
        ExpectReading(Read(File(files[i].name)), stateCases[i]);
        // A file that is not versioned has no archive, so there is no second path to read it by.
        if (files[i].state == FileState::NotVersioned)
            continue;
        const std::string archive = GetParam() == ArchivePlace::RcsSubdirectory
                                        ? m_work + "/RCS/" + files[i].name + ",v"
                                        : File(files[i].name) + ",v";
        // Given the archive's path, the reader has to find the working file by itself and reach
        // the same status. This covers the Missing state too, where only the archive exists.
        ExpectReading(Read(archive), stateCases[i]);
    }
}

INSTANTIATE_TEST_SUITE_P(BothPlaces, ArchiveStateTest,
                         ::testing::Values(ArchivePlace::RcsSubdirectory,
                                           ArchivePlace::BesideFile));

TEST_F(ArchiveHeaderTest, ArchiveInRcsSubdirectoryWinsOverOneBesideTheFile)
{
    // The two archives differ in text and in lock, so the status shows which one was read: the one
    // beside the file has no lock and holds "old", which would give STATUS_UPDATED_ON_SERVER
    // against the working file's "new".
    MakeRcsFiles(Path("beside"), {{"main.c", FileState::Unmodified, "old\n"}},
                 ArchivePlace::BesideFile);
    MakeRcsFiles(m_work, {{"main.c", FileState::LockedUnchanged, "new\n"}});
    WriteFile(File("main.c,v"), ReadFile(Path("beside/main.c,v")));

    const Reading r = Read(File("main.c"));

    EXPECT_EQ(r.header.status, STATUS_UNMODIFIED | STATUS_LOCKED_BY_CURRENT_USER);
    EXPECT_STREQ(r.header.lockHolder, TestUser);
}

// A lock on an older revision is not the head's (nor its keywords'), but it
// is a lock: the user's own comes before anyone else's, and a changed file
// the user holds any lock on is locally changed.
TEST_F(ArchiveHeaderTest, LockOnAnOlderRevisionIsNamedWithItsRevision)
{
    // In the second row the other user's lock is set first, so the user's own has to win by whose
    // it is and not by being found first. In the last row the file is edited but the user holds no
    // lock, so it counts as updated on the server and not as locally changed.
    const struct
    {
        const char* name;
        std::vector<std::pair<std::string, std::string>> locks; // user, revision
        bool edited;
        const char* holder;
        const char* revision;
        uint32_t status;
    } cases[] = {
        {"someone else's", {{OtherUser, "1.1"}}, false, OtherUser, "1.1",
         STATUS_UNMODIFIED | STATUS_LOCKED_BY_SOMEONE_ELSE | STATUS_LOCK_ON_OTHER_REVISION},
        {"the user's, before another's", {{OtherUser, "1.1"}, {TestUser, "1.1.1.1"}}, false,
         TestUser, "1.1.1.1",
         STATUS_UNMODIFIED | STATUS_LOCKED_BY_CURRENT_USER | STATUS_LOCK_ON_OTHER_REVISION},
        {"the user's, edited", {{TestUser, "1.1"}}, true, TestUser, "1.1",
         STATUS_LOCALLY_CHANGED | STATUS_LOCKED_BY_CURRENT_USER | STATUS_LOCK_ON_OTHER_REVISION},
        {"someone else's, edited", {{OtherUser, "1.1"}}, true, OtherUser, "1.1",
         STATUS_UPDATED_ON_SERVER | STATUS_LOCKED_BY_SOMEONE_ELSE | STATUS_LOCK_ON_OTHER_REVISION},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The loop variable is a reference into the array, so subtracting the array's start gives
        // the row's index: case0.c, case1.c and so on. A copy in the loop would make this
        // subtraction meaningless.
        const std::string name = std::string("case") + std::to_string(&c - cases) + ".c";
        // The file starts locked and changed at 1.1, so the check-in that follows has something to
        // store and makes 1.2 the head; -u then gives up the lock.
        MakeRcsFiles(m_work, {{name, FileState::LockedChanged}});
        RunRcs({"ci", "-q", "-u", "-mSecond", File(name)}, TestUser);
        // A branch revision besides: 1.1.1.1, left unlocked.
        RunRcs({"co", "-q", "-f", "-l1.1", File(name)}, TestUser);
        // The text is still that of 1.1, and ci does not store an unchanged file as a new revision
        // unless -f forces it.
        RunRcs({"ci", "-q", "-f", "-u", "-r1.1.1", "-mBranch", File(name)}, TestUser);
        // This puts the head's text, 1.2, back into the working file, so the rows that are not
        // edited read as unmodified.
        RunRcs({"co", "-q", "-f", File(name)}, TestUser);
        for (const auto& [user, revision] : c.locks)
            RunRcs({"rcs", "-q", "-l" + revision, File(name)}, user);
        if (c.edited) {
            // co leaves a file that it checks out without a lock read-only, so write permission
            // has to be given before an ordinary user can append to it.
            chmod(File(name).c_str(), 0644);
            AppendToFile(File(name), "edited\n");
        }

        const Reading r = Read(File(name));
        EXPECT_EQ(r.result, ARCHIVE_OK);
        EXPECT_STREQ(r.header.head, "1.2");
        // The head's holder stays empty even when the user holds a lock on 1.1; such a lock
        // appears only in the two other-lock fields and in STATUS_LOCK_ON_OTHER_REVISION.
        EXPECT_STREQ(r.header.lockHolder, "") << "nobody holds the head's";
        EXPECT_STREQ(r.header.otherLockHolder, c.holder);
        EXPECT_STREQ(r.header.otherLockRevision, c.revision);
        EXPECT_EQ(r.header.status, c.status);
    }
}

TEST_F(ArchiveHeaderTest, HeadTextIsReadWithDoubledAtSignsAsOne)
{
    // RCS encloses a text in at signs and doubles those inside it. The three texts are a mix of
    // single and adjacent signs, a text that is one sign alone, stored as four in a row, and an
    // empty text, stored as just the two enclosing signs.
    MakeRcsFiles(m_work, {{"mail.txt", FileState::Unmodified, "write to me@example.org @@ @\n"},
                          {"at.txt", FileState::Unmodified, "@"},
                          {"empty.txt", FileState::Unmodified, ""}});
    // Checks the set-up first: without doubled signs in the archive the readings below would prove
    // nothing about undoubling.
    ASSERT_NE(ReadFile(m_work + "/RCS/mail.txt,v").find("me@@example.org @@@@ @@"),
              std::string::npos);

    for (const char* name : {"mail.txt", "at.txt", "empty.txt"})
        EXPECT_EQ(Read(File(name)).header.status, STATUS_UNMODIFIED) << name;

    chmod(File("at.txt").c_str(), 0644);
    // Two signs are the stored form of the one-sign text. A reader that compared the archive's raw
    // bytes would take this file for unmodified, so it must read as different.
    WriteFile(File("at.txt"), "@@");
    EXPECT_EQ(Read(File("at.txt")).header.status, STATUS_UPDATED_ON_SERVER);
}

// Long enough that the reader needs several pieces of the archive before it
// reaches the head revision's text.
void AddLongHistory(const std::string& path, int revisions)
{
    const std::string longLog(1500, 'L');
    // Counting starts at 2 because 1.1 exists already, so 60 revisions end at head 1.60. The
    // caller must have path locked by TestUser; -l takes the lock again after each check-in, which
    // the next one needs, and the number in the text makes each revision differ from the last.
    for (int r = 2; r <= revisions; ++r) {
        WriteFile(path, "content of revision " + std::to_string(r) + "\n");
        RunRcs({"ci", "-q", "-l", "-m" + longLog + std::to_string(r), path}, TestUser);
    }
}

TEST_F(ArchiveHeaderTest, LongHistoryIsReadUpToTheHeadText)
{
    MakeRcsFiles(m_work, {{"long.txt", FileState::LockedUnchanged}});
    AddLongHistory(File("long.txt"), 60);
    // 59 check-ins with log messages of at least 1500 characters give more than 88,500 bytes, well
    // above 65,536. The check stops the test if the archive ever gets too short for its purpose.
    ASSERT_GT(ReadFile(m_work + "/RCS/long.txt,v").size(), 64u * 1024);

    const Reading r = Read(File("long.txt"));
    EXPECT_EQ(r.result, ARCHIVE_OK);
    EXPECT_STREQ(r.header.head, "1.60");
    EXPECT_EQ(r.header.status, STATUS_UNMODIFIED | STATUS_LOCKED_BY_CURRENT_USER);

    // This text has the same length as the head's "content of revision 60", so the sizes agree and
    // only comparing the bytes can find the difference.
    WriteFile(File("long.txt"), "content of revision 59\n");
    EXPECT_EQ(Read(File("long.txt")).header.status,
              STATUS_LOCALLY_CHANGED | STATUS_LOCKED_BY_CURRENT_USER);
}

TEST_F(ArchiveHeaderTest, BinaryFileWithNulBytesComparesWhole)
{
    // The length is given because the constructor would otherwise stop at the first NUL and keep
    // just "GIF". The 12 bytes are three letters, two NULs, one control byte, a line feed, an at
    // sign, another NUL and "end".
    const std::string content("GIF\0\0\x01\n@\0end", 12);
    MakeRcsFiles(m_work, {{"image.gif", FileState::Binary, content}});

    EXPECT_EQ(Read(File("image.gif")).header.status, STATUS_UNMODIFIED | STATUS_BINARY);

    chmod(File("image.gif").c_str(), 0644);
    std::string changed = content;
    // Index 11 is the last byte and the size stays 12. A comparison that treated the content as a
    // C string would stop at index 3 and miss this.
    changed[11] = 'x'; // after the NUL bytes
    WriteFile(File("image.gif"), changed);
    EXPECT_EQ(Read(File("image.gif")).header.status, STATUS_UPDATED_ON_SERVER | STATUS_BINARY);
}

TEST_F(ArchiveHeaderTest, ExpansionModeOtherThanBinaryIsNotBinary)
{
    MakeRcsFiles(m_work, {{"a.txt", FileState::Unmodified}});
    RunRcs({"rcs", "-q", "-kkv", File("a.txt")}, TestUser);

    EXPECT_EQ(Read(File("a.txt")).header.status, STATUS_UNMODIFIED);
}

TEST_F(ArchiveHeaderTest, SymbolsAreReturnedInFileOrderUpToTheWantedCount)
{
    MakeRcsFiles(m_work, {{"main.c", FileState::Unmodified}});
    const std::string longName(60, 'T');
    // The long name is defined first, and as the tools put newer names in front, it ends up last
    // in the archive, at index 1100 behind the 1100 TAG names.
    std::vector<std::string> command = {"rcs", "-q", "-n" + longName + ":1.1"};
    for (int i = 0; i < 1100; ++i)
        command.push_back("-nTAG_" + std::to_string(i) + ":1.1");
    command.push_back(File("main.c"));
    RunRcs(command, TestUser);

    const Reading all = Read(File("main.c"));
    ASSERT_EQ(all.result, ARCHIVE_OK);
    // The archive holds 1101 names but Read asks for 1000 by default, so the count stops there.
    // Indices 0 to 999 run down from TAG_1099 to TAG_100, as 1099 - 999 = 100.
    ASSERT_EQ(all.header.symbolCount, 1000u);
    // The RCS tools put the newest name first.
    EXPECT_STREQ(all.symbols[0].name, "TAG_1099");
    EXPECT_STREQ(all.symbols[0].revision, "1.1");
    EXPECT_STREQ(all.symbols[999].name, "TAG_100");
    // The names beyond the wanted count must still be skipped correctly, since the locks and the
    // head's text, on which the status depends, come after them in the archive.
    EXPECT_EQ(all.header.status, STATUS_UNMODIFIED);

    const Reading two = Read(File("main.c"), 2);
    EXPECT_EQ(two.header.symbolCount, 2u);
    EXPECT_STREQ(two.symbols[1].name, "TAG_1098");

    const Reading none = Read(File("main.c"), 0);
    EXPECT_EQ(none.header.symbolCount, 0u);
    EXPECT_EQ(none.header.status, STATUS_UNMODIFIED);

    // Asking for more than there are gives the real number, 1101, and not the size of the caller's
    // array.
    const Reading full = Read(File("main.c"), 2000);
    ASSERT_EQ(full.header.symbolCount, 1101u);
    // A name of 60 characters is cut to its first 49, and the entry is still returned and counted.
    EXPECT_EQ(std::string(full.symbols[1100].name), longName.substr(0, 49));
}

// The reader sets every field of the header itself, so one the caller left
// full of garbage reads as a fresh one does, whatever the outcome.
TEST_F(ArchiveHeaderTest, HeaderFullOfGarbageIsReadAsAFreshOne)
{
    MakeRcsFiles(m_work, {{"tagged.c", FileState::ChangedUnlocked},
                          {"locked.c", FileState::LockedByOther},
                          {"missing.c", FileState::Missing},
                          {"plain.c", FileState::NotVersioned}});
    RunRcs({"rcs", "-q", "-nRELEASE:1.1", File("tagged.c")}, TestUser);
    WriteFile(m_work + "/RCS/damaged.c,v", "just some text\n");
    WriteFile(File("damaged.c"), "body\n");
    MakeDirectory(m_work + "/RCS/folder.c,v");
    // The last two rows fail before anything can be said about the file, so their status is 0 and
    // their head is empty, whereas plain.c is a successful reading with STATUS_NOT_VERSIONED. The
    // second tagged.c row has a symbol in its archive but wants none, so its count is 0.
    const struct
    {
        const char* name;
        size_t wantedSymbols;
        int result;
        uint32_t status;
        const char* head;
        size_t symbolCount;
    } cases[] = {
        {"tagged.c", 4, ARCHIVE_OK, STATUS_UPDATED_ON_SERVER, "1.1", 1},
        {"tagged.c", 0, ARCHIVE_OK, STATUS_UPDATED_ON_SERVER, "1.1", 0},
        {"locked.c", 4, ARCHIVE_OK, STATUS_UNMODIFIED | STATUS_LOCKED_BY_SOMEONE_ELSE, "1.1", 0},
        {"missing.c", 4, ARCHIVE_OK, STATUS_MISSING, "1.1", 0},
        {"plain.c", 4, ARCHIVE_OK, STATUS_NOT_VERSIONED, "", 0},
        {"damaged.c", 4, ARCHIVE_NOT_RCS, 0, "", 0},
        {"folder.c", 4, ARCHIVE_CANNOT_OPEN, 0, "", 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.name) + ", " + std::to_string(c.wantedSymbols) + " wanted");
        const Reading fresh = Read(File(c.name), c.wantedSymbols);
        // No byte of this fill is zero, so a string field the reader forgot would have neither the
        // right text nor a terminator, and a forgotten flag would read as set.
        const Reading garbage = Read(File(c.name), c.wantedSymbols, 0xA5);
        for (const Reading* r : {&fresh, &garbage}) {
            EXPECT_EQ(r->result, c.result);
            EXPECT_EQ(r->header.status, c.status);
            EXPECT_STREQ(r->header.head, c.head);
            // This has to be an ASSERT: the last loop indexes the symbols up to this count.
            ASSERT_EQ(r->header.symbolCount, c.symbolCount);
        }
        const ArchiveHeader& f = fresh.header;
        const ArchiveHeader& g = garbage.header;
        EXPECT_STREQ(g.lockHolder, f.lockHolder);
        EXPECT_STREQ(g.otherLockHolder, f.otherLockHolder);
        EXPECT_STREQ(g.otherLockRevision, f.otherLockRevision);
        EXPECT_EQ(g.archiveStatKnown, f.archiveStatKnown);
        EXPECT_EQ(g.workingStatKnown, f.workingStatKnown);
        // The stat data has a meaning only when its flag is set, so it is compared only then. The
        // two flags were compared just above, so f's flag speaks for both readings.
        if (f.archiveStatKnown) {
            EXPECT_EQ(g.archiveStat.st_ino, f.archiveStat.st_ino);
        }
        if (f.workingStatKnown) {
            EXPECT_EQ(g.workingStat.st_size, f.workingStat.st_size);
        }
        EXPECT_EQ(g.problem, f.problem);
        EXPECT_EQ(g.problemErrno, f.problemErrno);
        for (size_t i = 0; i < c.symbolCount; ++i) {
            EXPECT_STREQ(garbage.symbols[i].name, "RELEASE");
            EXPECT_STREQ(garbage.symbols[i].revision, "1.1");
        }
    }
}

TEST_F(ArchiveHeaderTest, DamagedArchivesGiveTheirResultCodesAndWhy)
{
    MakeRcsFiles(m_work, {{"good.c", FileState::LockedUnchanged, "body\n"}});
    const std::string good = ReadFile(m_work + "/RCS/good.c,v");
    // Each call works on a fresh copy of the good archive and changes the first match only.
    // std::string::replace returns a reference to the local text, but the lambda's deduced return
    // type is a plain std::string, so the caller gets a copy and not a dangling reference.
    auto replaced = [&](const std::string& from, const std::string& to) {
        std::string text = good;
        const size_t at = text.find(from);
        EXPECT_NE(at, std::string::npos) << from;
        return text.replace(at, from.size(), to);
    };
    // Missing symbols are an error only when some are wanted; with 0 wanted the same damaged
    // archive reads as ARCHIVE_OK. The two early endings cut the archive from its end: rfind finds
    // the last "text" keyword, which with a single revision is the head's, and the last at sign,
    // which closes that text.
    const struct
    {
        const char* name;
        std::string archive;
        int result;
        size_t wantedSymbols;
        int problem;
    } cases[] = {
        {"not an archive", "just some text\n", ARCHIVE_NOT_RCS, 1000, ARCHIVE_PROBLEM_NOT_RCS},
        {"empty archive", "", ARCHIVE_NOT_RCS, 1000, ARCHIVE_PROBLEM_NOT_RCS},
        {"no symbols", replaced("symbols", "symbolz"), ARCHIVE_INCOMPLETE, 1000,
         ARCHIVE_PROBLEM_NO_SYMBOLS},
        {"no symbols, none wanted", replaced("symbols", "symbolz"), ARCHIVE_OK, 0,
         ARCHIVE_PROBLEM_NONE},
        {"no locks", replaced("locks", "lockz"), ARCHIVE_INCOMPLETE, 1000,
         ARCHIVE_PROBLEM_NO_LOCKS},
        {"no head text", good.substr(0, good.rfind("text\n")), ARCHIVE_INCOMPLETE, 1000,
         ARCHIVE_PROBLEM_ENDS_EARLY},
        {"unterminated head text", good.substr(0, good.rfind("@")), ARCHIVE_INCOMPLETE, 1000,
         ARCHIVE_PROBLEM_ENDS_EARLY},
        {"head line without line feed", "head\t1.1;", ARCHIVE_INCOMPLETE, 1000,
         ARCHIVE_PROBLEM_NO_SYMBOLS},
        {"default branch without a revision", replaced("access", "branch\t1.7.1;\naccess"),
         ARCHIVE_INCOMPLETE, 1000, ARCHIVE_PROBLEM_REVISION_MISSING},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        MakeDirectory(m_work + "/RCS");
        WriteFile(m_work + "/RCS/case.c,v", c.archive);
        // The working file equals the good archive's text, so the damage is the only thing that
        // differs between the rows.
        WriteFile(File("case.c"), "body\n");
        const Reading reading = Read(File("case.c"), c.wantedSymbols);
        EXPECT_EQ(reading.result, c.result);
        EXPECT_EQ(reading.header.problem, c.problem);
    }

    // What the system refuses is said with its reason.
    unlink((m_work + "/RCS/case.c,v").c_str());
    MakeDirectory(m_work + "/RCS/case.c,v");
    EXPECT_EQ(Read(File("case.c")).header.problem, ARCHIVE_PROBLEM_NOT_A_FILE);
    // The directory must go before the good archive can be written under the same name.
    rmdir((m_work + "/RCS/case.c,v").c_str());
    WriteFile(m_work + "/RCS/case.c,v", good);
    chmod((m_work + "/RCS/case.c,v").c_str(), 0);
    // Root may open a file whatever its mode bits say, so EACCES can be expected only for an
    // ordinary user. The object has a name so that it lives through the reading below; an unnamed
    // temporary would be destroyed at the end of this statement.
    const ReadingAsAUser ordinary;
    const Reading refused = Read(File("case.c"));
    EXPECT_EQ(refused.result, ARCHIVE_CANNOT_OPEN);
    EXPECT_EQ(refused.header.problem, ARCHIVE_PROBLEM_CANNOT_OPEN);
    EXPECT_EQ(refused.header.problemErrno, EACCES);
}

TEST_F(ArchiveHeaderTest, UnreadableArchiveOrWorkingFile)
{
    MakeRcsFiles(m_work, {{"dir.c", FileState::Unmodified}, {"fifo.c", FileState::Unmodified}});
    unlink(File("dir.c").c_str());
    MakeDirectory(File("dir.c"));
    unlink(File("fifo.c").c_str());
    // Opening a FIFO for reading normally waits until a writer comes. Nobody writes to this one,
    // so a reader that opened it like a regular file would hang the test instead of returning a
    // code.
    ASSERT_EQ(mkfifo(File("fifo.c").c_str(), 0644), 0);
    MakeDirectory(m_work + "/RCS/archive-is-dir.c,v");

    EXPECT_EQ(Read(File("dir.c")).result, ARCHIVE_WORKING_FILE_UNREADABLE);
    EXPECT_EQ(Read(File("fifo.c")).result, ARCHIVE_WORKING_FILE_UNREADABLE);
    EXPECT_EQ(Read(File("archive-is-dir.c")).result, ARCHIVE_CANNOT_OPEN);
}

TEST_F(ArchiveHeaderTest, ArchiveWithoutRevisionIsNotVersioned)
{
    MakeDirectory(m_work + "/RCS");
    WriteFile(File("new.c"), "text\n");
    // rcs -i makes an archive with a description but no revision in it. The reader must treat that
    // as a good archive with an empty head, so the result is ARCHIVE_OK and not an error.
    RunRcs({"rcs", "-q", "-i", "-t-New file", File("new.c")}, TestUser);

    const Reading r = Read(File("new.c"));

    EXPECT_EQ(r.result, ARCHIVE_OK);
    EXPECT_EQ(r.header.status, STATUS_NOT_VERSIONED);
    EXPECT_STREQ(r.header.head, "");
}

TEST_F(ArchiveHeaderTest, LongAndUtf8PathsWorkLikeShortOnes)
{
    // Several directories of moderate length are joined because a single name may usually have no
    // more than 255 bytes; only the path as a whole gets beyond 320.
    std::string deep = m_work;
    while (deep.size() < 320)
        deep += "/a-directory-name-of-some-length";
    // The escapes are the UTF-8 bytes of two accented letters and a dash. A hex escape runs on
    // over any hex digits that follow, so it matters that each sequence here is followed by "s" or
    // a space.
    const std::string name = "R\xC3\xA9sum\xC3\xA9 \xE2\x80\x94 notes.txt";
    MakeRcsFiles(deep, {{name, FileState::LockedChanged}});

    const Reading r = Read(deep + "/" + name);

    EXPECT_EQ(r.result, ARCHIVE_OK);
    EXPECT_EQ(r.header.status, STATUS_LOCALLY_CHANGED | STATUS_LOCKED_BY_CURRENT_USER);
    EXPECT_EQ(Read(deep + "/RCS/" + name + ",v").header.status, r.header.status);
}

TEST_F(ArchiveHeaderTest, PathBeyondTheSystemLimitIsNotVersioned)
{
    // 5000 characters are more than Linux allows for one name (255) or for a whole path (4096).
    // The system refuses such a path, and the reader has to report that as a file without an
    // archive and not as a failure.
    const std::string tooLong = m_work + "/" + std::string(5000, 'x');
    const Reading r = Read(tooLong);
    EXPECT_EQ(r.result, ARCHIVE_OK);
    EXPECT_EQ(r.header.status, STATUS_NOT_VERSIONED);
}

// The lock is taken by the real co under each environment, so the tools
// themselves say whom they see as the caller; the reader must see the same.
TEST_F(ArchiveHeaderTest, CurrentUserIsTheCallerTheRcsToolsSee)
{
    struct passwd* account = getpwuid(getuid());
    ASSERT_NE(account, nullptr);
    // The name is copied because getpwuid returns a pointer to static storage that a later lookup
    // may overwrite.
    const std::string accountName = account->pw_name;

    // The rows show the order: LOGNAME comes before USER, and the account's own name is used when
    // neither is set. The third row sets USERNAME as well, which must have no effect.
    const struct
    {
        const char* username;
        const char* logname;
        const char* user;
        std::string caller; // who the tools record as the locker
    } cases[] = {
        {nullptr, "alice", "bob", "alice"},
        {nullptr, nullptr, "bob", "bob"},
        {"carol", "alice", "bob", "alice"},
        {nullptr, nullptr, nullptr, accountName},
    };
    int file = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.logname ? c.logname : "-") + " " + (c.user ? c.user : "-"));
        const std::string name = "f" + std::to_string(++file) + ".c";
        MakeRcsFiles(m_work, {{name, FileState::Unmodified}});
        // A null value removes the variable. All three are set or removed for each row, so nothing
        // is left over from the row before.
        auto set = [](const char* variable, const char* value) {
            value ? setenv(variable, value, 1) : unsetenv(variable);
        };
        set("USERNAME", c.username);
        set("LOGNAME", c.logname);
        set("USER", c.user);
        // co is run without naming a user, so it works out the caller from the variables just set
        // and records that name in the lock.
        const ToolResult lock = RunProgram({"/usr/bin/co", "-q", "-f", "-l", File(name)});
        ASSERT_EQ(lock.status, 0) << lock.output;

        const Reading r = Read(File(name));
        EXPECT_STREQ(r.header.lockHolder, c.caller.c_str());
        EXPECT_EQ(r.header.status, STATUS_UNMODIFIED | STATUS_LOCKED_BY_CURRENT_USER);
        // Someone else in either variable alone does not take the lock over.
        set("LOGNAME", "someone");
        // In the second row the lock is bob's and USER still says bob, but LOGNAME is asked first
        // and says someone, so the lock must count as another user's.
        EXPECT_EQ(Read(File(name)).header.status,
                  STATUS_UNMODIFIED | STATUS_LOCKED_BY_SOMEONE_ELSE);
    }
}

TEST_F(ArchiveHeaderTest, LockHolderMatchesTheUserInAnyLetterCase)
{
    MakeRcsFiles(m_work, {{"main.c", FileState::LockedChanged}});
    std::string upper = TestUser;
    for (char& ch : upper)
        ch = static_cast<char>(toupper(ch));
    // The lock was taken under TestUser's own spelling; the variable changes to capitals only
    // afterwards, so the reader has to match two different spellings.
    setenv("LOGNAME", upper.c_str(), 1);

    EXPECT_EQ(Read(File("main.c")).header.status,
              STATUS_LOCALLY_CHANGED | STATUS_LOCKED_BY_CURRENT_USER);
}

// Truncated and mutated real archives: any byte sequence gives a result
// code and well-formed fields, never a crash (the sanitizer build checks the
// memory accesses).
TEST_F(ArchiveHeaderTest, TruncatedAndMutatedArchivesNeverBreakTheReader)
{
    MakeRcsFiles(m_work, {{"a.c", FileState::LockedByOther, "one\ntwo @ three\n"},
                          {"b.bin", FileState::Binary, std::string("\0@\n@@", 5)}});
    RunRcs({"rcs", "-q", "-nREL_1:1.1", "-nREL_2:1.1", File("a.c")}, TestUser);
    MakeRcsFiles(m_work, {{"long.c", FileState::LockedUnchanged}});
    AddLongHistory(File("long.c"), 30);
    // Keywords, with a log entry to insert below "$Log$".
    MakeRcsFiles(m_work, {{"kw.c", FileState::LockedUnchanged,
                           "/* $Log$ */\n$Id$ $Date: x $ $Revision:\n@@ $\n"}});
    RunRcs({"ci", "-q", "-l", "-mA @ message\n\nof lines", File("kw.c")}, TestUser);
    // A default branch, whose text is built from the archive's edits.
    MakeRcsFiles(m_work, {{"vendor.c", FileState::LockedUnchanged, "one\ntwo\n$Id$\n"}});
    WriteFile(File("vendor.c"), "one\nTWO\n$Id$\nthree @\n");
    RunRcs({"ci", "-q", "-l", "-r1.1.1", "-mVendor", File("vendor.c")}, TestUser);
    RunRcs({"rcs", "-q", "-b1.1.1", File("vendor.c")}, TestUser);
    const std::vector<std::string> originals = {
        ReadFile(m_work + "/RCS/a.c,v"), ReadFile(m_work + "/RCS/b.bin,v"),
        ReadFile(m_work + "/RCS/long.c,v"), ReadFile(m_work + "/RCS/kw.c,v"),
        ReadFile(m_work + "/RCS/vendor.c,v")};
    const std::string target = m_work + "/RCS/fuzz.c,v";
    // The working file is the one that belongs to the keyword archive, so readings of that archive
    // and its slightly damaged copies also go through the comparison of expanded keywords.
    WriteFile(File("fuzz.c"), ReadFile(File("kw.c")));

    // An ASSERT leaves only the function it stands in, here the lambda, which must therefore
    // return void. The test goes on with the next archive after a failure.
    auto check = [&](const std::string& archive) {
        WriteFile(target, archive);
        const Reading r = Read(File("fuzz.c"), 4);
        ASSERT_GE(r.result, ARCHIVE_OK);
        ASSERT_LE(r.result, ARCHIVE_WORKING_FILE_UNREADABLE);
        // strnlen returns the field's full size when it finds no terminator, so a smaller result
        // proves that the string ends inside its field.
        ASSERT_LT(strnlen(r.header.head, sizeof r.header.head), sizeof r.header.head);
        ASSERT_LT(strnlen(r.header.lockHolder, sizeof r.header.lockHolder),
                  sizeof r.header.lockHolder);
        ASSERT_LE(r.header.symbolCount, 4u);
    };

    // The seed is fixed and the numbers are reduced with the remainder operator instead of a
    // library distribution, whose results may differ between implementations, so the same archives
    // give the same mutations on each run.
    std::mt19937 random(20261217);
    // The characters are listed singly, so the array has no terminator added and sizeof gives
    // exactly the 11 choices, the NUL in the list among them.
    const char interesting[] = {'@', ';', ':', '\n', '\0', ' ', 'x', '1', '.', '$', '*'};
    for (const std::string& original : originals) {
        // Archives above 4096 bytes are cut at every 61st length to keep the run short; smaller
        // ones are cut at each length from empty to whole.
        const size_t stride = original.size() > 4096 ? 61 : 1;
        for (size_t length = 0; length <= original.size(); length += stride)
            check(original.substr(0, length));
        for (int round = 0; round < 2000; ++round) {
            std::string mutated = original;
            const int edits = 1 + static_cast<int>(random() % 4);
            for (int e = 0; e < edits; ++e) {
                const size_t at = random() % mutated.size();
                switch (random() % 3) {
                case 0:
                    mutated[at] = interesting[random() % sizeof interesting];
                    break;
                case 1:
                    // Removes 1 to 8 bytes; erase stops at the end of the string when fewer are
                    // left.
                    mutated.erase(at, 1 + random() % 8);
                    break;
                default:
                    mutated.insert(at, 1, interesting[random() % sizeof interesting]);
                }
                // A mutation must not leave the string empty, because the next edit takes a
                // remainder by its size, which would then be a division by zero.
                if (mutated.empty())
                    mutated = "h";
            }
            check(mutated);
        }
    }
}

// A working file that differs without the user's lock: one that holds an
// older revision's text (keywords as co wrote them) is told apart from one
// edited without a lock, as the real co -p gives each revision.
TEST_F(ArchiveHeaderTest, AnOlderRevisionIsToldApartFromAnEditWithoutALock)
{
    // ci -u gives up the lock, so co -l takes it again on the head, which leaves the file writable
    // and locked for the next check-in. -f stores the given revision number even if the text has
    // not changed.
    const auto checkIn = [this](const std::string& name, const std::string& text,
                                const std::string& revision) {
        WriteFile(File(name), text);
        RunRcs({"ci", "-q", "-f", "-u", "-r" + revision, "-t-x", "-mx", File(name)}, TestUser);
        RunRcs({"co", "-q", "-l", File(name)}, TestUser);
    };
    // co -p prints the revision with its keywords expanded and leaves the working file alone, so
    // its output is exactly what a check-out of that revision would hold.
    const auto revisionText = [this](const std::string& name, const std::string& revision) {
        return RunProgram({"/usr/bin/co", "-q", "-p", "-r" + revision, File(name)}).output;
    };
    MakeDirectory(m_work + "/RCS");
    checkIn("plain", "a\n", "1.1");
    checkIn("plain", "a\nb\n", "1.2");
    checkIn("plain", "a\nb\nc\n", "1.3");
    checkIn("keyed", "# $Id$\nx\n", "1.1");
    checkIn("keyed", "# $Id$\nx\ny\n", "1.2");
    checkIn("branched", "a\n", "1.1");
    checkIn("branched", "a\nb\n", "1.2");
    checkIn("branched", "a\non a branch\n", "1.1.1.1");
    // The last check-in left each file locked. With the user's lock still there, a file that
    // differs would read as locally changed, and the question of an older revision would not
    // arise.
    for (const char* name : {"plain", "keyed", "branched"})
        RunRcs({"rcs", "-q", "-u", File(name)}, TestUser);

    // An empty held value means that no revision's text matches. The branched row needs a text
    // from off the trunk, so comparing with the trunk's revisions alone would not find it.
    const struct
    {
        const char* name;
        std::string working;
        const char* held;
    } cases[] = {
        {"plain", revisionText("plain", "1.2"), "1.2"},
        {"plain", revisionText("plain", "1.1"), "1.1"},
        {"plain", "a\nb\nedited\n", ""},
        {"keyed", revisionText("keyed", "1.1"), "1.1"},
        // The value edited by hand is no revision's text as co writes it.
        {"keyed", "# $Id: keyed,v 1.1 2001/01/01 00:00:00 someone Exp $\nx\n", ""},
        {"branched", revisionText("branched", "1.1.1.1"), "1.1.1.1"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.working);
        WriteFile(File(c.name), c.working);
        const Reading r = Read(File(c.name));
        ASSERT_EQ(r.result, ARCHIVE_OK);
        // Only the two content bits are looked at: the first must be set and the second clear,
        // whatever else the status says.
        EXPECT_EQ(r.header.status & (STATUS_UPDATED_ON_SERVER | STATUS_UNMODIFIED),
                  uint32_t(STATUS_UPDATED_ON_SERVER));
        // The buffer starts with a text so that the rows expecting an empty string prove that the
        // function clears it when nothing matches.
        char held[ARCHIVE_HEAD_SIZE] = "garbage";
        const std::string archive = m_work + "/RCS/" + c.name + ",v";
        EXPECT_EQ(ReadHeldRevision(File(c.name).c_str(), archive.c_str(), held, sizeof held),
                  ARCHIVE_OK);
        EXPECT_STREQ(held, c.held);
    }
    char held[ARCHIVE_HEAD_SIZE] = "garbage";
    // Without an archive there is no revision to name, so besides the error code the buffer must
    // come back empty and not with its old content.
    EXPECT_EQ(ReadHeldRevision(File("plain").c_str(), File("nothing,v").c_str(), held, sizeof held),
              ARCHIVE_CANNOT_OPEN);
    EXPECT_STREQ(held, "");
}
