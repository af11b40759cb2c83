// How fast several machines are listed at once: 10 places of 20,000 files
// each (or the count given), each a tree of its own reached through an
// agent of its own over the real ssh from a real sshd of its own on the
// loopback address, as each machine has its own (started here, with keys
// made here). The floor is the time the agents themselves need, measured
// in the same run: each place connected to and listed alone, the slowest
// of them, or, as the agents share this machine's processors, their
// processor time summed and divided by the processors, whichever is
// larger; both are printed, and beside them every place connected to and
// listed at once by this program, nothing written, for what connecting to
// all at once costs here. Each client of the places (a column of the
// table) lists every row of all of them, and its figures are printed with
// their ratios: `kestrow-cli status -r --json` over the places.

#include "Corpus.h"
#include "Processors.h"
#include "RemoteAddress.h"
#include "RemotePlace.h"
#include "SshServer.h"
#include "TreeCorpus.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <functional>
#include <map>
#include <sstream>
#include <string_view>
#include <thread>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

using Clock = std::chrono::steady_clock;

double SecondsSince(Clock::time_point start)
{
    return std::chrono::duration<double>(Clock::now() - start).count();
}

const int PlaceCount = 10;

// The places as the clients are given them, and what each holds.
struct Places
{
    std::vector<std::string> addresses;
    std::vector<size_t> rows;
    std::string sshCommand;
};

// One place connected to and listed, as a client does it, nothing written.
struct Alone
{
    double whole = 0;     // from the start of the connection to the last row
    double connect = 0;   // until the agent greeted
    double processor = 0; // the agent's processor time, in seconds
    size_t rows = 0;
};

// The processor time a process has used so far, in seconds.
double ProcessorOf(pid_t pid)
{
    std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // The fields after the command's name in parentheses: utime and stime
    // are the 14th and 15th of the line.
    std::istringstream fields(text.substr(text.rfind(')') + 2));
    std::string field;
    double ticks = 0;
    for (int i = 3; i <= 15 && fields >> field; ++i)
        if (i >= 14)
            ticks += std::stod(field);
    return ticks / static_cast<double>(sysconf(_SC_CLK_TCK));
}

Alone ListPlace(const SshServer& server, const std::string& sshCommand, const std::string& text)
{
    RemoteAddress address;
    std::string problem;
    if (ParseAddress(text, address, problem) != AddressKind::Remote)
        Fail(problem);
    const std::vector<pid_t> before = server.SessionProcesses("kestrow-cli serve");
    Alone alone;
    const Clock::time_point start = Clock::now();
    RemotePlace place(address);
    if (!place.Connect(sshCommand, std::string(), std::string(), problem))
        Fail("no connection to " + text + ": " + problem);
    alone.connect = SecondsSince(start);
    WalkSteps steps;
    steps.stopped = [] { return false; };
    steps.hand = [&alone](FolderRows folder) { alone.rows += folder.rows.size(); };
    const std::string failure = place.List(address.path + "/", steps, RowUpdates());
    if (!failure.empty())
        Fail("the listing of " + text + " failed: " + failure);
    alone.whole = SecondsSince(start);
    // Its agent: the one that came with its connection (those of the
    // listings before may still be ending).
    std::vector<pid_t> agents;
    for (pid_t agent : server.SessionProcesses("kestrow-cli serve"))
        if (std::find(before.begin(), before.end(), agent) == before.end())
            agents.push_back(agent);
    if (agents.size() != 1)
        Fail("not one agent came for " + text + ", but " + std::to_string(agents.size()));
    alone.processor = ProcessorOf(agents.front());
    return alone;
}

// Every place connected to and listed at once, each on a thread of its
// own, nothing written: until the last connection was up, and until the
// last row came.
std::pair<double, double> ListAtOnce(const std::vector<std::unique_ptr<SshServer>>& servers,
                                     const Places& places)
{
    std::vector<Alone> listed(places.addresses.size());
    std::vector<std::thread> threads;
    for (size_t i = 0; i < places.addresses.size(); ++i)
        threads.emplace_back(
            [&, i] { listed[i] = ListPlace(*servers[i], places.sshCommand, places.addresses[i]); });
    for (std::thread& thread : threads)
        thread.join();
    double connected = 0;
    double whole = 0;
    for (const Alone& place : listed) {
        connected = std::max(connected, place.connect);
        whole = std::max(whole, place.whole);
    }
    return {connected, whole};
}

// What a client of the places did: every row of every place listed, and
// what else it can tell (a negative figure: it cannot).
struct Measured
{
    double whole = 0;          // until the last row of every place, from the start
    double firstLine = -1;     // until its first row was shown
    double firstRows = -1;     // the slowest place's first rows after its connection was up
    double longestPause = -1;  // of its event loop
    double bytesPerRow = -1;   // of its memory, per row listed
    double peakMegabytes = -1; // of its resident memory
    size_t rows = 0;
    std::map<std::string, size_t> rowsOf; // by place
};

// Runs kestrow-cli status -r --json over every place, with its output on a
// pipe that is read and counted by place, as a script reads it.
Measured RunCli(const Places& places)
{
    int out[2];
    if (pipe2(out, O_CLOEXEC) != 0)
        Fail("no pipe");
    std::vector<std::string> words = {KESTROW_CLI, "status", "-r", "--json"};
    words.insert(words.end(), places.addresses.begin(), places.addresses.end());
    std::vector<char*> argv;
    for (std::string& word : words)
        argv.push_back(word.data());
    argv.push_back(nullptr);
    const Clock::time_point start = Clock::now();
    const pid_t pid = fork();
    if (pid == 0) {
        dup2(out[1], STDOUT_FILENO);
        setenv("KESTROW_SSH", places.sshCommand.c_str(), 1);
        execv(KESTROW_CLI, argv.data());
        _exit(127);
    }
    close(out[1]);
    Measured measured;
    // Each line's place is counted; only a line's start is looked at, and
    // the part of a line a read leaves for the next is kept.
    const std::string placeKey = "{\"place\":\"";
    const auto count = [&measured, &placeKey](const char* line, size_t length) {
        const std::string_view text(line, length);
        if (text.compare(0, placeKey.size(), placeKey) != 0)
            return;
        const size_t end = text.find('"', placeKey.size());
        ++measured.rowsOf[std::string(text.substr(placeKey.size(), end - placeKey.size()))];
    };
    std::string partial;
    char buffer[1 << 16];
    for (ssize_t n; (n = read(out[0], buffer, sizeof buffer)) != 0;) {
        if (n < 0)
            continue;
        const char* from = buffer;
        const char* const end = buffer + n;
        for (const char* newline; (newline = static_cast<const char*>(
                                       std::memchr(from, '\n', static_cast<size_t>(end - from))));
             from = newline + 1) {
            if (measured.rows++ == 0)
                measured.firstLine = SecondsSince(start);
            if (partial.empty()) {
                count(from, static_cast<size_t>(newline - from));
            } else {
                partial.append(from, newline);
                count(partial.data(), partial.size());
                partial.clear();
            }
        }
        partial.append(from, end);
    }
    close(out[0]);
    int status = 0;
    struct rusage usage;
    if (wait4(pid, &status, 0, &usage) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
        Fail("kestrow-cli failed");
    measured.whole = SecondsSince(start);
    measured.peakMegabytes = static_cast<double>(usage.ru_maxrss) / 1024.0;
    return measured;
}

// A client of the places, a column of the table: how it lists them all.
struct Client
{
    const char* name;
    std::function<Measured(const Places&)> measure;
};

// The best of a few runs of a client, each checked to hold every row of
// every place; the peak the largest of them.
Measured BestOf(const Client& client, const Places& places)
{
    Measured best;
    best.whole = 1e30;
    for (int run = 0; run < 3; ++run) {
        const Measured measured = client.measure(places);
        for (size_t i = 0; i < places.addresses.size(); ++i) {
            const auto found = measured.rowsOf.find(places.addresses[i]);
            const size_t rows = found == measured.rowsOf.end() ? 0 : found->second;
            if (rows != places.rows[i])
                Fail(std::string(client.name) + " listed " + std::to_string(rows) + " rows of " +
                     places.addresses[i] + ", which holds " + std::to_string(places.rows[i]));
        }
        const double peak = std::max(best.peakMegabytes, measured.peakMegabytes);
        if (measured.whole < best.whole)
            best = measured;
        best.peakMegabytes = peak;
    }
    return best;
}

// A figure of the table, "-" where the client cannot tell it.
std::string Figure(double value, const char* format, double scale = 1)
{
    if (value < 0)
        return "-";
    char text[32];
    std::snprintf(text, sizeof text, format, value * scale);
    return text;
}

} // namespace

int main(int argc, char** argv)
{
    const fs::path root = BenchDirectory("many_places");
    setenv("HOME", root.c_str(), 1);
    const long perPlace = BenchSizes(argc, argv, {20000}).front();
    std::printf("Making template archives with the RCS tools...\n");
    const auto templates = MakeTemplates(root / "template", 1);
    std::printf("Making %d trees of %ld files...\n", PlaceCount, perPlace);
    Places places;
    std::vector<std::unique_ptr<SshServer>> servers;
    std::string config;
    for (int i = 0; i < PlaceCount; ++i) {
        const std::string name = "place" + std::to_string(i);
        const fs::path tree = root / name;
        places.rows.push_back(
            MakeTree(tree, root / "template", templates, ShapeFor(perPlace)).size());
        places.addresses.push_back(name + ":" + tree.string());
        Floor(tree);
        SshServerOptions options;
        options.host = name;
        servers.push_back(std::make_unique<SshServer>((root / ("sshd-" + name)).string(),
                                                      KESTROW_CLI_DIR, options));
        if (!servers.back()->Started())
            Fail("sshd: " + servers.back()->Problem());
        std::ifstream in(servers.back()->ConfigPath());
        config.append(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    std::ofstream(root / "ssh_config") << config;
    places.sshCommand = "ssh -F '" + (root / "ssh_config").string() + "'";

    // Each place alone, the best of two; the agents' processor time of
    // those runs.
    double slowest = 0;
    double processor = 0;
    double connect = 0;
    for (size_t i = 0; i < places.addresses.size(); ++i) {
        Alone best;
        best.whole = 1e30;
        for (int run = 0; run < 2; ++run) {
            const Alone alone = ListPlace(*servers[i], places.sshCommand, places.addresses[i]);
            if (alone.rows != places.rows[i])
                Fail("the agent listed " + std::to_string(alone.rows) + " rows of " +
                     places.addresses[i] + ", which holds " + std::to_string(places.rows[i]));
            if (alone.whole < best.whole)
                best = alone;
        }
        slowest = std::max(slowest, best.whole);
        processor += best.processor;
        connect = std::max(connect, best.connect);
    }
    std::pair<double, double> atOnce = ListAtOnce(servers, places);
    for (int run = 0; run < 2; ++run) {
        const std::pair<double, double> again = ListAtOnce(servers, places);
        if (again.second < atOnce.second)
            atOnce = again;
    }
    const unsigned processors = UsableProcessors();
    const double shared = processor / processors;
    const double floor = std::max(slowest, shared);

    size_t rows = 0;
    for (size_t count : places.rows)
        rows += count;
    std::printf("\n%d places, %zu rows; %u processors.\n", PlaceCount, rows, processors);
    std::printf("The agents themselves: the slowest place connected to and listed alone %.2f s\n"
                "(the longest connection alone %.0f ms); their processor time %.2f s, over the\n"
                "processors %.2f s.\nFloor: %.2f s.\n",
                slowest, connect * 1e3, processor, shared, floor);
    std::printf("All at once, each on a thread of its own, nothing written: every row %.2f s,\n"
                "the last connection up at %.0f ms.\n",
                atOnce.second, atOnce.first * 1e3);

    // Each client of the places is a column; the window's goes beside the
    // command line's.
    const std::vector<Client> clients = {{"kestrow-cli", RunCli}};
    std::vector<Measured> measured;
    for (const Client& client : clients)
        measured.push_back(BestOf(client, places));
    std::printf("\n%-28s", "");
    for (const Client& client : clients)
        std::printf(" %14s", client.name);
    const struct
    {
        const char* label;
        std::function<std::string(const Measured&)> figure;
    } lines[] = {
        {"every row listed", [](const Measured& m) { return Figure(m.whole, "%.2f s"); }},
        {"ratio to the floor",
         [floor](const Measured& m) { return Figure(m.whole / floor, "%.2fx"); }},
        {"ratio to all at once",
         [&atOnce](const Measured& m) { return Figure(m.whole / atOnce.second, "%.2fx"); }},
        {"first row shown", [](const Measured& m) { return Figure(m.firstLine, "%.0f ms", 1e3); }},
        {"first rows after connecting",
         [](const Measured& m) { return Figure(m.firstRows, "%.0f ms", 1e3); }},
        {"longest pause of its loop",
         [](const Measured& m) { return Figure(m.longestPause, "%.0f ms", 1e3); }},
        {"memory per row", [](const Measured& m) { return Figure(m.bytesPerRow, "%.0f B"); }},
        {"peak memory", [](const Measured& m) { return Figure(m.peakMegabytes, "%.1f MB"); }},
    };
    for (const auto& line : lines) {
        std::printf("\n%-28s", line.label);
        for (const Measured& m : measured)
            std::printf(" %14s", line.figure(m).c_str());
    }
    std::printf("\n\nGoals: every row listed within 1.3 times the floor; the first rows of each\n"
                "place within 300 ms of its connection being up; no pause of the window's loop\n"
                "over 50 ms; memory per row under 1 KB.\n");
    fs::remove_all(root);
    return 0;
}
