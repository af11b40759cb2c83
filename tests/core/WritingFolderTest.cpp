// Tests of the names a place may send and of writing below a folder's
// descriptor: whatever the name and whatever links stand in the folder,
// nothing is written outside it.

#include "FileWork.h"
#include "PlaceNames.h"
#include "TestEnvironment.h"
#include "WritingFolder.h"

#include <cerrno>
#include <fcntl.h>
#include <filesystem>
#include <sys/stat.h>
#include <unistd.h>

namespace {

const std::string Marker = "the user's own\n";

class WritingFolderTest : public TempDirTest
{
protected:
    void SetUp() override
    {
        TempDirTest::SetUp();
        m_dir = Path("chosen/export");
        MakeDirectory(m_dir);
        for (const std::string& marker : Markers())
            WriteFile(marker, Marker);
    }

    // Files outside the chosen folder a name might reach: beside it, in
    // its parent's parent, in the home.
    std::vector<std::string> Markers() const
    {
        return {Path("chosen/.bashrc"), Path(".bashrc"), m_home + "/.bashrc", Path("chosen/b")};
    }

    void ExpectMarkersKept() const
    {
        for (const std::string& marker : Markers())
            EXPECT_EQ(ReadFile(marker), Marker) << marker;
    }

    static mode_t Mode(const std::string& path)
    {
        struct stat st;
        return lstat(path.c_str(), &st) == 0 ? st.st_mode : 0;
    }

    std::string m_dir;
};

} // namespace

TEST(PlaceNamesTest, OnlyPlainNamesAndFoldersBelowTheListedOne)
{
    const struct
    {
        std::string text;
        bool name;
        bool folder;
    } cases[] = {
        {"hosts", true, true},
        {"caf\xe9 line\nbreak", true, true},
        {".hidden", true, true},
        {"...", true, true},
        {"ssh/config.d", false, true},
        {"", false, true},
        {".", false, false},
        {"..", false, false},
        {"../../.bashrc", false, false},
        {"/abs/path", false, false},
        {"a/../../b", false, false},
        {"a//b", false, false},
        {"a/", false, false},
        {std::string("nul\0byte", 8), false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(IsPlainName(c.text), c.name);
        EXPECT_EQ(IsPlainFolder(c.text), c.folder);
    }
}

TEST(PlaceNamesTest, WhatAPlaceSaysIsTheirsAndCut)
{
    EXPECT_EQ(PlaceSays("web1", "disk full"), "web1 says: disk full");
    const std::string said = PlaceSays("web1", std::string(20000, 'x'));
    EXPECT_EQ(said, "web1 says: " + std::string(MaxShownCharacters, 'x') + "...");
    EXPECT_EQ(RefusedFileName("web1", "../../.bashrc"),
              "web1 sent a file name Kestrow will not use: '../../.bashrc'");
    EXPECT_EQ(RefusedFolder("web1", "/etc"),
              "web1 sent a folder name Kestrow will not use: '/etc'");
}

// Every path that is not plain names is refused before anything is made.
TEST_F(WritingFolderTest, ANameThatLeadsOutIsRefused)
{
    const WritingFolder folder(wxString::FromUTF8(m_dir));
    ASSERT_EQ(folder.OpenError(), 0);
    for (const char* name : {"../.bashrc", "../../.bashrc", "/abs/.bashrc", "a/../../b", "", ".",
                             "..", "sub/", "sub//x"}) {
        SCOPED_TRACE(name);
        for (bool replace : {false, true})
            EXPECT_EQ(folder.Write(name, "agent's text\n", 0666, replace), EINVAL);
        EXPECT_EQ(folder.MakeFolder(name), EINVAL);
        EXPECT_FALSE(folder.Holds(name));
    }
    ExpectMarkersKept();
    EXPECT_TRUE(std::filesystem::is_empty(m_dir));
}

// A link on the way is never followed: not to a folder outside, not at the
// file's own name, which a replacing write replaces and a new one refuses.
TEST_F(WritingFolderTest, ALinkInTheFolderLeadsNowhere)
{
    std::filesystem::create_directory_symlink(Path("chosen"), m_dir + "/up");
    std::filesystem::create_symlink(m_home + "/.bashrc", m_dir + "/rc");
    const WritingFolder folder(wxString::FromUTF8(m_dir));
    // The system refuses to open a link as a folder.
    const auto linkRefused = [](int error) { return error == ELOOP || error == ENOTDIR; };
    EXPECT_PRED1(linkRefused, folder.Write("up/.bashrc", "agent's\n", 0666, true));
    EXPECT_PRED1(linkRefused, folder.Write("up/new/file", "agent's\n", 0666, false));
    EXPECT_PRED1(linkRefused, folder.MakeFolder("up/new"));
    EXPECT_FALSE(folder.Holds("up/.bashrc"));
    EXPECT_EQ(folder.Write("rc", "agent's\n", 0666, false), EEXIST);
    EXPECT_TRUE(folder.Holds("rc"));
    ExpectMarkersKept();

    EXPECT_EQ(folder.Write("rc", "exported\n", 0666, true), 0);
    EXPECT_TRUE(S_ISREG(Mode(m_dir + "/rc")));
    EXPECT_EQ(ReadFile(m_dir + "/rc"), "exported\n");
    ExpectMarkersKept();
    EXPECT_FALSE(PathExists(Path("chosen/new")));
}

// Folders on the way are made; a new file gets its mode less the umask, a
// replaced one its new bytes; nothing is left beside it.
TEST_F(WritingFolderTest, FilesAndTheirFoldersAreMadeBelowTheFolder)
{
    const mode_t before = umask(022);
    const WritingFolder folder(wxString::FromUTF8(m_dir));
    EXPECT_EQ(folder.Write("a/b/copy", "first\n", 0444, false), 0);
    EXPECT_EQ(ReadFile(m_dir + "/a/b/copy"), "first\n");
    EXPECT_EQ(Mode(m_dir + "/a/b/copy") & 07777, 0444u);
    EXPECT_EQ(Mode(m_dir + "/a") & 07777, 0755u);
    EXPECT_EQ(folder.Write("a/b/copy", "again\n", 0444, false), EEXIST);
    EXPECT_EQ(folder.Write("a/b/copy", "second\n", 0666, true), 0);
    EXPECT_EQ(ReadFile(m_dir + "/a/b/copy"), "second\n");
    EXPECT_EQ(Mode(m_dir + "/a/b/copy") & 07777, 0644u);
    EXPECT_TRUE(folder.Holds("a/b/copy"));
    EXPECT_FALSE(folder.Holds("a/b"));
    EXPECT_FALSE(folder.Holds("a/b/none"));
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(m_dir + "/a/b"),
                            std::filesystem::directory_iterator()),
              1);
    umask(before);
}

// A file moved in keeps its mode and modification time and replaces what
// stands at its name, a link too; the file it came from is gone.
TEST_F(WritingFolderTest, AFileMovedInKeepsItsModeAndTime)
{
    const std::string scratch = Path("scratch");
    WriteFile(scratch, "tagged\n");
    chmod(scratch.c_str(), 0640);
    const timespec times[2] = {{1000000000, 0}, {1000000000, 0}};
    utimensat(AT_FDCWD, scratch.c_str(), times, 0);
    std::filesystem::create_symlink(m_home + "/.bashrc", m_dir + "/notes");
    const WritingFolder folder(wxString::FromUTF8(m_dir));
    EXPECT_EQ(folder.MoveIn(wxString::FromUTF8(scratch), "notes"), 0);
    struct stat st;
    ASSERT_EQ(lstat((m_dir + "/notes").c_str(), &st), 0);
    EXPECT_TRUE(S_ISREG(st.st_mode));
    EXPECT_EQ(st.st_mode & 07777, 0640u);
    EXPECT_EQ(st.st_mtim.tv_sec, 1000000000);
    EXPECT_EQ(ReadFile(m_dir + "/notes"), "tagged\n");
    EXPECT_FALSE(PathExists(scratch));
    ExpectMarkersKept();

    WriteFile(scratch, "refused\n");
    EXPECT_EQ(folder.MoveIn(wxString::FromUTF8(scratch), "../.bashrc"), EINVAL);
    EXPECT_FALSE(PathExists(scratch));
    ExpectMarkersKept();
}

TEST(WritingFolderPathTest, AChosenFileIsItsFolderAndItsName)
{
    EXPECT_EQ(FolderOfPath("/home/alice/changes.patch"), "/home/alice");
    EXPECT_EQ(NameOfPath("/home/alice/changes.patch"), "changes.patch");
    EXPECT_EQ(FolderOfPath("/changes.patch"), "/");
    EXPECT_EQ(FolderOfPath("changes.patch"), ".");
    EXPECT_EQ(NameOfPath("changes.patch"), "changes.patch");
}

// The copies of a comparison read elsewhere stay in their folder of the
// temporary folder: a file or a revision named so that its copy would lead
// out is refused, and its folder goes.
TEST_F(WritingFolderTest, ComparisonCopiesStayInTheirFolder)
{
    const ComparedPair pair{{"older\n", "a"}, {"newer\n", "a"}};
    const struct
    {
        const char* name;
        const char* newer;
    } cases[] = {{"../../../.bashrc", "1.2"}, {"notes", "../../../.bashrc"}, {"notes", "/tmp"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.name) + " " + c.newer);
        const Comparison comparison =
            CompareCopies(ToolSettings(), {wxString::FromUTF8(m_dir), c.name}, pair, c.newer);
        EXPECT_FALSE(comparison.builtIn);
        EXPECT_EQ(comparison.problems.Lines(),
                  wxArrayString(1, "The copies to compare could not be written in " +
                                       comparison.copyFolder + "."));
        EXPECT_FALSE(PathExists(comparison.copyFolder.utf8_string()));
        ExpectMarkersKept();
    }
    const Comparison kept =
        CompareCopies(ToolSettings(), {wxString::FromUTF8(m_dir), "notes"}, pair, "1.2");
    ASSERT_TRUE(kept.builtIn);
    EXPECT_EQ(ReadFile(kept.newerFile.utf8_string()), "newer\n");
    EXPECT_EQ(kept.newerFile, kept.copyFolder + "/1.2/notes");
}
