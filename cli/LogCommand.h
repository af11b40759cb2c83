// kestrow-cli log: what changed below a folder, as change sets of the
// revisions that one author checked in together, newest first.

#ifndef KESTROW_CLI_LOGCOMMAND_H
#define KESTROW_CLI_LOGCOMMAND_H

#include "CommandPlaces.h"

#include <wx/string.h>

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

struct LogRequest
{
    bool recursive = false;
    bool json = false;
    bool help = false;
    bool limited = false;        // since is given
    int64_t since = 0;           // seconds since 1970, UTC
    unsigned jobs = DefaultJobs; // places elsewhere read at once
    // Paths and addresses, as given (those of --places first); none: the
    // current folder.
    std::vector<std::string> paths;
};

// Reads the words after "log" (argv[0] is the command's name). Returns ""
// when they make a request, else why not, in a line.
std::string ParseLogRequest(int argc, char** argv, LogRequest& request);

// The log words' help, in the user's language.
wxString LogUsage();

// Reads the change sets of the paths the request names and writes them to
// out, newest first; says on err what could not be read. Returns the exit
// status: 2 after any error (nothing is written when a path given cannot
// be read), else 0.
int RunLog(const LogRequest& request, FILE* out, FILE* err);

#endif
