// How fast a listing comes through the agent's connection: a folder of
// 20,000 files and the tree of bench/tree_scan (200,000 files in 10,020
// folders, or the count given), listed through the real ssh from a real
// sshd on the loopback address (started here, on a free port, with keys
// made here) by kestrow-cli serve, against the same listings done here by
// the core in the same run. Prints the time to connect, to the first rows
// once connected and to the whole listing, the ratio to the local listing,
// and the bytes sent per row; then the same listings as the window makes
// them (the agent watching what it lists), and how long an edit of a file
// on the other side takes to come back as its row read again.

#include "AgentConnection.h"
#include "Corpus.h"
#include "Protocol.h"
#include "RemoteAddress.h"
#include "RemotePlace.h"
#include "SshServer.h"
#include "TreeCorpus.h"
#include "TreeWalk.h"

#include <algorithm>
#include <condition_variable>
#include <cstdio>
#include <fstream>
#include <mutex>
#include <set>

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

// Steps that count the rows into listed, and when the first came.
WalkSteps CountingSteps(Listed& listed, Clock::time_point start, bool subfolders)
{
    WalkSteps steps;
    steps.stopped = [] { return false; };
    steps.subfolders = subfolders;
    steps.hand = [&listed, start](FolderRows folder) {
        if (listed.rows == 0 && !folder.rows.empty())
            listed.firstRows = SecondsSince(start);
        listed.rows += folder.rows.size();
    };
    return steps;
}

Listed ListHere(const fs::path& dir, bool subfolders)
{
    Listed listed;
    const Clock::time_point start = Clock::now();
    WalkTree(dir.string() + "/", std::string(), CountingSteps(listed, start, subfolders));
    listed.whole = SecondsSince(start);
    return listed;
}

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
                         if (listed.rows == 0)
                             listed.firstRows = SecondsSince(start);
                         listed.rows += rows.size();
                     },
                     [&](const Message&) {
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
    if (!over.wait_for(lock, std::chrono::minutes(5), [&] { return ended; }))
        Fail("the listing through the connection did not end within five minutes");
    if (!failure.empty())
        Fail("the listing failed: " + failure);
    listed.whole = SecondsSince(start);
    return listed;
}

// How many files are edited, one after the other, for the time each edit
// takes to be shown.
const int Edits = 20;

// A listing through the place as the window makes it, the files watched
// afterwards; the rows read again that came since, by their path below
// the listed folder.
class WatchedListing
{
public:
    Listed List(RemotePlace& place, const fs::path& dir, bool subfolders)
    {
        Listed listed;
        const Clock::time_point start = Clock::now();
        const WalkSteps steps = CountingSteps(listed, start, subfolders);
        RowUpdates updates;
        updates.changed = [this](std::vector<FileRow> rows) {
            const std::lock_guard<std::mutex> lock(m_mutex);
            for (const FileRow& row : rows)
                m_changed.insert(row.folder.empty() ? row.name : row.folder + "/" + row.name);
            m_came.notify_all();
        };
        updates.gone = [](std::vector<FileRow>) {};
        const std::string failure = place.List(dir.string() + "/", steps, updates);
        if (!failure.empty())
            Fail("the listing failed: " + failure);
        listed.whole = SecondsSince(start);
        return listed;
    }

    // Edits each file in turn (a path below dir) and waits for its row to
    // come back read again; the seconds each took.
    std::vector<double> TimeEdits(const fs::path& dir, const std::vector<std::string>& files)
    {
        std::vector<double> shown;
        for (const std::string& file : files) {
            const std::string path = fs::relative(file, dir).string();
            const Clock::time_point start = Clock::now();
            std::ofstream(file, std::ios::app) << "an edit\n";
            std::unique_lock<std::mutex> lock(m_mutex);
            if (!m_came.wait_for(lock, std::chrono::seconds(10),
                                 [&] { return m_changed.count(path) > 0; }))
                Fail("the edit of " + path + " did not come back within ten seconds");
            shown.push_back(SecondsSince(start));
            m_changed.clear();
        }
        return shown;
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_came;
    std::set<std::string> m_changed;
};

// Edits spread over the files.
std::vector<std::string> Spread(const std::vector<std::string>& files)
{
    std::vector<std::string> chosen;
    for (int i = 0; i < Edits; ++i)
        chosen.push_back(files[files.size() * static_cast<size_t>(i) / Edits]);
    return chosen;
}

} // namespace

int main(int argc, char** argv)
{
    const fs::path root = BenchDirectory("remote_listing");
    setenv("HOME", root.c_str(), 1);
    const long wanted = BenchSizes(argc, argv, {200000}).front();
    std::printf("Making template archives with the RCS tools...\n");
    const auto templates = MakeTemplates(root / "template", 1);
    std::printf("Making a folder of 20000 files and a tree of %ld...\n", wanted);
    const std::vector<std::string> folderFiles =
        MakeTree(root / "folder", root / "template", templates, Shape{1, 1, 0, 20000});
    const fs::path folder = fs::path(folderFiles.front()).parent_path();
    const std::vector<std::string> treeFiles =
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
        ListHere(dir, subfolders);
        Listed local;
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
            AgentConnection connection("kestrow-test");
            const Clock::time_point start = Clock::now();
            if (!connection.Open(AgentCommand(address, server.SshCommand()),
                                 std::chrono::seconds(30), problem))
                Fail("no connection: " + problem);
            connect = std::min(connect, SecondsSince(start));
            const uint64_t greeting = connection.BytesReceived();
            const Listed run = ListThere(connection, dir, subfolders);
            if (run.rows != local.rows)
                Fail("the connection listed " + std::to_string(run.rows) + " rows, here " +
                     std::to_string(local.rows));
            if (run.whole < remote.whole) {
                remote = run;
                bytes = connection.BytesReceived() - greeting;
            }
        }
        std::printf("%-8s %8zu %8.0fms %10.0fms %10.2fs %10.2fs %7.2fx %10.0f\n", name, remote.rows,
                    connect * 1e3, remote.firstRows * 1e3, remote.whole, local.whole,
                    remote.whole / local.whole,
                    static_cast<double>(bytes) / static_cast<double>(remote.rows));
    }
    std::printf("\nAs the window lists, the agent watching what it lists:\n");
    std::printf("%-8s %8s %12s %12s %8s %14s %14s\n", "listing", "rows", "first rows", "remote",
                "ratio", "edit shown", "worst edit");
    for (const auto& [name, dir, subfolders, files] :
         {std::tuple<const char*, fs::path, bool, const std::vector<std::string>*>{
              "folder", folder, false, &folderFiles},
          std::tuple<const char*, fs::path, bool, const std::vector<std::string>*>{
              "tree", root / "tree", true, &treeFiles}}) {
        const Listed local = ListHere(dir, subfolders);
        RemotePlace place(address);
        if (!place.Connect(server.SshCommand(), std::string(), std::string(), problem))
            Fail("no connection: " + problem);
        WatchedListing watched;
        const Listed remote = watched.List(place, dir, subfolders);
        std::vector<double> shown = watched.TimeEdits(dir, Spread(*files));
        std::sort(shown.begin(), shown.end());
        std::printf("%-8s %8zu %10.0fms %10.2fs %7.2fx %12.0fms %12.0fms\n", name, remote.rows,
                    remote.firstRows * 1e3, remote.whole, remote.whole / local.whole,
                    shown[shown.size() / 2] * 1e3, shown.back() * 1e3);
    }
    std::printf("\nGoals: first rows within 300 ms of the connection being up; the whole listing\n"
                "within 1.5 times the local one; a remote change shown within 0.5 s (of %d\n"
                "edits spread over the listing, one after the other).\n",
                Edits);
    fs::remove_all(root);
    return 0;
}
