// kestrow-cli check: the state of files under RCS as a check of the
// Monitoring Plugins form, for Nagios, Icinga and the systems that run
// such checks.

#ifndef KESTROW_CLI_CHECKCOMMAND_H
#define KESTROW_CLI_CHECKCOMMAND_H

#include "PluginRange.h"

#include <wx/string.h>

#include <cstdio>
#include <string>
#include <vector>

// The exit statuses of a check, as the monitoring systems read them.
enum CheckState
{
    CheckOk = 0,
    CheckWarning = 1,
    CheckCritical = 2,
    CheckUnknown = 3
};

struct CheckRequest
{
    bool recursive = false;
    PluginRange changedWarning;  // by default any changed file warns
    PluginRange changedCritical; // by default none
    PluginRange lockedWarning;
    PluginRange lockedCritical;
    bool help = false;
    std::vector<std::string> paths; // paths and addresses, as given; none: the current folder
};

// Reads the words after "check" (argv[0] is the command's name). Returns
// "" when they make a request, else why not, in a line.
std::string ParseCheckRequest(int argc, char** argv, CheckRequest& request);

// The check words' help, in the user's language.
wxString CheckUsage();

// Writes the check's result to out: a line with its state, the counts and
// the performance data, then the changed files' paths (20 at most). err is
// not written: a check says everything on its one output. Returns the
// state: CheckCritical when an archive or a folder cannot be read or a
// critical range alerts, else CheckWarning when a warning range does, else
// CheckOk; CheckUnknown when a path cannot be read or a place of another
// machine cannot be reached (or its listing breaks off).
int RunCheck(const CheckRequest& request, FILE* out, FILE* err);

// Writes a refusal of the check's words to out as the check's result (err
// is not written), and returns CheckUnknown.
int RefuseCheck(const std::string& refusal, FILE* out, FILE* err);

#endif
