/*
 * Checks that RemoveTemporaryFiles deletes the files registered in m_tempFiles and then empties
 * that list, even when a file is already gone. Files that were not registered stay.
 */
#include "GuiTest.h"

#include "Modal.h"

#include <sys/stat.h>

using TemporaryFilesTest = GuiTest;

TEST_F(TemporaryFilesTest, RemovesWritableAndReadOnlyFiles)
{
    const std::string writable = Path("tmp/main-1.2.c");
    const std::string readOnly = Path("tmp/main.c");
    WriteFile(writable, "text");
    WriteFile(readOnly, "text");
    // Deleting needs write permission on the directory, not on the file, so a read-only file must
    // go too.
    ASSERT_EQ(chmod(readOnly.c_str(), 0444), 0);
    App().m_tempFiles.Add(wxString::FromUTF8(writable));
    App().m_tempFiles.Add(wxString::FromUTF8(readOnly));

    App().RemoveTemporaryFiles();

    EXPECT_FALSE(PathExists(writable));
    EXPECT_FALSE(PathExists(readOnly));
    EXPECT_TRUE(App().m_tempFiles.empty());
}

TEST_F(TemporaryFilesTest, SkipsVanishedFileSilentlyAndStillEmptiesRegistry)
{
    const std::string kept = Path("tmp/other.txt");
    const std::string later = Path("tmp/later.txt");
    WriteFile(kept, "not registered");
    WriteFile(later, "registered after the vanished one");
    App().m_tempFiles.Add(wxString::FromUTF8(Path("tmp/gone.txt")));
    // Registered after the missing file, it shows that the removal goes on past that one.
    App().m_tempFiles.Add(wxString::FromUTF8(later));

    TestModalHook noMessages; // any message box would fail the test
    App().RemoveTemporaryFiles();
    noMessages.CheckUnmetExpectations();

    EXPECT_TRUE(App().m_tempFiles.empty());
    EXPECT_FALSE(PathExists(later));
    EXPECT_TRUE(PathExists(kept));
}
