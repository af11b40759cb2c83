// The text co checks out, as the archive reader writes it for a diff:
// byte for byte what co writes, every keyword in every mode, with and
// without a lock; and a damaged archive gives a result code, never a
// stray read.

#include "RcsFiles.h"
#include "TestEnvironment.h"
#include "archive_header.h"

#include <random>

namespace {

class CheckedOutTextTest : public TempDirTest
{
public:
    void SetUp() override
    {
        TempDirTest::SetUp();
        m_work = Path("work");
        MakeDirectory(m_work + "/RCS");
    }

    std::string File(const std::string& name) const { return m_work + "/" + name; }
    std::string Archive(const std::string& name) const { return m_work + "/RCS/" + name + ",v"; }

    // Checks content in, then one more revision per message of later
    // (each appending a line, "@" and all), in the mode given.
    void CheckIn(const std::string& name, const std::string& content,
                 const std::vector<std::string>& later, const std::string& mode)
    {
        const std::string path = File(name);
        WriteFile(path, content);
        RunRcs({"ci", "-q", "-l", "-t-Text", "-mFirst @ line\n\nthird", path}, TestUser);
        if (!mode.empty())
            RunRcs({"rcs", "-q", "-k" + mode, path}, TestUser);
        int line = 0;
        for (const std::string& message : later) {
            AppendToFile(path, "added @" + std::to_string(++line) + "\n");
            RunRcs({"ci", "-q", "-l", "-m" + message, path}, TestUser);
        }
        RunRcs({"co", "-q", "-f", "-u", path}, TestUser);
    }

    // What co writes for the revision it checks out, the keywords as for
    // the lock the revision has: co -kkvl where the archive's mode is kv
    // (co's -p writes the locker only with it), else the archive's mode.
    std::string CoText(const std::string& name, const std::string& mode) const
    {
        std::vector<std::string> words = {"/usr/bin/co", "-q", "-p"};
        if (mode.empty() || mode == "kv")
            words.push_back("-kkvl");
        words.push_back(File(name));
        const CapturedRun run = RunCaptured(words, {{{"LOGNAME", TestUser}}, {}, ""});
        EXPECT_EQ(run.status, 0) << run.err;
        return run.out;
    }

    std::string ReaderText(const std::string& name, std::string* revision = nullptr) const
    {
        CheckedOutText text;
        EXPECT_EQ(ReadCheckedOutText(Archive(name).c_str(), &text), ARCHIVE_OK) << text.problem;
        std::string bytes(text.data ? text.data : "", text.size);
        if (revision)
            *revision = text.revision;
        checked_out_text_free(&text);
        return bytes;
    }

    std::string m_work;
};

} // namespace

// Every keyword alone and together, a "$Log$" after several revisions
// behind each kind of comment, in each keyword mode, unlocked and locked
// by the user and by someone else: the reader writes what co writes.
TEST_F(CheckedOutTextTest, TextIsWhatCoWritesInEveryModeAndLock)
{
    const std::vector<std::string> keywords = {"Author",   "Date",   "Header", "Id",
                                               "Locker",   "Log",    "Name",   "RCSfile",
                                               "Revision", "Source", "State"};
    std::string all = "plain @ text\n";
    for (const std::string& keyword : keywords)
        all += "# $" + keyword + "$ and $" + keyword + ": stale value $\n";
    all += "/* $Log$ */\n -- $Log$\nno final line end";
    int n = 0;
    for (const std::string mode : {"", "kvl", "k", "v", "o", "b"})
        for (const char* lock : {"none", "mine", "theirs"}) {
            const std::string name = "f" + std::to_string(++n) + ".c";
            SCOPED_TRACE(name + " -k" + mode + " lock " + lock);
            CheckIn(name, all, {"Second @@\nline", "Third"}, mode);
            if (std::string(lock) != "none")
                RunRcs({"rcs", "-q", "-l", File(name)},
                       std::string(lock) == "mine" ? TestUser : OtherUser);
            std::string revision;
            EXPECT_EQ(ReaderText(name, &revision), CoText(name, mode));
            EXPECT_EQ(revision, "1.3");
        }
}

// From a default branch the text is the branch's latest revision's.
TEST_F(CheckedOutTextTest, DefaultBranchGivesItsLatestRevision)
{
    CheckIn("vendor.c", "vendor 1 $Revision$\n", {}, "");
    RunRcs({"co", "-q", "-f", "-l", File("vendor.c")}, TestUser);
    WriteFile(File("vendor.c"), "vendor 2 $Revision$ $Id$\n");
    RunRcs({"ci", "-q", "-l", "-r1.1.1", "-mRelease 2", File("vendor.c")}, TestUser);
    RunRcs({"rcs", "-q", "-u1.1.1.1", File("vendor.c")}, TestUser);
    RunRcs({"rcs", "-q", "-b1.1.1", File("vendor.c")}, TestUser);
    std::string revision;
    EXPECT_EQ(ReaderText("vendor.c", &revision), CoText("vendor.c", ""));
    EXPECT_EQ(revision, "1.1.1.1");
}

// Truncated and mutated archives give a result code with a reason and
// nothing to release, or a text; never a crash or a read out of bounds
// (the sanitizer build checks the memory accesses).
TEST_F(CheckedOutTextTest, DamagedArchivesGiveAResultNeverAStrayRead)
{
    CheckIn("tree.c", "$Id$\n# $Log$\ntext\n", {"Second", "Third"}, "");
    const std::string original = ReadFile(Archive("tree.c"));
    const std::string damaged = Archive("damaged.c");
    std::mt19937 random(53);
    const char interesting[] = {'@', ';', '\n', '$', 'd', ' ', '0', '1', '.', 'x'};
    int written = 0;
    auto check = [&](const std::string& archive) {
        WriteFile(damaged, archive);
        CheckedOutText text;
        const int result = ReadCheckedOutText(damaged.c_str(), &text);
        if (result == ARCHIVE_OK) {
            ++written;
            checked_out_text_free(&text);
        } else {
            EXPECT_EQ(text.data, nullptr);
            EXPECT_NE(text.problem, ARCHIVE_PROBLEM_NONE);
        }
    };
    for (size_t length = 0; length <= original.size(); ++length)
        check(original.substr(0, length));
    for (int round = 0; round < 2000; ++round) {
        std::string mutated = original;
        for (int e = 1 + static_cast<int>(random() % 3); e > 0 && !mutated.empty(); --e) {
            const size_t at = random() % mutated.size();
            if (random() % 2)
                mutated[at] = interesting[random() % sizeof interesting];
            else
                mutated.erase(at, 1 + random() % 4);
        }
        check(mutated);
    }
    EXPECT_GT(written, 0);
    CheckedOutText text;
    EXPECT_EQ(ReadCheckedOutText(Archive("absent.c").c_str(), &text), ARCHIVE_CANNOT_OPEN);
    EXPECT_EQ(text.problem, ARCHIVE_PROBLEM_CANNOT_OPEN);
}
