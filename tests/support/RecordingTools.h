// Recording wrappers of the RCS tools and a recording comparison program.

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

#endif
