// An X display of a test's own, for programs that must not see what ran on
// the shared display before them.

#ifndef KESTROW_TESTS_VIRTUALDISPLAY_H
#define KESTROW_TESTS_VIRTUALDISPLAY_H

#include "Process.h"

#include <memory>
#include <string>

// Xvfb on a free display number, started in a process group of its own and
// stopped when the object goes. Only a client with its cookie file may use
// it; the file is readable by every user, so that a user made for the test
// can be given it. An accessibility bus named on its root window was named
// there by a session that ran on this display, never by one before it.
class VirtualDisplay
{
public:
    // Makes the cookie file and Xvfb's log in folder.
    explicit VirtualDisplay(const std::string& folder);

    // Whether the display is up; why not, when it is not.
    bool Started() const { return m_problem.empty(); }
    const std::string& Problem() const { return m_problem; }

    // DISPLAY and XAUTHORITY for a program that uses the display.
    Environment ClientEnvironment() const;

private:
    std::string m_name; // ":N"
    std::string m_authority;
    std::string m_problem;
    std::unique_ptr<ProcessGroup> m_server;
};

#endif
