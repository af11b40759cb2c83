// The agent: answers requests that come framed on its standard input, each
// on a thread of its own so that a later one (a Cancel) is heard at once,
// and writes the answers, framed, to its standard output.

#include "ServeCommand.h"

#include "CliText.h"
#include "Framing.h"
#include "Messages.h"
#include "ServedListing.h"
#include "RcsNames.h"
#include "TextBytes.h"
#include "ToolRunner.h"

#include <wx/intl.h>

#include <atomic>
#include <csignal>
#include <fstream>
#include <functional>
#include <sstream>
#include <map>
#include <memory>
#include <mutex>
#include <thread>

#include <cerrno>
#include <getopt.h>
#include <unistd.h>

#ifndef KESTROW_VERSION
#define KESTROW_VERSION "0"
#endif

namespace {

const struct option ServeOptions[] = {
    {"help", no_argument, nullptr, 'h'},
    {nullptr, 0, nullptr, 0},
};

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

// The bytes of the file's archive, as the tools would find it; false,
// with why in bytes, when there is none or it cannot be read.
bool ReadArchiveBytes(const FileTarget& file, std::string& bytes)
{
    const wxString archive = ArchivePath(file.name, file.directory);
    if (archive.empty()) {
        bytes = Filled(_("the file %s has no archive"), {std::string(ToBytes(file.Path()))});
        return false;
    }
    std::ifstream in(std::string(ToBytes(archive)), std::ios::binary);
    std::ostringstream content;
    content << in.rdbuf();
    if (!in) {
        bytes = Filled(_("the archive %s cannot be read"), {std::string(ToBytes(archive))});
        return false;
    }
    bytes = content.str();
    return true;
}

class Agent
{
public:
    Agent(int in, int out, FILE* err) : m_in(in), m_out(out), m_err(err) {}

    ~Agent()
    {
        for (auto& [id, work] : m_work) {
            work.stop->store(true);
            work.thread.join();
        }
    }

    int Run()
    {
        Message hello;
        hello.kind = MessageKind::Hello;
        hello.protocol = ProtocolVersion;
        hello.program = KESTROW_VERSION;
        Send(hello);
        FrameReader reader;
        char chunk[65536];
        bool greeted = false;
        for (;;) {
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
                if (!greeted) {
                    if (message.kind != MessageKind::Hello)
                        return Refuse(Unreadable());
                    if (message.protocol != ProtocolVersion)
                        return Refuse(Filled(_("this kestrow-cli (%s) speaks version %s of the "
                                               "protocol, the other side version %s: install "
                                               "the same version of Kestrow on both"),
                                             {KESTROW_VERSION, std::to_string(ProtocolVersion),
                                              std::to_string(message.protocol)}));
                    greeted = true;
                    continue;
                }
                Take(message);
            }
            if (step == FrameReader::Step::TooLong)
                return Refuse(Unreadable());
        }
    }

private:
    struct Work
    {
        std::thread thread;
        std::shared_ptr<std::atomic<bool>> stop;
        std::shared_ptr<std::atomic<bool>> done;
    };

    // The input is not this protocol: the other side hears why, once.
    int Refuse(const std::string& why)
    {
        Message failure;
        failure.kind = MessageKind::Failure;
        failure.text = why;
        Send(failure);
        SayError(m_err, why);
        return 2;
    }

    void Take(const Message& message)
    {
        if (message.kind == MessageKind::List)
            StartListing(message);
        else if (message.kind == MessageKind::Log)
            StartLog(message);
        else if (message.kind == MessageKind::Work || message.kind == MessageKind::Look ||
                 message.kind == MessageKind::Read || message.kind == MessageKind::History ||
                 message.kind == MessageKind::Merge || message.kind == MessageKind::Archive)
            StartWork(message);
        else if (message.kind == MessageKind::Cancel) {
            const auto found = m_work.find(message.request);
            if (found != m_work.end())
                found->second.stop->store(true);
        }
    }

    void Fail(uint64_t request, const std::string& why)
    {
        Message failure;
        failure.kind = MessageKind::Failure;
        failure.request = request;
        failure.text = why;
        Send(failure);
    }

    void StartListing(const Message& request)
    {
        if (request.dir.empty() || request.dir.front() != '/' || request.dir.back() != '/')
            return Fail(request.request, Filled(_("%s is not an absolute folder"), {request.dir}));
        Start(request.request, [this, request](const std::atomic<bool>& stop) {
            ServeListing(request, stop, [this](const Message& message) { Send(message); });
        });
    }

    void StartLog(const Message& request)
    {
        if (request.dir.empty() || request.dir.front() != '/' || request.dir.back() != '/')
            return Fail(request.request, Filled(_("%s is not an absolute folder"), {request.dir}));
        Start(request.request, [this, request](const std::atomic<bool>& stop) {
            ServeLog(request, stop, [this](const Message& message) { Send(message); });
        });
    }

    // Every path a tool is handed starts with a slash, so that no name can
    // be taken for an option.
    void StartWork(const Message& request)
    {
        std::vector<FileTarget> files = request.order.files;
        if (request.kind != MessageKind::Work && request.kind != MessageKind::Look)
            files = {request.comparison.file};
        for (const FileTarget& file : files)
            if (!file.directory.StartsWith("/") || file.name.empty() || file.name.Contains("/"))
                return Fail(request.request, Filled(_("%s is not a file in an absolute folder"),
                                                    {std::string(ToBytes(file.Path()))}));
        Start(request.request, [this, request](const std::atomic<bool>&) {
            Message done = Answer(request);
            done.kind = MessageKind::Done;
            done.request = request.request;
            Send(done);
        });
    }

    // What the tools here say to a request about files.
    static Message Answer(const Message& request)
    {
        Message done;
        const ToolSettings tools = AgentTools(request.useRcsSubdir);
        const ComparisonRequest& about = request.comparison;
        switch (request.kind) {
        case MessageKind::Work:
            done.read = RunHereTaking(tools, request.order, done.problems);
            break;
        case MessageKind::Look:
            done.looks =
                LookHere(tools, request.order.files, request.lookFor, done.problems, request.tag);
            break;
        case MessageKind::Read:
            done.read = ReadComparedPair(tools, about, done.pair, done.problems);
            break;
        case MessageKind::History: {
            const wxString path = about.file.Path();
            const ToolRun rlog = RunRcs(tools, "rlog", wxArrayString(1, &path), done.problems,
                                        [&done](const wxString& line) { done.lines.Add(line); });
            done.read = rlog.status != -1;
            break;
        }
        case MessageKind::Merge: {
            const MergeResult merged =
                MergeIntoWorkingFile(tools, about.file, about.older, about.newer);
            done.problems = merged.problems;
            done.read = merged.merged;
            done.conflicts = merged.conflicts;
            break;
        }
        case MessageKind::Archive:
            done.read = ReadArchiveBytes(about.file, done.archive);
            break;
        default:
            break;
        }
        return done;
    }

    // Each request on a thread of its own.
    void Start(uint64_t id, std::function<void(const std::atomic<bool>&)> job)
    {
        Forget(id);
        ReapFinished();
        auto stop = std::make_shared<std::atomic<bool>>(false);
        auto done = std::make_shared<std::atomic<bool>>(false);
        std::thread thread([job = std::move(job), stop, done] {
            job(*stop);
            done->store(true);
        });
        m_work[id] = {std::move(thread), stop, done};
    }

    // A finished request's thread is joined, so that a long connection
    // does not keep the threads of every request it ever made.
    void ReapFinished()
    {
        for (auto work = m_work.begin(); work != m_work.end();) {
            if (!work->second.done->load()) {
                ++work;
                continue;
            }
            work->second.thread.join();
            work = m_work.erase(work);
        }
    }

    // A request of the same number as one before it replaces that one.
    void Forget(uint64_t id)
    {
        const auto found = m_work.find(id);
        if (found == m_work.end())
            return;
        found->second.stop->store(true);
        found->second.thread.join();
        m_work.erase(found);
    }

    // One message at a time, whole; a side that has gone stops hearing.
    void Send(const Message& message)
    {
        const std::string frame = Framed(Encode(message));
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
    FILE* const m_err;
    std::mutex m_sendMutex;
    bool m_gone = false;
    std::map<uint64_t, Work> m_work;
};

} // namespace

std::string ParseServeRequest(int argc, char** argv, ServeRequest& request)
{
    opterr = 0;
    optind = 0;
    int option;
    while ((option = getopt_long(argc, argv, "h", ServeOptions, nullptr)) != -1) {
        if (option == 'h')
            request.help = true;
        else
            return OptionRefusal(argv, 256, false);
    }
    if (optind < argc)
        return Filled(_("serve takes no paths; they come through the connection"), {});
    return std::string();
}

wxString ServeUsage()
{
    return _("Usage: kestrow-cli serve\n"
             "Answers a Kestrow window's requests on standard input and output, as the\n"
             "agent that Kestrow starts over ssh or sudo. Not meant to be run by hand.\n"
             "\n"
             "  -h, --help  show this help and exit\n");
}

int RunServe(const ServeRequest&, FILE* out, FILE* err)
{
    // A window that went away is heard as a failed write, not a signal.
    std::signal(SIGPIPE, SIG_IGN);
    std::fflush(out);
    return Agent(STDIN_FILENO, fileno(out), err).Run();
}
