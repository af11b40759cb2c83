// kestrow-cli status: the state of files as the window lists them, for
// scripts, cron and a plain terminal.

#ifndef KESTROW_CLI_STATUSCOMMAND_H
#define KESTROW_CLI_STATUSCOMMAND_H

#include "CommandPlaces.h"
#include "RowStatus.h"
#include "RowWriter.h"

#include <wx/string.h>

#include <cstdio>
#include <string>
#include <vector>

struct StatusRequest
{
    bool recursive = false;
    RowFormat format = RowFormat::Plain;
    FileFilter filter = FileFilter::All;
    bool exitCode = false; // exit 1 when a file is listed
    bool help = false;
    unsigned jobs = DefaultJobs; // places elsewhere read at once
    // Paths and addresses, as given (those of --places first); none: the
    // current folder.
    std::vector<std::string> paths;
};

// Reads the words after "status" (argv[0] is the command's name). Returns
// "" when they make a request, else why not, in a line (UTF-8, any bytes of
// the words kept).
std::string ParseStatusRequest(int argc, char** argv, StatusRequest& request);

// The status words' help, in the user's language.
wxString StatusUsage();

// Lists the files the request names to out, as they are read, a place
// after the other in their order (those elsewhere read meanwhile), and
// says on err what could not be read. Returns the exit status: 2 after
// any error (nothing is listed when a path of this machine cannot be; a
// place elsewhere that cannot be reached is named, and the others listed),
// else with exitCode 1 when a file was listed and 0 when none, else 0.
int RunStatus(const StatusRequest& request, FILE* out, FILE* err);

#endif
