// kestrow-cli diff: what changed in the working files, as unified diffs
// for a mail or a patch, as a diffstat, or as the names alone.

#ifndef KESTROW_CLI_DIFFCOMMAND_H
#define KESTROW_CLI_DIFFCOMMAND_H

#include "DiffWriter.h"

#include <wx/string.h>

#include <cstdio>
#include <string>
#include <vector>

struct DiffRequest
{
    bool recursive = false;
    DiffForm form = DiffForm::Patch;
    size_t context = 3; // common lines either side of a change
    bool help = false;
    std::vector<std::string> paths; // paths and addresses, as given; none: the current folder
};

// Reads the words after "diff" (argv[0] is the command's name). Returns ""
// when they make a request, else why not, in a line.
std::string ParseDiffRequest(int argc, char** argv, DiffRequest& request);

// The diff words' help, in the user's language.
wxString DiffUsage();

// Writes to out the diff of every file of the request's paths whose working
// text differs from the revision co checks out (the files the status calls
// "Locally changed" or "Updated on server"), as they are read, a place
// after the other (those of other machines compared there, at once), and
// says on err what could not be read or reached, the rest still written.
// Returns diff's exit
// status: 0 when no file differs, 1 when one does, 2 after any trouble.
int RunDiff(const DiffRequest& request, FILE* out, FILE* err);

#endif
