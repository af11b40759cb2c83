// Recording wrappers of the RCS tools, a recording comparison program and
// a recording mail transport.

#ifndef KESTROW_TESTS_RECORDINGTOOLS_H
#define KESTROW_TESTS_RECORDINGTOOLS_H

#include <string>
#include <vector>

// One recorded run: the program's name followed by its arguments.
using RecordedRun = std::vector<std::string>;

// A tool directory whose rcs, ci, co, rlog and rcsmerge log their argument vector
// (length-prefixed, NUL-separated, so that blanks, quotes and line breaks
// survive) and then run the real tool from /usr/bin.
class RecordingTools
{
public:
    // Makes the directory (and its parents) at dir.
    explicit RecordingTools(const std::string& dir);

    const std::string& Dir() const { return m_dir; }
    // Every run so far, in order.
    std::vector<RecordedRun> Runs() const;
    void Clear() const;

private:
    std::string m_dir;
    std::string m_log;
};

// A comparison program that logs its arguments the same way and exits, or
// while it is held, stays until it is let go, as a program the user still
// looks at does.
class RecordingComparer
{
public:
    // Writes the program to path (its directory is made).
    explicit RecordingComparer(const std::string& path);
    // Lets every run that is held go.
    ~RecordingComparer();

    // From now on runs stay until Release.
    void Hold() const;
    void Release() const;

    const std::string& Path() const { return m_path; }
    // The runs so far; waits up to a few seconds for the first expected
    // runs, since the program runs beside the test.
    std::vector<RecordedRun> Runs(size_t expected = 1) const;

private:
    std::string m_path;
    std::string m_log;
    std::string m_hold;
};

// A mail transport that records each mail it is given, its argument
// vector as the wrappers log theirs and its message, instead of delivering
// it: a delivery cannot be watched. While it lives, its folder comes first
// on PATH, where sendmail is looked for.
class RecordingMailer
{
public:
    // Makes the folder dir with sendmail in it.
    explicit RecordingMailer(const std::string& dir);
    // PATH as it was.
    ~RecordingMailer();
    RecordingMailer(const RecordingMailer&) = delete;
    RecordingMailer& operator=(const RecordingMailer&) = delete;

    std::vector<RecordedRun> Runs() const;
    // Each mail's message, as it came on standard input, in order.
    std::vector<std::string> Messages() const;
    // From now on each mail is refused: the words on standard error, and
    // the exit status of a transport that cannot deliver (75).
    void Refuse(const std::string& words) const;

private:
    std::string m_log;
    std::string m_messages;
    std::string m_refusal;
    std::string m_path;
};

// Whether a mail transport is installed on this machine: sendmail along
// PATH or where mail transports put it.
bool MailTransportInstalled();

// A test of what the window says where no mail transport is installed
// (the holders of broken locks are not told) is skipped where one is: the
// question there is another.
#define SKIP_WHERE_A_MAIL_TRANSPORT_IS_INSTALLED()                                                 \
    if (MailTransportInstalled())                                                                  \
    GTEST_SKIP() << "a mail transport is installed: the holders of broken locks are told by mail"

#endif
