// Tests of walking a tree of folders, each row checked against rcsdiff.

#include "RcsFiles.h"
#include "TestEnvironment.h"
#include "TreeWalk.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace {

// A tree with every status in nested folders, archives beside their files
// and in RCS folders, files only in their archives, names with blanks and
// bytes that are not UTF-8, folders to skip, links that would loop, and a
// folder that cannot be read.
class TreeWalkTest : public TempDirTest
{
protected:
    void SetUp() override
    {
        TempDirTest::SetUp();
        m_tree = Path("tree");
        MakeRcsFiles(m_tree,
                     {{"top.c", FileState::Unmodified}, {"new.txt", FileState::NotVersioned}});
        MakeRcsFiles(m_tree + "/a", {{"beside.c", FileState::LockedChanged}},
                     ArchivePlace::BesideFile);
        MakeRcsFiles(m_tree + "/a/b",
                     {{"theirs.c", FileState::LockedByOther}, {"gone.c", FileState::Missing}});
        MakeRcsFiles(m_tree + "/a-x", {{"edited.c", FileState::ChangedUnlocked},
                                       {"caf\xE9 menu.txt", FileState::Unmodified}});
        MakeRcsFiles(m_tree + "/with blank",
                     {{"data.bin", FileState::Binary}, {"mine.c", FileState::LockedUnchanged}});
        for (const char* skipped : {"CVS", ".git", "_darcs", ".hg"})
            WriteFile((MakeFolder(skipped) + "/hidden.c").c_str(), "not listed\n");
        MakeFolder("locked");
        WriteFile(m_tree + "/locked/secret.c", "x\n");
        chmod((m_tree + "/locked").c_str(), 0);
        symlink("..", (m_tree + "/a/b/up").c_str());
        symlink(m_tree.c_str(), (m_tree + "/loop").c_str());
    }

    void TearDown() override
    {
        chmod((m_tree + "/locked").c_str(), 0755);
        TempDirTest::TearDown();
    }

    std::string MakeFolder(const std::string& name)
    {
        MakeDirectory(m_tree + "/" + name);
        return m_tree + "/" + name;
    }

    std::vector<FolderRows> Walk(const std::function<bool()>& stopped = [] { return false; })
    {
        std::vector<FolderRows> folders;
        const ReadingAsAUser ordinary;
        WalkTree(m_tree + "/", "", {stopped, {}, [&folders](FolderRows folder) {
                                        folders.push_back(std::move(folder));
                                    }});
        return folders;
    }

    std::string m_tree;
};

} // namespace

TEST_F(TreeWalkTest, EveryFolderInListOrderWithRowsAsRcsdiffSeesThem)
{
    const std::vector<FolderRows> folders = Walk();

    std::vector<std::string> order;
    for (const FolderRows& folder : folders)
        order.push_back(folder.folder + (folder.unreadable ? " (unreadable)" : ""));
    EXPECT_EQ(order, (std::vector<std::string>{"", "a", "a/b", "a-x", "locked (unreadable)",
                                               "with blank"}));
    EXPECT_TRUE(folders[4].rows.empty());

    std::vector<std::string> names;
    for (const FolderRows& folder : folders)
        for (const FileRow& row : folder.rows) {
            const std::string path =
                m_tree + "/" + folder.folder + (folder.folder.empty() ? "" : "/") + row.name;
            names.push_back(folder.folder + ":" + row.name);
            SCOPED_TRACE(path);
            const ToolResult rcsdiff = RunProgram({"/usr/bin/rcsdiff", "-q", "--brief", path});
            if (row.status & STATUS_UNMODIFIED)
                EXPECT_EQ(rcsdiff.status, 0) << rcsdiff.output;
            else if (row.status & (STATUS_LOCALLY_CHANGED | STATUS_UPDATED_ON_SERVER))
                EXPECT_EQ(rcsdiff.status, 1) << rcsdiff.output;
            else
                EXPECT_EQ(rcsdiff.status, 2) << "no working file or no archive: " << rcsdiff.output;
        }
    EXPECT_EQ(names,
              (std::vector<std::string>{":new.txt", ":top.c", "a:beside.c", "a/b:gone.c",
                                        "a/b:theirs.c", "a-x:caf\xE9 menu.txt", "a-x:edited.c",
                                        "with blank:data.bin", "with blank:mine.c"}))
        << "links to folders are neither rows nor walked";
    const auto status = [&folders](size_t folder, size_t row) {
        return folders[folder].rows[row].status & ~uint32_t(STATUS_WRITABLE);
    };
    EXPECT_EQ(status(0, 1), uint32_t(STATUS_UNMODIFIED));
    EXPECT_EQ(status(1, 0), STATUS_LOCALLY_CHANGED | STATUS_LOCKED_BY_CURRENT_USER);
    EXPECT_EQ(status(2, 0), uint32_t(STATUS_MISSING));
    EXPECT_EQ(status(2, 1), STATUS_UNMODIFIED | STATUS_LOCKED_BY_SOMEONE_ELSE);
    EXPECT_EQ(status(3, 1), uint32_t(STATUS_UPDATED_ON_SERVER));
    EXPECT_EQ(status(5, 0), STATUS_UNMODIFIED | STATUS_BINARY);
}

// A walk stopped half way hands over the folders it finished, in order,
// and no more.
TEST_F(TreeWalkTest, AStoppedWalkEndsAfterTheFoldersItFinished)
{
    std::vector<std::string> order;
    const ReadingAsAUser ordinary;
    std::vector<std::string> entered;
    WalkTree(m_tree + "/", "",
             {[&order] { return order.size() >= 3; },
              [&entered](const std::string& folder) { entered.push_back(folder); },
              [&order](FolderRows folder) { order.push_back(folder.folder); }});
    EXPECT_EQ(order, (std::vector<std::string>{"", "a", "a/b"}));
    EXPECT_EQ(entered, (std::vector<std::string>{"", "a", "a/b"})) << "each before it is read";

    // A walk from a folder within names its folders as the whole tree's.
    order.clear();
    WalkTree(m_tree + "/", "a",
             {[] { return false; },
              {},
              [&order](FolderRows folder) { order.push_back(folder.folder); }});
    EXPECT_EQ(order, (std::vector<std::string>{"a", "a/b"}));
}

// A folder of thousands of files comes in parts, in order, so that its
// first rows show before the last are read.
TEST_F(TreeWalkTest, ALargeFolderComesInPartsInOrder)
{
    const std::string big = MakeFolder("big");
    for (int i = 0; i < 4500; ++i)
        WriteFile(big + "/f" + std::to_string(10000 + i), "");
    std::vector<size_t> parts;
    std::string last;
    bool inOrder = true;
    WalkTree(m_tree + "/", "big",
             {[] { return false; },
              {},
              [&](FolderRows folder) {
                  EXPECT_EQ(folder.folder, "big");
                  parts.push_back(folder.rows.size());
                  for (const FileRow& row : folder.rows) {
                      inOrder &= last < row.name;
                      last = row.name;
                  }
              }});
    EXPECT_EQ(parts, (std::vector<size_t>{2000, 2000, 500}));
    EXPECT_TRUE(inOrder);
}

namespace {

// What a walk handed over, folder by folder and part by part: the names
// and what was read of each row.
std::vector<std::string> Summary(const std::vector<FolderRows>& parts)
{
    std::vector<std::string> lines;
    for (const FolderRows& part : parts) {
        lines.push_back("[" + part.folder + (part.unreadable ? " unreadable" : "") + "]");
        for (const FileRow& row : part.rows)
            lines.push_back(row.name + " " + std::to_string(row.status) + " " + row.head + " " +
                            row.lockHolder);
    }
    return lines;
}

} // namespace

// A folder's rows read by several threads side by side come in the same
// order with the same states as one thread reads them, in parts, its
// folder's flags with the last; a walk stopped meanwhile ends.
TEST_F(TreeWalkTest, AFolderReadSideBySideHandsTheRowsOneThreadReads)
{
    const std::string big = MakeFolder("big");
    for (int i = 0; i < 1500; ++i)
        WriteFile(big + "/f" + std::to_string(10000 + i), "");
    MakeRcsFiles(big, {{"f10007", FileState::LockedChanged}, {"m.c", FileState::Missing}});
    const ReadingAsAUser ordinary;
    const auto walk = [this](unsigned readers, const std::function<bool()>& stopped) {
        std::vector<FolderRows> parts;
        WalkSteps steps;
        steps.stopped = stopped;
        steps.hand = [&parts](FolderRows part) { parts.push_back(std::move(part)); };
        steps.readers = readers;
        WalkTree(m_tree + "/", "big", steps);
        return parts;
    };
    const auto rows = [](const std::vector<FolderRows>& parts) {
        std::vector<std::string> lines;
        for (const FolderRows& part : parts)
            for (const std::string& line : Summary({part}))
                if (line[0] != '[')
                    lines.push_back(line);
        return lines;
    };
    const std::vector<FolderRows> one = walk(1, [] { return false; });
    const std::vector<FolderRows> four = walk(4, [] { return false; });
    EXPECT_EQ(rows(four), rows(one));
    ASSERT_EQ(rows(one).size(), 1501u);
    EXPECT_EQ(four.size(), 4u);
    for (const FolderRows& part : four)
        EXPECT_EQ(part.folder, "big");

    std::atomic<int> looks{0};
    const std::vector<FolderRows> stopped = walk(4, [&looks] { return ++looks > 300; });
    EXPECT_LT(rows(stopped).size(), 1501u);
}

// Read ahead on several threads, the same folders come in the same order,
// each in the same parts with the same rows, as the plain walk hands them.
TEST_F(TreeWalkTest, AWalkReadAheadHandsWhatThePlainWalkHands)
{
    const std::string big = MakeFolder("a/big");
    for (int i = 0; i < 4500; ++i)
        WriteFile(big + "/f" + std::to_string(10000 + i), "");
    for (int i = 0; i < 40; ++i)
        MakeRcsFiles(MakeFolder("many" + std::to_string(i)), {{"f.c", FileState::Unmodified}});

    const ReadingAsAUser ordinary;
    const std::vector<FolderRows> plain = Walk();
    for (unsigned readers : {1u, 3u}) {
        SCOPED_TRACE(readers);
        std::vector<FolderRows> ahead;
        WalkTreeAhead(m_tree + "/", "",
                      {[] { return false; },
                       {},
                       [&ahead](FolderRows folder) { ahead.push_back(std::move(folder)); }},
                      readers);
        EXPECT_EQ(Summary(ahead), Summary(plain));
    }
}

// A slow taker holds the readers back: they read no more than about
// 20,000 rows ahead of it, and a stop ends the walk after the folder at
// hand.
TEST_F(TreeWalkTest, AWalkReadAheadWaitsForASlowTaker)
{
    const int folders = 60, filesPerFolder = 1000;
    for (int f = 0; f < folders; ++f) {
        const std::string folder = MakeFolder("slow/f" + std::to_string(100 + f));
        for (int i = 0; i < filesPerFolder; ++i)
            WriteFile(folder + "/" + std::to_string(i), "");
    }
    std::atomic<int> entered{0};
    int handed = 0, mostAhead = 0;
    WalkTreeAhead(m_tree + "/", "slow",
                  {[] { return false; }, [&entered](const std::string&) { ++entered; },
                   [&](FolderRows) {
                       mostAhead = std::max(mostAhead, entered.load() - handed);
                       ++handed;
                       std::this_thread::sleep_for(std::chrono::milliseconds(10));
                   }},
                  3);
    EXPECT_EQ(handed, folders + 1);
    EXPECT_GE(mostAhead, 5) << "the readers read ahead";
    EXPECT_LE(mostAhead, 20000 / filesPerFolder + 3 + 1) << "and no further than the bound";

    // The readers ask too, from their threads.
    std::atomic<int> taken{0};
    WalkTreeAhead(m_tree + "/", "slow",
                  {[&taken] { return taken.load() >= 10; }, {}, [&taken](FolderRows) { ++taken; }},
                  3);
    EXPECT_EQ(taken.load(), 10);
}
