// A main window on files in three states, for the command tests.

#ifndef KESTROW_TESTS_COMMANDSTEST_H
#define KESTROW_TESTS_COMMANDSTEST_H

#include "ToolsTest.h"

#include <memory>

// The main window on a locally changed, a new and an unmodified file, with
// a recording comparison program (given an option of its own) as the Diff
// setting; the tools' log starts empty.
class CommandsTest : public ToolsTest
{
protected:
    void SetUp() override
    {
        ToolsTest::SetUp();
        MakeRcsFiles(m_dir, {{"changed.txt", FileState::LockedChanged},
                             {"new.txt", FileState::NotVersioned},
                             {"plain.txt", FileState::Unmodified}});
        m_comparer =
            std::make_unique<RecordingComparer>(TempDirTest::Path("compare tool/diff prog"));
        App().m_settings.diffTool = Wx("\"" + m_comparer->Path() + "\" --label");
        OpenOn(m_dir);
        m_tools->Clear();
    }

    std::unique_ptr<RecordingComparer> m_comparer;
};

#endif
