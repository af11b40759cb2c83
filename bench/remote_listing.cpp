// How fast a listing comes through the agent's connection: a folder of
// 20,000 files and the tree of bench/tree_scan (200,000 files in 10,020
// folders, or the count given), listed through the real ssh from a real
// sshd on the loopback address (started here, on a free port, with keys
// made here) by kestrow-cli serve, against the same listings done here by
// the core in the same run. Prints the time to connect, to the first rows
// once connected and to the whole listing, the ratio to the local listing,
// and the bytes sent per row. The window does not list through the
// connection yet: this is the connection's own speed.

#include "AgentConnection.h"
#include "Corpus.h"
#include "RemoteAddress.h"
#include "SshServer.h"
#include "TreeCorpus.h"
#include "TreeWalk.h"

#include <condition_variable>
#include <cstdio>
#include <mutex>

namespace fs = std::filesystem;

namespace {

using Clock = std::chrono::steady_clock;

// Reads a steady clock, so a change of the system time during a run cannot bend the result.
double SecondsSince(Clock::time_point start)
{
    return std::chrono::duration<double>(Clock::now() - start).count();
}

// One timed listing, filled by ListHere or ListThere. Both times are in seconds from the request,
// so for a remote listing they leave out the connecting.
struct Listed
{
    double firstRows = 0;
    double whole = 0;
    size_t rows = 0;
};

// Walks the directory in this process and counts the rows as folders are handed over. Nothing is
// kept of them, so the time is that of the walk itself.
Listed ListHere(const fs::path& dir, bool subfolders)
{
    Listed listed;
    const Clock::time_point start = Clock::now();
    WalkSteps steps;
    steps.stopped = [] { return false; };
    steps.subfolders = subfolders;
    steps.hand = [&](FolderRows folder) {
        // A folder without rows does not count as the first rows. The check comes before the
        // addition below, which ends the zero count.
        if (listed.rows == 0 && !folder.rows.empty())
            listed.firstRows = SecondsSince(start);
        listed.rows += folder.rows.size();
    };
    WalkTree(dir.string() + "/", std::string(), steps);
    listed.whole = SecondsSince(start);
    return listed;
}

// Turns the connection's callbacks into one blocking call. They hold references to the locals
// here, so those must outlive the listing; the wait below keeps them alive until it ends or fails.
Listed ListThere(AgentConnection& connection, const fs::path& dir, bool subfolders)
{
    Listed listed;
    std::mutex mutex;
    std::condition_variable over;
    bool ended = false;
    std::string failure;
    const Clock::time_point start = Clock::now();
    connection.List(dir.string() + "/", subfolders,
                    {[&](std::vector<FileRow> rows) {
                         const std::lock_guard<std::mutex> lock(mutex);
                         // An empty batch leaves the count at zero, so the next batch sets the
                         // time again.
                         if (listed.rows == 0)
                             listed.firstRows = SecondsSince(start);
                         listed.rows += rows.size();
                     },
                     [&](std::vector<std::string>) {
                         const std::lock_guard<std::mutex> lock(mutex);
                         ended = true;
                         over.notify_all();
                     },
                     [&](const std::string& why) {
                         const std::lock_guard<std::mutex> lock(mutex);
                         failure = why;
                         ended = true;
                         over.notify_all();
                     }});
    std::unique_lock<std::mutex> lock(mutex);
    // The predicate covers a listing that ended before this wait began, when the notification has
    // already gone by, and spurious wake-ups.
    if (!over.wait_for(lock, std::chrono::minutes(5), [&] { return ended; }))
        Fail("the listing through the connection did not end within five minutes");
    if (!failure.empty())
        Fail("the listing failed: " + failure);
    listed.whole = SecondsSince(start);
    return listed;
}

} // namespace

int main(int argc, char** argv)
{
    const fs::path root = BenchDirectory("remote_listing");
    // Set before the tools, the server and ssh are started, as child processes inherit the
    // environment.
    setenv("HOME", root.c_str(), 1);
    const long wanted = BenchSizes(argc, argv, {200000}).front();
    std::printf("Making template archives with the RCS tools...\n");
    const auto templates = MakeTemplates(root / "template", 1);
    std::printf("Making a folder of 20000 files and a tree of %ld...\n", wanted);
    const std::vector<std::string> folderFiles =
        MakeTree(root / "folder", root / "template", templates, Shape{1, 1, 0, 20000});
    // The files lie somewhere below root/folder. A listing without subfolders needs the very
    // directory that holds them, so it is taken from the first file's path.
    const fs::path folder = fs::path(folderFiles.front()).parent_path();
    MakeTree(root / "tree", root / "template", templates, ShapeFor(wanted));

    const SshServer server((root / "sshd").string(), KESTROW_CLI_DIR);
    if (!server.Started())
        Fail("sshd: " + server.Problem());
    RemoteAddress address;
    std::string problem;
    if (ParseAddress("kestrow-test:" + root.string(), address, problem) != AddressKind::Remote)
        Fail(problem);

    std::printf("\n%-8s %8s %10s %12s %12s %12s %8s %10s\n", "listing", "rows", "connect",
                "first rows", "remote", "local", "ratio", "bytes/row");
    for (const auto& [name, dir, subfolders] :
         {std::tuple<const char*, fs::path, bool>{"folder", folder, false},
          std::tuple<const char*, fs::path, bool>{"tree", root / "tree", true}}) {
        // An untimed pass, its result dropped, so that the first reading of the files weighs on
        // neither side.
        ListHere(dir, subfolders);
        Listed local;
        // Larger than a real run, so the first one always replaces it. The fastest of three is
        // kept whole, its first-rows time included.
        local.whole = 1e30;
        for (int i = 0; i < 3; ++i) {
            const Listed run = ListHere(dir, subfolders);
            if (run.whole < local.whole)
                local = run;
        }
        Listed remote;
        remote.whole = 1e30;
        double connect = 1e30;
        uint64_t bytes = 0;
        for (int i = 0; i < 3; ++i) {
            // A new connection for each run, so that connecting is timed three times too.
            AgentConnection connection("kestrow-test");
            const Clock::time_point start = Clock::now();
            if (!connection.Open(AgentCommand(address, server.SshCommand()),
                                 std::chrono::seconds(30), problem))
                Fail("no connection: " + problem);
            // The fastest connect is kept by itself and may come from another run than the fastest
            // listing.
            connect = std::min(connect, SecondsSince(start));
            // What arrived while connecting is taken off below: with 1,000 bytes by now and
            // 501,000 at the end, 500,000 count for the listing, or 25 a row for 20,000 rows.
            const uint64_t greeting = connection.BytesReceived();
            const Listed run = ListThere(connection, dir, subfolders);
            // Times are comparable only if both sides listed as much. Only the counts are
            // compared, not the names.
            if (run.rows != local.rows)
                Fail("the connection listed " + std::to_string(run.rows) + " rows, here " +
                     std::to_string(local.rows));
            if (run.whole < remote.whole) {
                remote = run;
                bytes = connection.BytesReceived() - greeting;
            }
        }
        // The ratio sets whole listing against whole listing, without the connect time: 0.50 s
        // remote and 0.40 s local print as 1.25x.
        std::printf("%-8s %8zu %8.0fms %10.0fms %10.2fs %10.2fs %7.2fx %10.0f\n", name,
                    remote.rows, connect * 1e3, remote.firstRows * 1e3, remote.whole, local.whole,
                    remote.whole / local.whole,
                    static_cast<double>(bytes) / static_cast<double>(remote.rows));
    }
    std::printf("\nGoals: first rows within 300 ms of the connection being up; the whole listing\n"
                "within 1.5 times the local one. A remote change shown within 0.5 s waits for\n"
                "the agent's watching, not built yet.\n");
    fs::remove_all(root);
    return 0;
}
