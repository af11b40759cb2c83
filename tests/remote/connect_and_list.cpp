// A test's program that opens a folder on another machine as the window
// does (a connection through ssh to the agent there, ssh's questions asked
// through the askpass program given), lists the folder and prints what
// came, one fact per line:
//   row <name>, listing ended, listing failed <why>,
//   problem <why the connection failed>
// Exits 0 once the listing ended, 1 otherwise.
// Usage: connect_and_list ASKPASS SSH_COMMAND HOST:/PATH

#include "AgentConnection.h"
#include "RemoteAddress.h"

#include <condition_variable>
#include <cstdio>
#include <mutex>

int main(int argc, char** argv)
{
    if (argc != 4) {
        std::fprintf(stderr, "usage: connect_and_list ASKPASS SSH_COMMAND HOST:/PATH\n");
        return 2;
    }
    RemoteAddress address;
    std::string problem;
    if (ParseAddress(argv[3], address, problem) != AddressKind::Remote) {
        std::printf("problem %s\n", problem.c_str());
        return 1;
    }
    AgentConnection connection(address.host);
    connection.AskThrough(argv[1]);
    if (!connection.Open(AgentCommand(address, argv[2]), std::chrono::seconds(90), problem)) {
        std::printf("problem %s\n", problem.c_str());
        return 1;
    }
    std::mutex mutex;
    std::condition_variable over;
    bool done = false;
    bool ended = false;
    const auto finish = [&](bool listed) {
        std::lock_guard<std::mutex> lock(mutex);
        done = true;
        ended = listed;
        over.notify_all();
    };
    AgentConnection::Listing listing;
    listing.rows = [](std::vector<FileRow> rows) {
        for (const FileRow& row : rows)
            std::printf("row %s\n", row.name.c_str());
    };
    listing.ended = [&](std::vector<std::string>) {
        std::printf("listing ended\n");
        finish(true);
    };
    listing.failed = [&](const std::string& why) {
        std::printf("listing failed %s\n", why.c_str());
        finish(false);
    };
    connection.List(address.path + "/", false, listing);
    std::unique_lock<std::mutex> lock(mutex);
    over.wait(lock, [&] { return done; });
    return ended ? 0 : 1;
}
