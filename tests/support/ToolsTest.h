// A window test with recording tools and an awkward directory name.

#ifndef KESTROW_TESTS_TOOLSTEST_H
#define KESTROW_TESTS_TOOLSTEST_H

#include "FrameTest.h"
#include "Modal.h"
#include "RcsFiles.h"
#include "RecordingTools.h"

#include <memory>
#include <sys/stat.h>

// A window test whose RCS setting names a directory of recording tools, with
// a working directory whose name holds blanks, quotes, a backslash and a line
// break.
class ToolsTest : public FrameTest
{
protected:
    void SetUp() override
    {
        FrameTest::SetUp();
        m_tools = std::make_unique<RecordingTools>(Path("rcs tools"));
        App().m_settings.rcsDir = wxString::FromUTF8(m_tools->Dir());
        m_dir = Path("work 'dir' \\ with\nbreak");
    }

    std::string File(const std::string& name) const { return m_dir + "/" + name; }

    // What the real rlog says of a working file, errors included.
    static std::string Rlog(const std::string& path, const std::string& option = "")
    {
        std::vector<std::string> argv = {"/usr/bin/rlog"};
        if (!option.empty())
            argv.push_back(option);
        argv.push_back(path);
        return RunProgram(argv).output;
    }

    static mode_t Mode(const std::string& path)
    {
        struct stat st;
        return stat(path.c_str(), &st) == 0 ? st.st_mode & 07777 : 0;
    }

    static time_t ModificationTime(const std::string& path)
    {
        struct stat st;
        return stat(path.c_str(), &st) == 0 ? st.st_mtime : 0;
    }

    static wxString Wx(const std::string& text) { return wxString::FromUTF8(text); }

    // Presses a window's Changes button, which must show no message, and
    // gives the revisions its co runs took out ("-r1.3", "-r1.2"), in order.
    std::vector<std::string> RevisionsComparedBy(wxButton* changes)
    {
        m_tools->Clear();
        TestModalHook noMessages;
        Press(changes);
        noMessages.CheckUnmetExpectations();
        std::vector<std::string> revisions;
        for (const RecordedRun& run : m_tools->Runs())
            revisions.push_back(run.at(3));
        return revisions;
    }

    std::unique_ptr<RecordingTools> m_tools;
    std::string m_dir;
};

#endif
