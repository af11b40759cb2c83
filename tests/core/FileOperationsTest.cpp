#include "FileOperations.h"
#include "RecordingTools.h"
#include "TestEnvironment.h"

#include <sys/stat.h>

namespace {

class FileOperationsTest : public TempDirTest
{
protected:
    void SetUp() override
    {
        TempDirTest::SetUp();
        m_dir = Path("work");
        MakeDirectory(m_dir + "/RCS");
        m_tools = std::make_unique<RecordingTools>(Path("tools"));
        m_settings.rcsDir = wxString::FromUTF8(m_tools->Dir());
    }

    std::string m_dir;
    std::unique_ptr<RecordingTools> m_tools;
    ToolSettings m_settings;
};

} // namespace

// The tools would wait forever on a FIFO where the archive belongs, and
// refuse a directory: the check-in runs no tool and says why.
TEST_F(FileOperationsTest, CheckInRunsNothingWhereNoArchiveCanBe)
{
    WriteFile(m_dir + "/pipe.c", "text\n");
    mkfifo((m_dir + "/RCS/pipe.c,v").c_str(), 0644);
    WriteFile(m_dir + "/dir.c", "text\n");
    MakeDirectory(m_dir + "/dir.c,v");

    for (const char* name : {"pipe.c", "dir.c"}) {
        SCOPED_TRACE(name);
        const FileTarget file{wxString::FromUTF8(m_dir), name, STATUS_NOT_VERSIONED};
        const ToolProblems problems = CheckInFile(m_settings, file, CheckInChoices());
        EXPECT_TRUE(m_tools->Runs().empty());
        EXPECT_TRUE(problems.Any());
        EXPECT_FALSE(problems.ToolMissing());
        ASSERT_EQ(problems.Lines().size(), 1u);
        EXPECT_TRUE(problems.Lines()[0].EndsWith(",v' is not a regular file"))
            << problems.Lines()[0];
    }
}
