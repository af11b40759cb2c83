#include "TemporaryFiles.h"
#include "TestEnvironment.h"

#include <wx/filefn.h>

#include <sys/stat.h>

namespace {

wxString W(const std::string& s)
{
    return wxString::FromUTF8(s);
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

} // namespace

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

TEST_F(TemporaryPathTest, RemovingTakesEveryCopyReadOnlyOnesTooAndKeepsTheDirectory)
{
    const wxString first = TemporaryPath("main.c", "1.1");
    WriteFile(first.utf8_string(), "revision");
    chmod(first.fn_str(), 0444);
    const std::string beside = m_temp + "/someone-elses.txt";
    WriteFile(beside, "not a copy of ours");

    RemoveTemporaryFiles();

    EXPECT_FALSE(PathExists(first.utf8_string()));
    EXPECT_TRUE(wxDirExists(wxPathOnly(first)));
    EXPECT_EQ(TemporaryPath("main.c", "1.1"), first);
    EXPECT_TRUE(PathExists(beside));
}

TEST_F(TemporaryPathTest, TheDirectoryGoesAtTheEndAndANewOneIsMadeLater)
{
    const wxString first = TemporaryPath("main.c", "1.1");
    WriteFile(first.utf8_string(), "revision");

    RemoveTemporaryDirectory();

    EXPECT_FALSE(wxDirExists(wxPathOnly(first)));
    const wxString second = TemporaryPath("main.c", "1.1");
    EXPECT_TRUE(wxDirExists(wxPathOnly(second)));
    EXPECT_NE(wxPathOnly(second), wxPathOnly(first));
}
