// What the agent may reach on its machine: the folders its command line
// keeps it within, and on each connection the trees the window listed.

#ifndef KESTROW_CLI_AGENTREACH_H
#define KESTROW_CLI_AGENTREACH_H

#include "WorkingDirectory.h"

#include <mutex>
#include <string>
#include <vector>

// The agent may run as root for a user who may not read root's files
// (through a sudo rule): what it serves is kept to what was asked. Every
// folder is taken as the system resolves it, links included, so that no
// link leads out:
// - with folders to keep within (serve --within DIR...), nothing outside
//   them is listed, read or changed;
// - a request on files (a command, a look, a text, a history, a log) is
//   served only at or below a folder listed on the same connection.
// A path with an empty, "." or ".." component is refused as it stands.
class AgentReach
{
public:
    // within: absolute folders, resolved here; none for every folder.
    explicit AgentReach(const std::vector<std::string>& within);

    // Why a folder of within cannot be served (it cannot be resolved), in
    // a line; "" when all can.
    const std::string& Problem() const { return m_problem; }

    // Whether dir (absolute, bytes, with its trailing slash) may be
    // listed; once it is, files at or below it may be worked on. Why not,
    // in a line; "" when it may.
    std::string RefuseListing(const std::string& dir);
    // Whether a path a command names (absolute, bytes; a folder or a
    // file) may be looked at, before it is listed: written plainly and,
    // as the system resolves it, within the folders to keep within. Why
    // not; "".
    std::string RefusePath(const std::string& path) const;
    // Whether the folder may be read or worked on: at or below a listed
    // one. Why not; "".
    std::string RefuseFolder(const std::string& dir) const;
    // Whether the file may be read or worked on: its name one component,
    // its folder as RefuseFolder asks, and the file, its archive folder and
    // its archive, where they are links, leading no further out. Why not;
    // "".
    std::string RefuseFile(const FileTarget& file) const;

private:
    bool Within(const std::string& resolved) const;
    bool Listed(const std::string& resolved) const;

    std::vector<std::string> m_within;
    std::string m_problem;
    mutable std::mutex m_mutex; // guards m_listed: requests are served on several threads
    std::vector<std::string> m_listed;
};

#endif
