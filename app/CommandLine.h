// What the command line asks for, and reading it.

#ifndef KESTROW_APP_COMMANDLINE_H
#define KESTROW_APP_COMMANDLINE_H

#include <wx/string.h>

#include <cstdio>

// What the command line asks for: kestrow [-r] [DIRECTORY], kestrow --help,
// kestrow --version.
struct CommandLine
{
    bool start = true; // false: end at once with exitCode, without a window
    int exitCode = 0;
    // Absolute, a folder on another machine (HOST:/path, as the path box
    // keeps it), or empty for the usual start directory.
    wxString directory;
    bool recursive = false; // list the subfolders' files too
};

// Reads the arguments with the toolkit's parser. Help and version go to
// out; a bad command line gives one line "kestrow: <reason>" on err and
// exit code 2.
CommandLine ParseCommandLine(int argc, char** argv, FILE* out, FILE* err);

#endif
