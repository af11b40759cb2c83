// Archives whose text co takes from somewhere else than the head: a
// default branch (as every vendor import leaves it), and the text of any
// revision built from the archive's edits.

#include "RcsFiles.h"
#include "TestEnvironment.h"
#include "archive_header.h"
#include "archive_tree.h"

#include <sys/stat.h>

#include <random>
#include <regex>
#include <sstream>

namespace {

class DefaultBranchTest : public TempDirTest
{
public:
    void SetUp() override
    {
        TempDirTest::SetUp();
        m_dir = Path("work");
        MakeDirectory(m_dir + "/RCS");
    }

    std::string File(const std::string& name) const { return m_dir + "/" + name; }

    // Checks content in as the next revision of the file, as revision when
    // given; the file stays locked and writable.
    void CheckIn(const std::string& name, const std::string& content,
                 const std::string& revision = "")
    {
        chmod(File(name).c_str(), 0644);
        WriteFile(File(name), content);
        std::vector<std::string> argv = {"ci", "-q", "-l", "-t-", "-mChange"};
        if (!revision.empty())
            argv.push_back("-r" + revision);
        argv.push_back(File(name));
        RunRcs(argv, TestUser);
    }

    // Gives up every lock the test user holds in the file's archive.
    void UnlockAll(const std::string& name)
    {
        const std::string log = RunProgram({"/usr/bin/rlog", "-h", File(name)}).output;
        const std::regex lock(std::string("\t") + TestUser + ": ([0-9.]+)");
        for (std::sregex_iterator it(log.begin(), log.end(), lock); it != std::sregex_iterator();
             ++it)
            RunRcs({"rcs", "-q", "-u" + (*it)[1].str(), File(name)}, TestUser);
    }

    // What co -p writes of a revision (the head when empty), keywords as
    // the archive stores them, and the revision it names.
    std::pair<std::string, std::string> CoText(const std::string& name,
                                               const std::string& revision = "")
    {
        const ToolResult run = RunProgram({"/usr/bin/co", "-ko", "-p" + revision, File(name)},
                                          {{"LOGNAME", TestUser}});
        const std::smatch found = [&] {
            std::smatch m;
            std::regex_search(run.output, m, std::regex("\nrevision ([0-9.]+)\n"));
            return m;
        }();
        const size_t start = run.output.find('\n', found.position(0) + 1);
        return {found.size() > 1 ? found[1].str() : "", run.output.substr(start + 1)};
    }

    std::string m_dir;
};

// A tree with edits of every kind: lines added and removed at the start,
// in the middle and at the end, a last line without a line feed, branches
// on the trunk and a branch on a branch.
void MakeTree(DefaultBranchTest& t)
{
    const std::string name = "tree.c";
    t.CheckIn(name, "one\ntwo\nthree\nfour\nfive\n");                        // 1.1
    t.CheckIn(name, "zero\none\ntwo\nTHREE\nfour\nfive\nsix\n");             // 1.2
    t.CheckIn(name, "zero\ntwo\nTHREE\nfour\nfive\nsix\nno line feed");      // 1.3
    t.CheckIn(name, "two\nTHREE\nfour\n");                                   // 1.4
    t.CheckIn(name, "zero\none\nB1\nTHREE\nfour\nfive\nsix\n", "1.2.1");     // 1.2.1.1
    t.CheckIn(name, "B2\nzero\none\nB1\nfour\nfive\nsix\nseven\n", "1.2.1"); // 1.2.1.2
    t.CheckIn(name, "B2\nzero\nNESTED\nB1\nfour\nfive\n", "1.2.1.2.1");      // 1.2.1.2.1.1
    t.CheckIn(name, "", "1.3.2");                                            // 1.3.2.1
    t.CheckIn(name, "after empty\n", "1.3.2");                               // 1.3.2.2
}

} // namespace

TEST_F(DefaultBranchTest, EveryRevisionsTextIsWhatCoWritesOfIt)
{
    MakeTree(*this);
    const std::string archive = ReadFile(m_dir + "/RCS/tree.c,v");
    ArchiveTree tree;
    ASSERT_EQ(archive_tree_parse(archive.data(), archive.size(), &tree), TREE_OK);

    const char* const revisions[] = {"1.1",     "1.2",         "1.3",     "1.4",    "1.2.1.1",
                                     "1.2.1.2", "1.2.1.2.1.1", "1.3.2.1", "1.3.2.2"};
    EXPECT_EQ(tree.count, sizeof revisions / sizeof revisions[0]);
    for (const char* number : revisions) {
        SCOPED_TRACE(number);
        const Revision* revision = archive_tree_find(&tree, number, strlen(number));
        ASSERT_NE(revision, nullptr);
        BuiltText text;
        ASSERT_EQ(archive_tree_build(&tree, revision, &text), TREE_OK);
        std::string built;
        for (size_t i = 0; i < text.count; ++i)
            built.append(text.lines[i].text, text.lines[i].length);
        built_text_free(&text);
        EXPECT_EQ(built, CoText("tree.c", number).second);
    }
    EXPECT_EQ(archive_tree_checked_out(&tree), archive_tree_find(&tree, "1.4", 3));
    archive_tree_free(&tree);
}

// The default branch's latest revision is what co checks out: the Version
// column shows it, the state compares with its text, and its lock counts.
TEST_F(DefaultBranchTest, StateOfADefaultBranchAgreesWithRcsdiffAndRlog)
{
    struct Case
    {
        std::string name;
        std::function<void(DefaultBranchTest&, const std::string&)> make;
        bool unchanged;
        const char* lockHolder;
    };
    // A vendor import: the trunk's 1.1 and the vendor's releases on 1.1.1,
    // which is the default branch; the trunk moved on meanwhile.
    const auto vendor = [](DefaultBranchTest& t, const std::string& n) {
        t.CheckIn(n, "vendor 1\nconfig\n");
        t.CheckIn(n, "local change\nconfig\n");
        t.CheckIn(n, "vendor 1\nconfig\nvendor 2\n", "1.1.1");
        t.CheckIn(n, "vendor 3 $Id$\nconfig\nvendor 2\n", "1.1.1");
        t.UnlockAll(n);
        RunRcs({"rcs", "-q", "-b1.1.1", t.File(n)}, TestUser);
        RunRcs({"co", "-q", "-f", "-u", t.File(n)}, TestUser);
    };
    const std::vector<Case> cases = {
        {"fresh", vendor, true, ""},
        {"locked-by-me",
         [&](DefaultBranchTest& t, const std::string& n) {
             vendor(t, n);
             RunRcs({"co", "-q", "-f", "-l", t.File(n)}, TestUser);
         },
         true, TestUser},
        {"locked-by-other",
         [&](DefaultBranchTest& t, const std::string& n) {
             vendor(t, n);
             RunRcs({"co", "-q", "-f", "-l", t.File(n)}, OtherUser);
             RunRcs({"co", "-q", "-f", t.File(n)}, TestUser);
         },
         true, OtherUser},
        {"edited",
         [&](DefaultBranchTest& t, const std::string& n) {
             vendor(t, n);
             RunRcs({"co", "-q", "-f", "-l", t.File(n)}, TestUser);
             AppendToFile(t.File(n), "my edit\n");
         },
         false, TestUser},
        {"trunk-line",
         [](DefaultBranchTest& t, const std::string& n) {
             t.CheckIn(n, "first\n");
             t.CheckIn(n, "second\n");
             t.CheckIn(n, "next release\n", "2.1");
             t.UnlockAll(n);
             RunRcs({"rcs", "-q", "-b1", t.File(n)}, TestUser);
             RunRcs({"co", "-q", "-f", "-u", t.File(n)}, TestUser);
         },
         true, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string name = c.name + ".c";
        c.make(*this, name);
        const ToolResult rcsdiff = RunProgram({"/usr/bin/rcsdiff", "-q", "--brief", File(name)});
        ASSERT_EQ(rcsdiff.status == 0, c.unchanged) << rcsdiff.output;
        const std::string checkedOut = CoText(name).first;
        ASSERT_FALSE(checkedOut.empty());
        const std::string rlog = RunProgram({"/usr/bin/rlog", "-h", File(name)}).output;

        std::vector<SymbolEntry> symbols(10);
        ArchiveHeader header{};
        ASSERT_EQ(ReadArchiveHeader(File(name).c_str(), symbols.data(), symbols.size(), &header),
                  ARCHIVE_OK);
        EXPECT_STREQ(header.head, checkedOut.c_str());
        EXPECT_STREQ(header.lockHolder, c.lockHolder);
        if (*c.lockHolder) {
            EXPECT_NE(rlog.find(std::string(c.lockHolder) + ": " + checkedOut), std::string::npos)
                << rlog;
        }
        EXPECT_EQ((header.status & STATUS_UNMODIFIED) != 0, c.unchanged) << header.status;
    }
}

// Truncated and mutated archives of a tree: parsing, building and
// annotating any revision give a result code, never a crash or a read out
// of bounds (the sanitizer build checks the memory accesses).
TEST_F(DefaultBranchTest, MutatedTreesNeverBreakTheBuilder)
{
    MakeTree(*this);
    const std::string original = ReadFile(m_dir + "/RCS/tree.c,v");
    std::mt19937 random(17);
    const char interesting[] = {'@', ';', '\n', 'a', 'd', ' ', '0', '1', '9', '.', 'x'};
    int built = 0;
    auto check = [&](const std::string& archive) {
        ArchiveTree tree;
        if (archive_tree_parse(archive.data(), archive.size(), &tree) != TREE_OK)
            return;
        archive_tree_checked_out(&tree);
        for (size_t i = 0; i < tree.count; ++i) {
            BuiltText text;
            if (archive_tree_build(&tree, &tree.revisions[i], &text) == TREE_OK) {
                ++built;
                built_text_free(&text);
            }
            AnnotatedText annotated;
            if (archive_tree_annotate(&tree, &tree.revisions[i], &annotated) == TREE_OK) {
                for (size_t line = 0; line < annotated.count; ++line)
                    ASSERT_NE(annotated.origins[line], nullptr);
                annotated_text_free(&annotated);
            }
        }
        archive_tree_free(&tree);
    };
    for (size_t length = 0; length <= original.size(); ++length)
        check(original.substr(0, length));
    for (int round = 0; round < 3000; ++round) {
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
    EXPECT_GT(built, 0);
}
