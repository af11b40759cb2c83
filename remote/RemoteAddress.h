// Where a folder on another machine is: written as ssh and scp users
// write it, and the ssh command that reaches it.

#ifndef KESTROW_REMOTE_REMOTEADDRESS_H
#define KESTROW_REMOTE_REMOTEADDRESS_H

#include <string>
#include <vector>

// A folder on another machine: HOST:/path, USER@HOST:/path or
// ssh://[USER@]HOST[:PORT]/path (HOST may be an alias of the user's ssh
// configuration, or an IPv6 address between [ and ], as in [::1]:/path);
// or sudo:/path, a folder of this machine as root.
struct RemoteAddress
{
    std::string user;    // "" for the one ssh chooses
    std::string host;    // an IPv6 address without its [ and ], as ssh takes it
    std::string port;    // "" for the one ssh chooses
    std::string path;    // absolute
    bool asRoot = false; // sudo:/path: reached through sudo, not ssh
};

enum class AddressKind
{
    Local,   // a path on this machine
    Remote,  // a folder on another machine
    Refused, // meant as remote, but not a usable address: why, in the problem
};

// Whether text names a folder here or on another machine. A text whose
// first ':' comes before any '/' is remote, as for scp (the ':' after a
// host between [ and ] counts, not those inside it). A host that
// begins with '-' or holds a blank is refused: ssh would take it for an
// option, a shell for two words.
AddressKind ParseAddress(const std::string& text, RemoteAddress& address, std::string& problem);

// The address written back, as the path box and the recent list keep it.
std::string AddressText(const RemoteAddress& address);

// The host as an address writes it: an IPv6 address between [ and ].
std::string HostText(const std::string& host);

// The agent that sudo starts as root: the kestrow-cli in programDir (the
// folder of the program that asks for it, bytes), by its path, so that
// what runs as root is the one installed with it; else "kestrow-cli", as
// sudo finds it.
std::string LocalAgent(const std::string& programDir);

// The command that starts the agent as root on this machine through the
// user's sudo, its password asked through the askpass program (-A):
// agent is the kestrow-cli to run, its path when it is known; with
// folders in within, `serve --within DIR` for each, in their order, as a
// sudo rule that names that command line asks.
std::vector<std::string> SudoCommand(const std::string& agent,
                                     const std::vector<std::string>& within = {});

// The command that starts the agent on the address's machine: the ssh
// command (sshCommand, as KESTROW_SSH gives it, split like a shell's words
// but never run by one; "ssh" when empty), then ssh's options that keep
// the connection alive and give it no terminal, the port and the user,
// "--", the host and `kestrow-cli serve`. The path is not on it: it goes
// inside the connection. Where the ssh command sets an option of keeping
// alive itself (ServerAliveInterval, ServerAliveCountMax), it stands.
std::vector<std::string> AgentCommand(const RemoteAddress& address, const std::string& sshCommand);

#endif
