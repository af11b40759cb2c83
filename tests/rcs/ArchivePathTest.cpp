#include "TestEnvironment.h"
#include "rcsfuncs.h"

#include <wx/filefn.h>
#include <wx/filename.h>

#include <sys/stat.h>

namespace {

wxString W(const std::string& s)
{
    return wxString::FromUTF8(s);
}

class ArchivePathTest : public TempDirTest
{
protected:
    void SetUp() override
    {
        TempDirTest::SetUp();
        m_work = Path("work");
        MakeDirectory(m_work + "/RCS");
    }
    std::string m_work;
};

} // namespace

TEST_F(ArchivePathTest, PrefersTheRcsSubdirectoryThenSuffixlessThenBeside)
{
    WriteFile(m_work + "/main.c,v", "");
    EXPECT_EQ(ArchivePath("main.c", W(m_work)), W(m_work + "/main.c,v"));

    WriteFile(m_work + "/RCS/main.c", "");
    EXPECT_EQ(ArchivePath("main.c", W(m_work)), W(m_work + "/RCS/main.c"));

    WriteFile(m_work + "/RCS/main.c,v", "");
    EXPECT_EQ(ArchivePath("main.c", W(m_work)), W(m_work + "/RCS/main.c,v"));
    EXPECT_EQ(ArchivePath("main.c", W(m_work + "/")), W(m_work + "/RCS/main.c,v"));
}

TEST_F(ArchivePathTest, NameWithDirectoryIsJoinedOrAbsolute)
{
    MakeDirectory(m_work + "/sub/RCS");
    WriteFile(m_work + "/sub/RCS/lib.c,v", "");

    EXPECT_EQ(ArchivePath("sub/lib.c", W(m_work)), W(m_work + "/sub/RCS/lib.c,v"));
    EXPECT_EQ(ArchivePath(W(m_work + "/sub/lib.c"), "/somewhere/else"),
              W(m_work + "/sub/RCS/lib.c,v"));
    EXPECT_EQ(ArchivePath(W(m_work + "/sub/lib.c"), ""), W(m_work + "/sub/RCS/lib.c,v"));
}

TEST_F(ArchivePathTest, IsEmptyWithoutArchiveOrWhenOnlyADirectoryHasTheName)
{
    EXPECT_EQ(ArchivePath("main.c", W(m_work)), "");
    MakeDirectory(m_work + "/RCS/main.c,v");
    MakeDirectory(m_work + "/main.c,v");
    EXPECT_EQ(ArchivePath("main.c", W(m_work)), "");
}

TEST(CreateVersionedNameTest, PutsRevisionBeforeTheExtension)
{
    const struct
    {
        const char* name;
        const char* version;
        const char* expected;
    } cases[] = {
        {"main.c", "1.4", "main-1.4.c"},     {"archive.tar.gz", "1.2", "archive.tar-1.2.gz"},
        {"Makefile", "1.3", "Makefile-1.3"}, {".profile", "1.1", ".profile-1.1"},
        {"notes.", "2.1", "notes-2.1."},
    };
    for (const auto& c : cases)
        EXPECT_EQ(CreateVersionedName(c.name, c.version), c.expected) << c.name;
}

class TemporaryPathTest : public TempDirTest
{
protected:
    void TearDown() override
    {
        RemoveTemporaryDirectory();
        TempDirTest::TearDown();
    }
};

TEST_F(TemporaryPathTest, LivesInAPrivateDirectoryUnderTemp)
{
    const wxString plain = TemporaryPath("main.c", "");
    const wxString versioned = TemporaryPath("main.c", "1.2");

    const wxString dir = wxPathOnly(plain);
    EXPECT_TRUE(dir.StartsWith(W(m_temp + "/kestrow-"))) << dir;
    EXPECT_EQ(plain, dir + "/main.c");
    EXPECT_EQ(versioned, dir + "/main-1.2.c");
    struct stat st;
    ASSERT_EQ(stat(dir.fn_str(), &st), 0);
    EXPECT_TRUE(S_ISDIR(st.st_mode));
    EXPECT_EQ(st.st_mode & 0777, 0700u);
}

TEST_F(TemporaryPathTest, FollowsTempAndFallsBackToTheSystemDirectory)
{
    MakeDirectory(Path("other"));
    setenv("TEMP", (Path("other") + "/").c_str(), 1);
    EXPECT_TRUE(TemporaryPath("a.txt", "").StartsWith(W(Path("other") + "//kestrow-")));

    setenv("TEMP", "", 1);
    EXPECT_TRUE(TemporaryPath("a.txt", "").StartsWith(W(m_temp + "/kestrow-")));

    unsetenv("TEMP");
    EXPECT_TRUE(TemporaryPath("a.txt", "").StartsWith(W(m_temp + "/kestrow-")));
}

TEST_F(TemporaryPathTest, RelativeTempGivesAnAbsolutePath)
{
    const wxString cwd = wxGetCwd();
    ASSERT_TRUE(wxSetWorkingDirectory(W(m_root)));
    setenv("TEMP", "tmp", 1);
    const wxString path = TemporaryPath("a.txt", "");
    wxSetWorkingDirectory(cwd);
    EXPECT_TRUE(path.StartsWith(W(m_root + "/tmp/kestrow-"))) << path;
}

TEST_F(TemporaryPathTest, RemovingTheDirectoryTakesItsContentAndANewOneIsMadeLater)
{
    const wxString first = TemporaryPath("main.c", "1.1");
    WriteFile(first.utf8_string(), "revision");
    chmod(first.fn_str(), 0444);

    RemoveTemporaryDirectory();

    EXPECT_FALSE(wxDirExists(wxPathOnly(first)));
    const wxString second = TemporaryPath("main.c", "1.1");
    EXPECT_TRUE(wxDirExists(wxPathOnly(second)));
    EXPECT_NE(wxPathOnly(second), wxPathOnly(first));
}
