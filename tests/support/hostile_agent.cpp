// An agent that sends what a compromised or broken server could send, for
// the tests of what the window does with it: it speaks Kestrow's protocol
// on its standard input and output with the program's own encoding, and
// then does what its mode says.
//
//     hostile_agent MODE [LOGINS]
//
// Each start appends a line to the file LOGINS, when given, so that a test
// counts the logins a window made. A mode is one entry of the table below:
// a function that is handed the agent once it has greeted.

#include "Framing.h"
#include "Protocol.h"

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <functional>
#include <string>
#include <unistd.h>

namespace {

// The agent's side of the connection.
class Agent
{
public:
    // Writes bytes as they are; false once the other side has gone.
    bool SendBytes(const std::string& bytes)
    {
        for (size_t sent = 0; sent < bytes.size();) {
            const ssize_t wrote = write(STDOUT_FILENO, bytes.data() + sent, bytes.size() - sent);
            if (wrote < 0 && errno == EINTR)
                continue;
            if (wrote <= 0)
                return false;
            sent += static_cast<size_t>(wrote);
        }
        return true;
    }

    bool Send(const Message& message) { return SendBytes(Framed(Encode(message))); }

    // The next message the window sent; false once its input ends or is
    // not the protocol.
    bool Next(Message& message)
    {
        std::string payload;
        FrameReader::Step step;
        while ((step = m_frames.Next(payload)) == FrameReader::Step::NeedMore) {
            char chunk[65536];
            const ssize_t got = read(STDIN_FILENO, chunk, sizeof chunk);
            if (got < 0 && errno == EINTR)
                continue;
            if (got <= 0)
                return false;
            m_frames.Add(chunk, static_cast<size_t>(got));
        }
        return step == FrameReader::Step::Message && Decode(payload, message);
    }

    // The next request (the window's greeting passed over).
    bool NextRequest(Message& message)
    {
        while (Next(message))
            if (!std::holds_alternative<protocol::Hello>(message.body))
                return true;
        return false;
    }

    // Reads and drops what the window sends until its input ends.
    void HoldOn()
    {
        Message ignored;
        while (Next(ignored))
            continue;
    }

private:
    FrameReader m_frames;
};

// A row of the listed folder, named name.
FileRow Row(const std::string& name)
{
    FileRow row;
    row.name = name;
    row.facts.exists = true;
    row.facts.size = 3;
    row.facts.mode = 0100644;
    return row;
}

// Answers every listing with the rows rows and its end, until the input
// ends; any other request fails.
void AnswerListings(Agent& agent, const std::vector<FileRow>& rows)
{
    Message request;
    while (agent.NextRequest(request)) {
        if (std::holds_alternative<protocol::List>(request.body)) {
            agent.Send({request.request, protocol::Rows{rows}});
            agent.Send({request.request, protocol::Listed{}});
        } else if (!std::holds_alternative<protocol::Cancel>(request.body)) {
            agent.Send({request.request, protocol::Failure{"not served here"}});
        }
    }
}

// Answers listings with one row that differs without a lock (so that it may
// be locked, compared, its history read), and every other request only
// after holding it for five seconds, as an agent on a stalled link would.
void AnswerLate(Agent& agent)
{
    FileRow row = Row("motd");
    row.head = "1.1";
    row.status = STATUS_UPDATED_ON_SERVER | STATUS_WRITABLE;
    Message request;
    while (agent.NextRequest(request)) {
        if (std::holds_alternative<protocol::List>(request.body)) {
            agent.Send({request.request, protocol::Rows{{row}}});
            agent.Send({request.request, protocol::Listed{}});
        } else if (!std::holds_alternative<protocol::Cancel>(request.body)) {
            sleep(5);
            agent.Send({request.request, protocol::Failure{"answered late"}});
        }
    }
}

// A frame's length, claiming length bytes, before what follows it.
std::string Header(uint32_t length)
{
    std::string header;
    for (int shift = 24; shift >= 0; shift -= 8)
        header += static_cast<char>((length >> shift) & 0xff);
    return header;
}

// The modes, each after the agent's greeting.
const struct
{
    const char* name;
    std::function<void(Agent&)> act;
} Modes[] = {
    // The connection dropped at once.
    {"drop", [](Agent&) {}},
    // Answers listings, one row each, as a working agent would.
    {"listing", [](Agent& agent) { AnswerListings(agent, {Row("motd")}); }},
    // Every answer but a listing's held for five seconds.
    {"late", AnswerLate},
    // A frame that claims 80 MB, more than any message may hold, and
    // then a part of it.
    {"oversized",
     [](Agent& agent) {
         Message request;
         if (agent.NextRequest(request))
             agent.SendBytes(Header(80u << 20) + std::string(1u << 20, '\x90'));
         agent.HoldOn();
     }},
    // A frame of bytes that are no MessagePack at all.
    {"undecodable",
     [](Agent& agent) {
         Message request;
         if (agent.NextRequest(request))
             agent.SendBytes(Framed(std::string(64, '\xc1')));
         agent.HoldOn();
     }},
    // A frame just under the limit of nothing but arrays: a million
    // arrays of sixty empty arrays each, which would make a reader that
    // builds what it reads take gigabytes.
    {"empty-arrays",
     [](Agent& agent) {
         Message request;
         if (!agent.NextRequest(request))
             return;
         const uint32_t outer = 1u << 20;
         std::string payload = "\xdd" + Header(outer);
         const std::string inner = "\xdc\x00\x3c" + std::string(60, '\x90');
         payload.reserve(payload.size() + outer * inner.size());
         for (uint32_t i = 0; i < outer; ++i)
             payload += inner;
         agent.SendBytes(Framed(payload));
         agent.HoldOn();
     }},
    // Rows without end for the first listing, a thousand a message, each
    // name new, until the other side goes.
    {"endless-rows",
     [](Agent& agent) {
         Message request;
         while (agent.NextRequest(request) && !std::holds_alternative<protocol::List>(request.body))
             continue;
         for (uint64_t next = 0;;) {
             protocol::Rows rows;
             for (int i = 0; i < 1000; ++i)
                 rows.rows.push_back(Row("file-" + std::to_string(next++)));
             if (!agent.Send({request.request, rows}))
                 return;
         }
     }},
};

} // namespace

int main(int argc, char** argv)
{
    std::signal(SIGPIPE, SIG_IGN);
    if (argc < 2) {
        std::fprintf(stderr, "usage: hostile_agent MODE [LOGINS]\n");
        return 2;
    }
    if (argc > 2)
        std::ofstream(argv[2], std::ios::app) << "login\n";
    for (const auto& mode : Modes) {
        if (std::strcmp(mode.name, argv[1]) != 0)
            continue;
        Agent agent;
        agent.Send({0, protocol::Hello{ProtocolVersion, "hostile"}});
        mode.act(agent);
        return 0;
    }
    std::fprintf(stderr, "hostile_agent: no mode %s\n", argv[1]);
    return 2;
}
