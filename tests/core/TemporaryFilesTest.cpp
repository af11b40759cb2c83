// Tests of the folders of temporary copies.

#include "TemporaryFiles.h"
#include "TestEnvironment.h"

#include <wx/filefn.h>

#include <sys/stat.h>

namespace {

// Reads the bytes as UTF-8 whatever the locale.
wxString W(const std::string& s)
{
    return wxString::FromUTF8(s);
}

// The copy folders of a run share one private directory. It is removed before the base class takes
// down its own, so the next test starts without one.
class CopyFolderTest : public TempDirTest
{
protected:
    void TearDown() override
    {
        RemoveTemporaryDirectory();
        TempDirTest::TearDown();
    }
};

} // namespace

// Each set of copies gets a folder of its own inside the run's private
// directory, which only the user can enter.
TEST_F(CopyFolderTest, FoldersOfTheirOwnInAPrivateDirectoryUnderTemp)
{
    const wxString first = NewCopyFolder();
    const wxString second = NewCopyFolder();

    // The private directory is the parent of each copy folder.
    const wxString dir = wxPathOnly(first);
    EXPECT_TRUE(dir.StartsWith(W(m_temp + "/kestrow-"))) << dir;
    EXPECT_EQ(wxPathOnly(second), dir);
    EXPECT_NE(first, second);
    for (const wxString& path : {dir, first, second}) {
        struct stat st;
        ASSERT_EQ(stat(path.fn_str(), &st), 0) << path;
        EXPECT_TRUE(S_ISDIR(st.st_mode));
        EXPECT_EQ(st.st_mode & 0777, 0700u);
    }
}

// TEMP is read again at each call. Its value is joined with a slash as it stands, so one that ends
// in a slash gives two. An empty TEMP counts as one that is not set.
TEST_F(CopyFolderTest, FollowsTempAndFallsBackToTheSystemDirectory)
{
    MakeDirectory(Path("other"));
    setenv("TEMP", (Path("other") + "/").c_str(), 1);
    EXPECT_TRUE(NewCopyFolder().StartsWith(W(Path("other") + "//kestrow-")));

    setenv("TEMP", "", 1);
    EXPECT_TRUE(NewCopyFolder().StartsWith(W(m_temp + "/kestrow-")));

    unsetenv("TEMP");
    EXPECT_TRUE(NewCopyFolder().StartsWith(W(m_temp + "/kestrow-")));
}

// The path must be absolute when it is returned, since the working directory may change later.
// That directory belongs to the whole process, so it is put back before the check can fail.
TEST_F(CopyFolderTest, RelativeTempGivesAnAbsolutePath)
{
    const wxString cwd = wxGetCwd();
    ASSERT_TRUE(wxSetWorkingDirectory(W(m_root)));
    setenv("TEMP", "tmp", 1);
    const wxString path = NewCopyFolder();
    wxSetWorkingDirectory(cwd);
    EXPECT_TRUE(path.StartsWith(W(m_root + "/tmp/kestrow-"))) << path;
}

// Removing one folder takes its copies, read-only ones too, and leaves
// the others alone.
TEST_F(CopyFolderTest, RemovingAFolderTakesItsCopiesOnly)
{
    const wxString mine = NewCopyFolder();
    const wxString others = NewCopyFolder();
    const std::string copy = (mine + "/main-1.1.c").utf8_string();
    WriteFile(copy, "revision");
    chmod(copy.c_str(), 0444);
    WriteFile((others + "/main-1.2.c").utf8_string(), "revision");

    RemoveCopyFolder(mine);

    EXPECT_FALSE(wxDirExists(mine));
    EXPECT_TRUE(PathExists((others + "/main-1.2.c").utf8_string()));
}

// Removing the directory ends its use, not the program's: the next call makes another under a new
// name, and paths kept from before name nothing.
TEST_F(CopyFolderTest, TheDirectoryGoesAtTheEndAndANewOneIsMadeLater)
{
    const wxString first = NewCopyFolder();
    WriteFile((first + "/main-1.1.c").utf8_string(), "revision");

    RemoveTemporaryDirectory();

    EXPECT_FALSE(wxDirExists(wxPathOnly(first)));
    const wxString second = NewCopyFolder();
    EXPECT_TRUE(wxDirExists(second));
    EXPECT_NE(wxPathOnly(second), wxPathOnly(first));
}

// Where no directory can be made, copies cannot land anywhere shared.
TEST_F(CopyFolderTest, WithoutAPrivateDirectoryThePathNamesNothing)
{
    // The parent "missing" does not exist, so no directory can be made. The path returned still
    // lies under TEMP, and writing a copy there fails.
    setenv("TEMP", Path("missing/deeper").c_str(), 1);
    const wxString folder = NewCopyFolder();
    EXPECT_TRUE(folder.StartsWith(W(Path("missing/deeper")))) << folder;
    EXPECT_FALSE(wxDirExists(folder));
}
