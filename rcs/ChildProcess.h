// Starting other programs: the RCS tools, the comparison program and the
// transport to an agent (ssh, sudo) all start through here.

#ifndef KESTROW_RCS_CHILDPROCESS_H
#define KESTROW_RCS_CHILDPROCESS_H

#include <string>
#include <sys/types.h>
#include <vector>

// A started program's standard streams: each a descriptor of the caller's,
// which the program gets as its own (the caller keeps its copy and closes
// it), NullDevice, or Inherited (the caller's own stream).
enum ChildStream : int
{
    NullDevice = -1,
    Inherited = -2,
};

struct ChildStreams
{
    int in = NullDevice;
    int out = Inherited;
    int err = Inherited;
};

// Where the program is found and what it gets besides its arguments:
// argv[0] without a slash is looked for along PATH when searchPath is set;
// environment holds "NAME=value" entries, or is null for this process's.
struct ChildStart
{
    bool searchPath = false;
    const std::vector<std::string>* environment = nullptr;
};

// Starts argv[0] with the argument vector argv (never a command line: no
// shell sees it). Every step of the set-up is checked: the process id, or
// -1 when any of them failed or the program could not be started (errno
// says why). The caller waits for it (WaitForChild).
pid_t StartChild(const std::vector<std::string>& argv, const ChildStreams& streams,
                 const ChildStart& start = {});

// Waits for the child to end: its exit status, 128 + the signal that ended
// it, or -1 when it cannot be waited for.
long WaitForChild(pid_t pid);

#endif
