// kestrow-cli status: the state of files as the window lists them, for
// scripts, cron and a plain terminal.

#ifndef KESTROW_CLI_STATUSCOMMAND_H
#define KESTROW_CLI_STATUSCOMMAND_H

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
    std::vector<std::string> paths; // as given; none: the current folder
};

// Reads the words after "status" (argv[0] is the command's name). Returns
// "" when they make a request, else why not, in a line (UTF-8, any bytes of
// the words kept).
std::string ParseStatusRequest(int argc, char** argv, StatusRequest& request);

// The status words' help, in the user's language.
wxString StatusUsage();

// Lists the files the request names to out, as they are read, and says on
// err what could not be read. Returns the exit status: 2 after any error
// (nothing is listed when a path given cannot be), else with exitCode 1
// when a file was listed and 0 when none, else 0.
int RunStatus(const StatusRequest& request, FILE* out, FILE* err);

#endif
