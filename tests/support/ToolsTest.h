// A window test with recording tools and an awkward directory name.

#ifndef KESTROW_TESTS_TOOLSTEST_H
#define KESTROW_TESTS_TOOLSTEST_H

#include "FrameTest.h"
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

    std::unique_ptr<RecordingTools> m_tools;
    std::string m_dir;
};

#endif
