// The places a command reads: folders and files of this machine and the
// addresses of other machines' (or root's), given on its command line or
// in a list of places kept as host lists are kept for pdsh.

#ifndef KESTROW_CLI_COMMANDPLACES_H
#define KESTROW_CLI_COMMANDPLACES_H

#include "ListedPaths.h"
#include "RemoteAddress.h"

#include <string>
#include <vector>

// How many places elsewhere are read at once unless --jobs says otherwise.
const unsigned DefaultJobs = 32;

// One place a command is given.
struct CommandPlace
{
    std::string given;      // as the user wrote it; "." for the current folder when none is
    bool elsewhere = false; // an address: another machine's folder or file, or root's
    RemoteAddress address;  // of a place elsewhere
    std::string refusal;    // why the address cannot be used, in a line; "" when it can
    // The current folder, taken when no place is given: its files are
    // shown by their bare names.
    bool current = false;

    // What the plain forms write before a path of the place, so that the
    // path reads as scp writes it: "web1:", "ssh://web1:2222", "sudo:";
    // "" for this machine's.
    std::string ShownPrefix() const;
};

// The places the words name, in their order: each an address where it is
// written as one (HOST:/path, USER@HOST:/path, ssh://..., sudo:/path),
// else a path here. None: the current folder.
std::vector<CommandPlace> PlacesOf(const std::vector<std::string>& given);

// Checks each place of this machine as CheckListedPath does, into the
// entry of paths of its place (paths is made as long as places).
// Returns "" when each can be read, else the first one's problem.
std::string CheckPlacesHere(const std::vector<CommandPlace>& places,
                            std::vector<ListedPath>& paths);

// Reads a list of places from file ("-" for standard input): one address
// or path a line, blanks around it left out; blank lines and lines that
// begin with '#' are skipped. The places are added to given. Returns ""
// when the file could be read and names a place, else why not, in a line.
std::string ReadPlacesFile(const std::string& file, std::vector<std::string>& given);

// Reads --jobs's value, a count from 1; "" when it is one, else why not.
std::string TakeJobs(const char* text, unsigned& jobs);

#endif
