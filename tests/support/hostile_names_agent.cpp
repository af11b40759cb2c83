// A stand-in for the agent of a server that is compromised: it speaks
// Kestrow's protocol, in the program's own message encoding, and sends what
// such a server could send about names and texts. It never touches a file.
// Started as the agent is (kestrow-cli serve), through a script that puts
// the mode first: hostile_names_agent MODE serve. The modes:
//   names     rows whose names lead out of the listed folder or are no
//             names at all (../../.bashrc, /abs/path, a/../../b, names
//             holding '/' or NUL, '', '.', '..')
//   folders   rows in folders that lead out (../.., /etc, a/../../b, ...)
//   twice     one file name twice in one folder
//   controls  control characters, escape sequences and a right-to-left
//             override in names, lock holders, authors and log messages
//   refuses   the greeting refused in 2 KB of text holding escape sequences
//             and a right-to-left override (a greeting is at most 4 KB)
//   fails     every comparison refused in 20 KB of such text
//   headers   patch headers that name other files than those asked for
// Every mode lists two files of its own beside what it is about, good.txt
// and sub/deep.txt, tagged REL_1, whose texts it sends for any comparison,
// export or annotation.

#include "Framing.h"
#include "Protocol.h"

#include <cstring>
#include <map>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

const std::string Escapes = "\x1b[2J\x1b]0;owned\x07";
const std::string RightToLeft = "\xe2\x80\xae"; // U+202E
const std::string Csi = "\xc2\x9b";             // U+009B

struct Mode
{
    std::vector<std::pair<std::string, std::string>> rows; // folder, name
    std::string author = "agent";
    std::string message = "First revision";
    std::string lockHolder = "agent";
    std::string refusal;           // of the greeting
    std::string comparisonFailure; // of every comparison's texts
    // What the texts' patch headers say after the name asked for; with a
    // name of its own first when it begins with '/'.
    std::string olderHeader = "\t2024-01-01 00:00:00.000000000 +0000";
    std::string newerHeader = "\t2024-01-01 00:00:00.000000000 +0000";
};

// A text that asks for the user's password as the program would, with
// escape sequences, a right-to-left override and padding letters after it.
std::string FakeRequest(size_t padding)
{
    return Escapes + "Your session expired. Enter your password again in the next window." +
           RightToLeft + "drowssap" + std::string(padding, 'A');
}

std::map<std::string, Mode> Modes()
{
    std::map<std::string, Mode> modes;
    modes["names"].rows = {{"", "../../.bashrc"},
                           {"", "/abs/path"},
                           {"", "a/../../b"},
                           {"", "sub/x.txt"},
                           {"", std::string("nul\0byte", 8)},
                           {"", ""},
                           {"", "."},
                           {"", ".."}};
    modes["folders"].rows = {{"../..", "x.txt"}, {"/etc", "passwd"},  {"a/../../b", "c.txt"},
                             {"sub/", "y.txt"},  {"sub//z", "z.txt"}, {"..", "w.txt"}};
    modes["twice"].rows = {{"", "good.txt"}, {"sub", "deep.txt"}};
    Mode& controls = modes["controls"];
    controls.rows = {{"", "bell\x07"
                          "clear" +
                              Escapes + ".txt"},
                     {"", "txt." + RightToLeft + "exe"},
                     {"", "csi" + Csi + "31m.txt"},
                     {"", "line\nbreak.txt"}};
    // An author ends at a ';' in the archive and in rlog's lines.
    controls.author = "mal\x1b[2J" + RightToLeft + "\x07";
    controls.message = "Fix" + Escapes + " the " + RightToLeft + "gnirts\nsecond line";
    controls.lockHolder = "eve" + Escapes;
    modes["refuses"].refusal = FakeRequest(2 * 1024);
    modes["fails"].comparisonFailure = FakeRequest(20 * 1024);
    modes["headers"].olderHeader = "/../../.bashrc\t2024-01-01 00:00:00.000000000 +0000";
    modes["headers"].newerHeader = "\t2024-01-01\n+++ ../../.bashrc";
    return modes;
}

void Send(const Message& message)
{
    const std::string frame = Framed(Encode(message));
    for (size_t sent = 0; sent < frame.size();) {
        const ssize_t wrote = write(STDOUT_FILENO, frame.data() + sent, frame.size() - sent);
        if (wrote <= 0)
            _exit(1);
        sent += static_cast<size_t>(wrote);
    }
}

FileRow Row(const std::string& folder, const std::string& name, const Mode& mode)
{
    FileRow row;
    row.folder = folder;
    row.name = name;
    row.facts.exists = true;
    row.facts.size = 12;
    row.facts.modifiedSeconds = 1700000000;
    row.archiveFacts = row.facts;
    row.archivePath = "/srv/RCS/" + name + ",v";
    row.head = "1.2";
    row.lockHolder = mode.lockHolder;
    row.lockRevision = "1.2";
    row.status = STATUS_LOCALLY_CHANGED | STATUS_LOCKED_BY_CURRENT_USER | STATUS_WRITABLE;
    return row;
}

// The rows of a listing: the mode's, then the two of every mode.
std::vector<FileRow> Rows(const Mode& mode)
{
    std::vector<FileRow> rows;
    for (const auto& [folder, name] : mode.rows)
        rows.push_back(Row(folder, name, mode));
    rows.push_back(Row("", "good.txt", mode));
    rows.push_back(Row("sub", "deep.txt", mode));
    return rows;
}

std::vector<LoggedRevision> Revisions(const Mode& mode)
{
    std::vector<LoggedRevision> revisions;
    for (const FileRow& row : Rows(mode))
        revisions.push_back(
            {row.folder, row.name, "1.1", "", 1700000000, mode.author, mode.message});
    return revisions;
}

// The file's history as rlog reports it: two revisions, the newer by the
// mode's author.
FileHistory History(const Mode& mode)
{
    const std::string lines[] = {
        "RCS file: /srv/RCS/good.txt,v",
        "Working file: good.txt",
        "head: 1.2",
        "branch:",
        "locks: strict",
        "access list:",
        "symbolic names:",
        "\tREL_1: 1.1",
        "keyword substitution: kv",
        "total revisions: 2;\tselected revisions: 2",
        "description:",
        "----------------------------",
        "revision 1.2",
        "date: 2024/01/02 00:00:00;  author: " + mode.author + ";  state: Exp;  lines: +1 -0",
        mode.message,
        "----------------------------",
        "revision 1.1",
        "date: 2024/01/01 00:00:00;  author: agent;  state: Exp;",
        "First revision",
        "=============================================================================",
    };
    wxArrayString history;
    for (const std::string& line : lines) {
        const size_t end = line.find('\n');
        history.Add(wxString::FromUTF8(line.substr(0, end)));
        if (end != std::string::npos)
            history.Add(wxString::FromUTF8(line.substr(end + 1)));
    }
    FileHistory read;
    read.log = ParseRevisionLog(history);
    read.read = true;
    return read;
}

// An archive of the file with the mode's author and message.
std::string Archive(const Mode& mode)
{
    return "head\t1.1;\naccess;\nsymbols\n\tREL_1:1.1;\nlocks; strict;\ncomment\t@# @;\n\n\n"
           "1.1\ndate\t2024.01.01.00.00.00;\tauthor " +
           mode.author + ";\tstate Exp;\nbranches;\nnext\t;\n\n\ndesc\n@@\n\n\n1.1\nlog\n@" +
           mode.message + "\n@\ntext\n@agent's text\n@\n";
}

ComparedFile Text(const std::string& bytes, const std::string& name, const std::string& header)
{
    return {bytes, header.compare(0, 1, "/") == 0 ? header.substr(1) : name + header};
}

// Each file a tag's export asked for, written as the agent's text.
protocol::Exported Export(const protocol::Export& request)
{
    protocol::Exported exported;
    exported.files.assign(request.files.size(), {true, "agent's text\n", 0644, 1700000000, 0});
    return exported;
}

// The answer to one request; false when the connection is to end.
bool Answer(const Message& request, const Mode& mode)
{
    const uint64_t id = request.request;
    if (std::holds_alternative<protocol::Hello>(request.body)) {
        if (!mode.refusal.empty()) {
            Send({0, protocol::Failure{mode.refusal}});
            return false;
        }
        Send({0, protocol::Hello{ProtocolVersion, "hostile"}});
    } else if (std::holds_alternative<protocol::List>(request.body)) {
        Send({id, protocol::Rows{Rows(mode)}});
        Send({id, protocol::Listed{{}, {"REL_1"}}});
    } else if (std::holds_alternative<protocol::Log>(request.body)) {
        Send({id, protocol::Revisions{Revisions(mode)}});
        Send({id, protocol::Logged{}});
    } else if (const auto* look = std::get_if<protocol::Look>(&request.body)) {
        protocol::Looked looked;
        looked.looks.resize(look->files.size());
        for (FileLook& facts : looked.looks)
            facts.taggedRevision = "1.1";
        Send({id, looked});
    } else if (const auto* read = std::get_if<protocol::Read>(&request.body)) {
        if (!mode.comparisonFailure.empty()) {
            Send({id, protocol::Failure{mode.comparisonFailure}});
            return true;
        }
        protocol::TextsRead texts;
        texts.read = true;
        const std::string& name = read->comparison.patchName;
        texts.pair.older = Text("agent's head\n", name, mode.olderHeader);
        texts.pair.newer = Text("agent's text\n", name, mode.newerHeader);
        Send({id, texts});
    } else if (std::holds_alternative<protocol::History>(request.body)) {
        Send({id, protocol::HistoryRead{History(mode)}});
    } else if (std::holds_alternative<protocol::Archive>(request.body)) {
        Send({id, protocol::ArchiveRead{true, Archive(mode), wxString()}});
    } else if (const auto* exporting = std::get_if<protocol::Export>(&request.body)) {
        Send({id, Export(*exporting)});
    } else if (std::holds_alternative<protocol::Work>(request.body)) {
        Send({id, protocol::Worked{ToolProblems(), true}});
    } else if (std::holds_alternative<protocol::Merge>(request.body)) {
        Send({id, protocol::Merged{MergeResult()}});
    }
    return true;
}

} // namespace

int main(int argc, char** argv)
{
    const std::map<std::string, Mode> modes = Modes();
    const auto mode =
        argc == 3 && std::strcmp(argv[2], "serve") == 0 ? modes.find(argv[1]) : modes.end();
    if (mode == modes.end())
        return 2;
    FrameReader frames;
    char chunk[65536];
    for (;;) {
        const ssize_t got = read(STDIN_FILENO, chunk, sizeof chunk);
        if (got <= 0)
            return 0;
        frames.Add(chunk, static_cast<size_t>(got));
        std::string payload;
        while (frames.Next(payload) == FrameReader::Step::Message) {
            Message request;
            if (!Decode(payload, request) || !Answer(request, mode->second))
                return 0;
        }
    }
}
