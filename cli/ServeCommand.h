// kestrow-cli serve: the agent that a Kestrow window on another machine,
// or running as another user, talks to through ssh or sudo.

#ifndef KESTROW_CLI_SERVECOMMAND_H
#define KESTROW_CLI_SERVECOMMAND_H

#include <wx/string.h>

#include <cstdio>
#include <string>
#include <vector>

struct ServeRequest
{
    bool help = false;
    // --within DIR, each: the folders the agent is kept within (absolute);
    // none for every folder its user may reach.
    std::vector<std::string> within;
};

// Reads the words after "serve". Returns "" when they make a request,
// else why not, in a line.
std::string ParseServeRequest(int argc, char** argv, ServeRequest& request);

// The serve words' help, in the user's language.
wxString ServeUsage();

// Speaks the protocol on standard input and out until the input ends or a
// signal (TERM, INT, HUP) ends the agent; says on err why it ended early.
// Its temporary files go when it ends, either way. Returns 0 when the
// input ended, 2 when it carried what is not this protocol, or another
// version of it, or a folder of --within cannot be found; 128 and the
// signal's number for a signal.
int RunServe(const ServeRequest& request, FILE* out, FILE* err);

#endif
