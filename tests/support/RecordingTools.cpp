// Recording wrappers of the RCS tools, a recording comparison program and
// a recording mail transport.

#include "RecordingTools.h"

#include "TestEnvironment.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace {

// Single quotes keep every byte of a path but a single quote itself.
std::string ShellQuoted(const std::string& text)
{
    std::string quoted = "'";
    // A single quote in the text closes the quoted run, adds an escaped quote and opens a new run:
    // it's becomes 'it'\''s'.
    for (char c : text)
        quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return quoted + "'";
}

// The script appends one record, then goes on with the lines in then, where "$@" is still whole.
// The count comes first and leaves out the name: co -l f is logged as the fields 2, co, -l, f,
// each ended by a NUL.
std::string RecordingScript(const std::string& log, const std::string& name,
                            const std::string& then)
{
    // The test of $# matters: printf without arguments still applies its format once, and the
    // extra empty field would be read by ParseLog as the count of the next run.
    return "#!/bin/sh\n"
           "{ printf '%s\\0' \"$#\" " +
           ShellQuoted(name) +
           "\n"
           "  [ $# -gt 0 ] && printf '%s\\0' \"$@\"; } >> " +
           ShellQuoted(log) + "\n" + then;
}

void WriteProgram(const std::string& path, const std::string& text)
{
    WriteFile(path, text);
    chmod(path.c_str(), 0755);
}

// Reads back what RecordingScript wrote. Bytes after the last NUL are a field still being written
// and are not taken.
std::vector<RecordedRun> ParseLog(const std::string& bytes)
{
    std::vector<std::string> fields;
    size_t start = 0;
    for (size_t end; (end = bytes.find('\0', start)) != std::string::npos; start = end + 1)
        fields.push_back(bytes.substr(start, end - start));
    // A run whose words are still being written (a program logs its name
    // before its arguments) is left for the next look.
    std::vector<RecordedRun> runs;
    for (size_t i = 0; i + 1 < fields.size();) {
        const size_t count = std::stoul(fields[i]);
        // A record takes 2 + count fields. With a count of 2 at i = 0 four are needed, so when
        // only three are there the loop stops.
        if (i + 2 + count > fields.size())
            break;
        runs.emplace_back(fields.begin() + static_cast<long>(i) + 1,
                          fields.begin() + static_cast<long>(i + 2 + count));
        i += 2 + count;
    }
    return runs;
}

} // namespace

// Each wrapper names the real tool by its full path, so it cannot find itself when dir is on PATH,
// and exec hands the tool's own exit status to the caller.
RecordingTools::RecordingTools(const std::string& dir) : m_dir(dir), m_log(dir + "/runs.log")
{
    MakeDirectory(dir);
    for (const char* tool : {"rcs", "ci", "co", "rlog", "rcsmerge"})
        WriteProgram(
            dir + "/" + tool,
            RecordingScript(m_log, tool, "exec /usr/bin/" + std::string(tool) + " \"$@\"\n"));
}

std::vector<RecordedRun> RecordingTools::Runs() const
{
    return ParseLog(ReadFile(m_log));
}

void RecordingTools::Clear() const
{
    WriteFile(m_log, "");
}

// The path needs a slash, since what stands before the last one is the folder to make. A run is
// logged before it looks for the hold file, so Runs sees a run that is still held.
RecordingComparer::RecordingComparer(const std::string& path)
    : m_path(path), m_log(path + ".log"), m_hold(path + ".hold")
{
    MakeDirectory(path.substr(0, path.rfind('/')));
    WriteProgram(path, RecordingScript(m_log, "compare",
                                       "while [ -e " + ShellQuoted(m_hold) +
                                           " ]; do sleep 0.02; done\nexit 0\n"));
}

RecordingComparer::~RecordingComparer()
{
    // Without this a held script would go on looping for as long as its hold file exists.
    Release();
}

void RecordingComparer::Hold() const
{
    WriteFile(m_hold, "");
}

void RecordingComparer::Release() const
{
    // Removing a file that is not there only fails, so Release needs no Hold before it.
    std::remove(m_hold.c_str());
}

std::vector<RecordedRun> RecordingComparer::Runs(size_t expected) const
{
    // At most 100 looks 50 ms apart, about 5 seconds; after that the runs there are get returned,
    // even if fewer than expected.
    for (int wait = 0; wait < 100 && ParseLog(ReadFile(m_log)).size() < expected; ++wait)
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    return ParseLog(ReadFile(m_log));
}

RecordingMailer::RecordingMailer(const std::string& dir)
    : m_log(dir + "/runs.log"), m_messages(dir + "/messages"), m_refusal(dir + "/refusal")
{
    MakeDirectory(dir);
    // The message is stored before the refusal file is looked for, so a refused mail shows up in
    // Messages too.
    WriteProgram(dir + "/sendmail",
                 RecordingScript(m_log, "sendmail",
                                 "cat >> " + ShellQuoted(m_messages) + "\nprintf '\\0' >> " +
                                     ShellQuoted(m_messages) + "\nif [ -e " +
                                     ShellQuoted(m_refusal) + " ]; then cat " +
                                     ShellQuoted(m_refusal) + " >&2; exit 75; fi\nexit 0\n"));
    const char* path = getenv("PATH");
    m_path = path ? path : "";
    // This changes PATH for the whole test process and for what it starts later. Mailers that
    // overlap must go in reverse order, as each puts back the PATH it found.
    setenv("PATH", (dir + ":" + m_path).c_str(), 1);
}

RecordingMailer::~RecordingMailer()
{
    setenv("PATH", m_path.c_str(), 1);
}

std::vector<RecordedRun> RecordingMailer::Runs() const
{
    return ParseLog(ReadFile(m_log));
}

std::vector<std::string> RecordingMailer::Messages() const
{
    const std::string bytes = ReadFile(m_messages);
    std::vector<std::string> messages;
    size_t start = 0;
    // A message counts once its closing NUL is written, so one still arriving is left out.
    for (size_t end; (end = bytes.find('\0', start)) != std::string::npos; start = end + 1)
        messages.push_back(bytes.substr(start, end - start));
    return messages;
}

void RecordingMailer::Refuse(const std::string& words) const
{
    WriteFile(m_refusal, words);
}

bool MailTransportInstalled()
{
    const char* path = getenv("PATH");
    std::string folders = path ? path : "";
    folders += ":/usr/sbin:/usr/lib";
    size_t start = 0;
    // The last folder has no colon after it: find gives npos, substr takes the rest, and the loop
    // ends after that round.
    for (size_t end = 0; end != std::string::npos; start = end + 1) {
        end = folders.find(':', start);
        const std::string folder = folders.substr(start, end - start);
        if (!folder.empty() && access((folder + "/sendmail").c_str(), X_OK) == 0)
            return true;
    }
    return false;
}
