// kestrow-cli serve: the agent that a Kestrow window on another machine,
// or running as another user, talks to through ssh or sudo.

#ifndef KESTROW_CLI_SERVECOMMAND_H
#define KESTROW_CLI_SERVECOMMAND_H

#include <wx/string.h>

#include <cstdio>
#include <string>

struct ServeRequest
{
    bool help = false;
};

// Reads the words after "serve". Returns "" when they make a request,
// else why not, in a line.
std::string ParseServeRequest(int argc, char** argv, ServeRequest& request);

// The serve words' help, in the user's language.
wxString ServeUsage();

// Speaks the protocol on standard input and out until the input ends;
// says on err why it ended early. Returns 0 when the input ended, 2 when
// it carried what is not this protocol, or another version of it.
int RunServe(const ServeRequest& request, FILE* out, FILE* err);

#endif
