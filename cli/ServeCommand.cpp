// The agent: reads the requests that come framed on its standard input,
// answers each with this machine's LocalWork and live listing on a few
// threads of its own, so that a later one (a Cancel) is heard at once,
// and writes the answers, framed, to its standard output.

#include "ServeCommand.h"

#include "AgentReach.h"
#include "CliText.h"
#include "Framing.h"
#include "ListedPaths.h"
#include "Protocol.h"
#include "ServedListing.h"
#include "TemporaryFiles.h"
#include "TextBytes.h"
#include "ToolRunner.h"
#include "WorkingDiff.h"
#include "WorkingFileSave.h"
#include "WritingFolder.h"

#include <wx/intl.h>

#include <condition_variable>
#include <csignal>
#include <ctime>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <thread>

#include <cerrno>
#include <fcntl.h>
#include <getopt.h>
#include <poll.h>
#include <pthread.h>
#include <sys/stat.h>
#include <unistd.h>

#ifndef KESTROW_VERSION
// Stands in when the build defines no version.
#define KESTROW_VERSION "0"
#endif

using namespace protocol;

namespace {

enum ServeOption
{
    OptionWithin = 256,
};

const struct option ServeOptions[] = {
    {"help", no_argument, nullptr, 'h'},
    {"within", required_argument, nullptr, OptionWithin},
    {nullptr, 0, nullptr, 0},
};

// How many requests are answered at once; the rest wait their turn. A
// watched listing, once listed, is watched on a thread of its own.
const size_t AnsweringThreads = 4;

// The one answer to undecodable messages, a missing greeting and frames that are too long.
std::string Unreadable()
{
    return Filled(_("a message could not be read: the other side does not speak Kestrow's "
                    "protocol"),
                  {});
}

// The tools the agent runs: those of its PATH, as a shell on its machine
// finds them, else Debian's.
ToolSettings AgentTools(bool useRcsSubdir)
{
    ToolSettings tools;
    const wxString ci = FindProgram("ci");
    tools.rcsDir = ci.empty() ? wxString("/usr/bin") : ci.BeforeLast('/');
    tools.useRcsSubdir = useRcsSubdir;
    return tools;
}

// The answers: each request answered by the same LocalWork the window
// runs for this machine's files.

Worked Answer(LocalWork& work, Work request)
{
    // Which lock files are stale is this machine's clock's to say.
    request.order.now = time(nullptr);
    Worked worked;
    worked.took = work.RunTaking(request.order, worked.problems);
    return worked;
}

Looked Answer(LocalWork& work, const Look& request)
{
    Looked looked;
    looked.looks = work.Look(request.files, request.lookFor, looked.problems, request.tag);
    return looked;
}

TextsRead Answer(LocalWork& work, const Read& request)
{
    TextsRead read;
    read.read = work.ReadPair(request.comparison, read.pair, read.problems);
    return read;
}

HistoryRead Answer(LocalWork& work, const History& request)
{
    return {work.ReadHistory(request.file)};
}

Merged Answer(LocalWork& work, const Merge& request)
{
    return {work.Merge(request.file, request.older, request.newer)};
}

ArchiveRead Answer(LocalWork& work, const Archive& request)
{
    ArchiveRead read;
    wxString copyFolder;
    const std::string archive = work.ArchiveToRead(request.file, copyFolder, read.problem);
    read.found = !archive.empty() && ReadFileBytes(archive, read.bytes);
    if (!archive.empty() && !read.found)
        read.problem = wxString::Format(_("The archive %s cannot be read."), BytesText(archive));
    if (!copyFolder.empty())
        RemoveCopyFolder(copyFolder);
    return read;
}

// Exported into a folder of the agent's own, each file under its own
// name (which co pairs with its archive) in a folder of its own, and sent
// as co left it there.
Exported Answer(LocalWork& work, const Export& request)
{
    Exported exported;
    const wxString folder = NewCopyFolder();
    std::vector<TagFile> files;
    for (size_t i = 0; i < request.files.size(); ++i)
        files.push_back({request.files[i], wxString(), folder,
                         std::to_string(i) + "/" + request.files[i].name});
    work.ExportTag(files, request.tag, exported.problems);
    for (const TagFile& file : files) {
        ExportedFile sent;
        const std::string path = file.ExportPath();
        struct stat st;
        sent.written =
            lstat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && ReadFileBytes(path, sent.bytes);
        sent.mode = sent.written ? st.st_mode & 07777 : 0;
        sent.modifiedSeconds = sent.written ? st.st_mtim.tv_sec : 0;
        sent.modifiedNanoseconds = sent.written ? st.st_mtim.tv_nsec : 0;
        exported.files.push_back(std::move(sent));
    }
    RemoveCopyFolder(folder);
    return exported;
}

// Written from the listed folder's descriptor down, each folder on the
// way and the file itself taken without following a link: a link put in
// the way after the reach was checked leads nowhere.
Written Answer(const Write& request, const std::string& listed, const std::string& below)
{
    const WritingFolder folder(listed);
    const std::string& name = request.file.name;
    return {WriteWorkingFileBelow(folder, below.empty() ? name : below + "/" + name, request.file,
                                  request.bytes, request.shown)};
}

// Compared where the file is, its row read again first: the listing
// that named it may be a while old.
FileDiffed Answer(LocalWork&, const DiffFile& request)
{
    const std::string dir = request.file.directory + "/";
    FileRow row;
    row.name = request.file.name;
    RowReader().Read(dir, row, nullptr);
    FileDiffed diffed;
    if (row.unreadable) {
        diffed.diff.problem = row.problem;
        diffed.diff.problemErrno = row.problemErrno;
    } else if (!WorkingFileDiffers(row)) {
        diffed.diff.kind = WorkingDiff::Kind::Same;
    } else {
        diffed.diff = DiffWorkingFile(dir, row, static_cast<size_t>(request.context));
    }
    return diffed;
}

// A path checked as kestrow-cli checks the paths of its own machine; the
// folder it leads to (a file's own, for a file) becomes one listed on the
// connection, as a listing of it makes it. Why the reach refuses it, or
// "".
std::string Answer(const CheckPath& request, AgentReach& reach, PathChecked& checked)
{
    ListedPath path;
    checked.error = CheckListedPath(request.path, false, path);
    if (checked.error != 0)
        return std::string();
    checked.folder = path.folder;
    const std::string refused = reach.RefuseListing(path.dir);
    if (!refused.empty() || path.folder)
        return refused;
    FileTarget file;
    file.directory = path.dir.substr(0, path.dir.size() - 1);
    file.name = path.name;
    if (const std::string outside = reach.RefuseFile(file); !outside.empty())
        return outside;
    checked.row.name = path.name;
    RowReader().Read(path.dir, checked.row, nullptr);
    return std::string();
}

// The files a request about files names, for the agent's reach: those a
// command moves to, too.
std::vector<FileTarget> FilesOf(const Work& request)
{
    std::vector<FileTarget> files = request.order.files;
    files.insert(files.end(), request.order.destinations.begin(), request.order.destinations.end());
    return files;
}
std::vector<FileTarget> FilesOf(const Look& request)
{
    return request.files;
}
std::vector<FileTarget> FilesOf(const Read& request)
{
    return {request.comparison.file};
}
std::vector<FileTarget> FilesOf(const History& request)
{
    return {request.file};
}
std::vector<FileTarget> FilesOf(const Merge& request)
{
    return {request.file};
}
std::vector<FileTarget> FilesOf(const Archive& request)
{
    return {request.file};
}
std::vector<FileTarget> FilesOf(const Export& request)
{
    return request.files;
}
std::vector<FileTarget> FilesOf(const DiffFile& request)
{
    return {request.file};
}

template <typename T, typename = void> struct IsAskedOnce : std::false_type
{
};
template <typename T> struct IsAskedOnce<T, std::void_t<typename T::Answer>> : std::true_type
{
};

// A bounded set of threads that answer requests in their order.
class Answerers
{
public:
    explicit Answerers(size_t count)
    {
        for (size_t i = 0; i < count; ++i)
            m_threads.emplace_back([this] { Answer(); });
    }

    // The jobs that wait are dropped; those begun end as their stops say.
    ~Answerers()
    {
        {
            const std::lock_guard<std::mutex> lock(m_mutex);
            m_ending = true;
            m_jobs.clear();
        }
        m_waiting.notify_all();
        for (std::thread& thread : m_threads)
            thread.join();
    }

    void Add(std::function<void()> job)
    {
        {
            const std::lock_guard<std::mutex> lock(m_mutex);
            m_jobs.push_back(std::move(job));
        }
        m_waiting.notify_one();
    }

private:
    void Answer()
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        for (;;) {
            m_waiting.wait(lock, [this] { return m_ending || !m_jobs.empty(); });
            if (m_ending)
                return;
            std::function<void()> job = std::move(m_jobs.front());
            m_jobs.pop_front();
            lock.unlock();
            job();
            lock.lock();
        }
    }

    std::mutex m_mutex;
    std::condition_variable m_waiting;
    std::deque<std::function<void()>> m_jobs;
    bool m_ending = false;
    std::vector<std::thread> m_threads;
};

class Agent
{
public:
    Agent(int in, int out, int ended, FILE* err, AgentReach& reach)
        : m_in(in), m_out(out), m_ended(ended), m_err(err), m_reach(reach)
    {}

    // Every request still running is stopped, and its thread waited for.
    ~Agent()
    {
        {
            const std::lock_guard<std::mutex> lock(m_mutex);
            for (auto& [id, stop] : m_running)
                stop->Set();
        }
        EndWatch();
    }

    // Until the input ends, carries what is not this protocol, or a
    // signal comes (its number, then, in signal).
    int Run(int& signal)
    {
        Send({0, Hello{ProtocolVersion, KESTROW_VERSION}});
        FrameReader reader;
        char chunk[65536];
        bool greeted = false;
        for (;;) {
            pollfd ready[2] = {{m_in, POLLIN, 0}, {m_ended, POLLIN, 0}};
            if (poll(ready, 2, -1) < 0) {
                if (errno == EINTR)
                    continue;
                return 0;
            }
            if (ready[1].revents) {
                unsigned char number = 0;
                signal = read(m_ended, &number, 1) == 1 ? number : SIGTERM;
                return 128 + signal;
            }
            const ssize_t got = read(m_in, chunk, sizeof chunk);
            if (got < 0 && errno == EINTR)
                continue;
            if (got <= 0)
                return 0;
            reader.Add(chunk, static_cast<size_t>(got));
            std::string payload;
            FrameReader::Step step;
            while ((step = reader.Next(payload)) == FrameReader::Step::Message) {
                Message message;
                if (!Decode(payload, message))
                    return Refuse(Unreadable());
                const Hello* hello = std::get_if<Hello>(&message.body);
                if (!greeted && !hello)
                    return Refuse(Unreadable());
                if (!greeted && hello->protocol != ProtocolVersion)
                    return Refuse(Filled(_("this kestrow-cli (%s) speaks version %s of the "
                                           "protocol, the other side version %s: install "
                                           "the same version of Kestrow on both"),
                                         {KESTROW_VERSION, std::to_string(ProtocolVersion),
                                          std::to_string(hello->protocol)}));
                if (greeted)
                    Take(message);
                greeted = true;
            }
            if (step == FrameReader::Step::TooLong)
                return Refuse(Unreadable());
        }
    }

private:
    // The input is not this protocol: the other side hears why, once.
    int Refuse(const std::string& why)
    {
        Send({0, Failure{why}});
        SayError(m_err, why);
        return 2;
    }

    void Take(Message& message)
    {
        const uint64_t request = message.request;
        std::visit([this, request](auto& body) { Take(request, body); }, message.body);
    }

    void Take(uint64_t request, const Cancel&)
    {
        const std::lock_guard<std::mutex> lock(m_mutex);
        const auto found = m_running.find(request);
        if (found != m_running.end())
            found->second->Set();
        if (request == m_watchRequest && m_watched)
            m_watched->Stop();
    }

    // Said of the listing watched; one that ended is no longer heard of.
    void Take(uint64_t request, const ReadAgain& asked)
    {
        std::shared_ptr<LiveListing> watched;
        {
            const std::lock_guard<std::mutex> lock(m_mutex);
            if (request == m_watchRequest)
                watched = m_watched;
        }
        if (!watched)
            return;
        if (asked.everything)
            watched->CheckAll();
        else
            watched->ReadAgain(asked.files);
    }

    void Take(uint64_t request, const List& list)
    {
        const std::string refused = m_reach.RefuseListing(list.dir);
        if (!refused.empty())
            return Fail(request, refused);
        if (list.watch)
            return Watch(request, list);
        Start(request, [this, request, list](const Stop& stop) {
            ServeListing(list, stop, Sender(request));
        });
    }

    void Take(uint64_t request, const Log& log)
    {
        const std::string refused = m_reach.RefuseFolder(log.dir);
        if (!refused.empty())
            return Fail(request, refused);
        Start(request, [this, request, log](const Stop& stop) {
            LocalWork work(AgentTools(true));
            ServeLog(log, work, stop, Sender(request));
        });
    }

    void Take(uint64_t request, const CheckPath& check)
    {
        const std::string refused = m_reach.RefusePath(check.path);
        if (!refused.empty())
            return Fail(request, refused);
        Start(request, [this, request, check](const Stop&) {
            PathChecked checked;
            const std::string outside = Answer(check, m_reach, checked);
            if (!outside.empty())
                return Fail(request, outside);
            Send({request, std::move(checked)});
        });
    }

    // A working file is written only below a folder listed on the
    // connection, and within the folders to keep within.
    void Take(uint64_t request, const Write& write)
    {
        std::string listed;
        std::string below;
        std::string refused = m_reach.RefuseFile(write.file);
        if (refused.empty())
            refused = m_reach.RefuseWriting(write.file.directory, listed, below);
        if (!refused.empty())
            return Fail(request, refused);
        Start(request, [this, request, write, listed, below](const Stop&) {
            Send({request, Answer(write, listed, below)});
        });
    }

    // A request about files, answered once.
    template <typename Request>
    auto Take(uint64_t request, const Request& asked)
        -> std::enable_if_t<IsAskedOnce<Request>::value>
    {
        for (const FileTarget& file : FilesOf(asked)) {
            const std::string refused = m_reach.RefuseFile(file);
            if (!refused.empty())
                return Fail(request, refused);
        }
        Start(request, [this, request, asked](const Stop&) {
            LocalWork work(AgentTools(UsesRcsSubdir(asked)));
            Message answer{request, Answer(work, asked)};
            const std::string about = FilesOf(asked).empty()
                                          ? std::string()
                                          : std::string(FilesOf(asked)[0].PathText().utf8_str());
            SendAnswer(answer, about);
        });
    }

    // What the window alone sends is not a request.
    template <typename Other>
    auto Take(uint64_t request, const Other&) -> std::enable_if_t<!IsAskedOnce<Other>::value>
    {
        Fail(request, Unreadable());
    }

    static bool UsesRcsSubdir(const Work& work) { return work.useRcsSubdir; }
    template <typename Request> static bool UsesRcsSubdir(const Request&) { return true; }

    void Fail(uint64_t request, const std::string& why) { Send({request, Failure{why}}); }

    SendMessage Sender(uint64_t request)
    {
        return [this, request](MessageBody body) { Send({request, std::move(body)}); };
    }

    // Runs job on one of the answering threads, with a stop of its own
    // that a Cancel of the request sets.
    void Start(uint64_t request, std::function<void(const Stop&)> job)
    {
        auto stop = std::make_shared<Stop>();
        {
            const std::lock_guard<std::mutex> lock(m_mutex);
            // A request of the same number as one before it replaces it.
            const auto earlier = m_running.find(request);
            if (earlier != m_running.end())
                earlier->second->Set();
            m_running[request] = stop;
        }
        // A listing stopped before its turn still runs, to send its end.
        m_answerers.Add([this, request, stop, job = std::move(job)] {
            job(*stop);
            Forget(request, stop);
        });
    }

    void Forget(uint64_t request, const std::shared_ptr<Stop>& stop)
    {
        const std::lock_guard<std::mutex> lock(m_mutex);
        const auto found = m_running.find(request);
        if (found != m_running.end() && found->second == stop)
            m_running.erase(found);
    }

    // A watched listing is listed and then watched on the watch's own
    // thread; the listing watched before it is stopped first, so that a
    // connection holds one watch, whatever it asks.
    void Watch(uint64_t request, const List& list)
    {
        EndWatch();
        auto stop = std::make_shared<Stop>();
        const std::shared_ptr<LiveListing> watched = WatchedListing(list, Sender(request));
        {
            const std::lock_guard<std::mutex> lock(m_mutex);
            m_running[request] = stop;
            m_watchRequest = request;
            m_watched = watched;
        }
        m_watch = std::thread([this, request, list, stop, watched] {
            ServeWatchedListing(list, *watched, *stop, Sender(request));
            Forget(request, stop);
        });
        m_watchStop = stop;
    }

    void EndWatch()
    {
        std::shared_ptr<LiveListing> watched;
        {
            const std::lock_guard<std::mutex> lock(m_mutex);
            std::swap(watched, m_watched);
            m_watchRequest = 0;
        }
        if (m_watchStop)
            m_watchStop->Set();
        if (watched)
            watched->Stop();
        if (m_watch.joinable())
            m_watch.join();
        m_watchStop.reset();
    }

    // An answer larger than a message may carry fails its request instead.
    void SendAnswer(const Message& answer, const std::string& about)
    {
        const std::string frame = Framed(Encode(answer));
        if (frame.size() - FrameHeaderBytes > MaxFrameBytes)
            return Fail(answer.request, TooLargeToBringOver(about, frame.size()));
        SendFrame(frame);
    }

    void Send(const Message& message) { SendFrame(Framed(Encode(message))); }

    // One message at a time, whole; a side that has gone stops hearing.
    void SendFrame(const std::string& frame)
    {
        const std::lock_guard<std::mutex> lock(m_sendMutex);
        for (size_t sent = 0; sent < frame.size() && !m_gone;) {
            const ssize_t wrote = write(m_out, frame.data() + sent, frame.size() - sent);
            if (wrote > 0)
                sent += static_cast<size_t>(wrote);
            else if (wrote < 0 && errno != EINTR)
                m_gone = true;
        }
    }

    const int m_in;
    const int m_out;
    const int m_ended; // readable once a signal asks the agent to end
    FILE* const m_err;
    AgentReach& m_reach;
    std::mutex m_sendMutex;
    bool m_gone = false;
    std::mutex m_mutex; // guards m_running and the listing watched
    std::map<uint64_t, std::shared_ptr<Stop>> m_running;
    uint64_t m_watchRequest = 0;
    std::shared_ptr<LiveListing> m_watched;
    std::thread m_watch;
    std::shared_ptr<Stop> m_watchStop;
    // Last, so that it goes first: its threads end before what they use.
    Answerers m_answerers{AnsweringThreads};
};

// The write end of the pipe a signal is told through.
int g_signalled = -1;

void TellSignal(int number)
{
    const unsigned char byte = static_cast<unsigned char>(number);
    if (write(g_signalled, &byte, 1) < 0)
        return; // the pipe is full: a signal is already told
}

// Signals that end the agent are told through a pipe, so that it ends as
// its input ending would: requests stopped, temporary files removed.
// Handlers, not a blocked mask, so that the tools it starts get the
// signals as usual.
bool TellSignalsThrough(int pipe)
{
    g_signalled = pipe;
    struct sigaction action = {};
    action.sa_handler = TellSignal;
    sigemptyset(&action.sa_mask);
    sigset_t handled;
    sigemptyset(&handled);
    for (int number : {SIGTERM, SIGINT, SIGHUP}) {
        if (sigaction(number, &action, nullptr) != 0)
            return false;
        sigaddset(&handled, number);
    }
    // A mask that the process that started it had is not the agent's.
    return pthread_sigmask(SIG_UNBLOCK, &handled, nullptr) == 0;
}

} // namespace

std::string ParseServeRequest(int argc, char** argv, ServeRequest& request)
{
    opterr = 0;
    optind = 0;
    int option;
    while ((option = getopt_long(argc, argv, "h", ServeOptions, nullptr)) != -1) {
        if (option == 'h')
            request.help = true;
        else if (option == OptionWithin && optarg[0] == '/')
            request.within.push_back(optarg);
        else if (option == OptionWithin)
            return Filled(_("--within takes an absolute folder, not %s"), {optarg});
        else
            return OptionRefusal(argv, OptionWithin, optopt == OptionWithin);
    }
    if (optind < argc)
        return Filled(_("serve takes no paths; they come through the connection"), {});
    return std::string();
}

wxString ServeUsage()
{
    return _("Usage: kestrow-cli serve [--within DIR]...\n"
             "Answers a Kestrow window's requests on standard input and output, as the\n"
             "agent that Kestrow starts over ssh or sudo. Not meant to be run by hand.\n"
             "\n"
             "  --within DIR  serve only the folder DIR and what is below it, links\n"
             "                resolved; may be given more than once\n"
             "  -h, --help    show this help and exit\n");
}

int RunServe(const ServeRequest& request, FILE* out, FILE* err)
{
    // A window that went away is heard as a failed write, not a signal.
    std::signal(SIGPIPE, SIG_IGN);
    std::fflush(out);
    AgentReach reach(request.within);
    if (!reach.Problem().empty()) {
        SayError(err, reach.Problem());
        return 2;
    }
    int signalled[2];
    if (pipe2(signalled, O_CLOEXEC | O_NONBLOCK) != 0 || !TellSignalsThrough(signalled[1])) {
        SayError(err, Filled(_("the agent cannot be started: the system has no room for it"), {}));
        return 2;
    }
    int signal = 0;
    int status = 0;
    {
        Agent agent(STDIN_FILENO, fileno(out), signalled[0], err, reach);
        status = agent.Run(signal);
    }
    RemoveTemporaryDirectory();
    // Ended by a signal, as the signal would have ended it.
    if (signal != 0) {
        std::signal(signal, SIG_DFL);
        raise(signal);
    }
    return status;
}
