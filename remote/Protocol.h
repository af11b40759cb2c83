// The messages between Kestrow and its agent, `kestrow-cli serve`: one
// type per request and per answer, each listing its fields once, in the
// order and the form they travel in.

#ifndef KESTROW_REMOTE_PROTOCOL_H
#define KESTROW_REMOTE_PROTOCOL_H

#include "ChangeLog.h"
#include "FileHistory.h"
#include "FileWork.h"
#include "FolderReading.h"
#include "WorkingDiff.h"

#include <cstdint>
#include <string>
#include <variant>
#include <vector>

// Each message is one MessagePack array, carried in a frame of its own:
// its kind, the request it belongs to (0 for none), then its fields as its
// type lists them. Names, paths and file contents travel as MessagePack's
// bytes (bin), the window's texts (messages, the tools' words, revision
// numbers) as its UTF-8 text (str); neither is read back from the other.

// Raised whenever a message changes in a way the other side cannot read.
// Hello keeps its shape in every version, so that each side can say which
// version the other speaks.
const uint32_t ProtocolVersion = 7;

// The kinds of message, and how their fields travel.
namespace protocol {

// How a field travels, for the types' field lists: Bytes(s) for a byte
// string (std::string: a name, a path, a file's contents), Text(w) for a
// text of the window (a wxString, or a std::string in UTF-8), and the
// lists of each; anything else (numbers, flags, the core's types and
// lists of them) as itself.
template <typename S> struct BytesField
{
    S& value;
};
template <typename W> struct TextField
{
    W& value;
};
template <typename L> struct BytesListField
{
    L& value;
};
template <typename L> struct TextListField
{
    L& value;
};
template <typename S> BytesField<S> Bytes(S& value)
{
    return {value};
}
template <typename W> TextField<W> Text(W& value)
{
    return {value};
}
template <typename L> BytesListField<L> BytesList(L& value)
{
    return {value};
}
template <typename L> TextListField<L> TextList(L& value)
{
    return {value};
}

// Each type lists its fields in Fields(self, visit): visit is called once
// with every field, in order, each in its form; self is the message, or
// the message const when it is written.

// Each side's first message: its protocol and program versions.
struct Hello
{
    uint32_t protocol = ProtocolVersion;
    std::string program;
    template <typename Self, typename Visit> static void Fields(Self& self, Visit&& visit)
    {
        visit(self.protocol, Bytes(self.program));
    }
};

// Lists a folder (absolute, bytes, with its trailing slash), or with
// subfolders the tree below it: Rows as they are read, then Listed. With
// watch, the files are watched from before they are read, and after
// Listed their changes come (Changed, Gone) until the request is
// cancelled or another watched listing is asked for.
struct List
{
    std::string dir;
    bool subfolders = false;
    bool watch = false;
    template <typename Self, typename Visit> static void Fields(Self& self, Visit&& visit)
    {
        visit(Bytes(self.dir), self.subfolders, self.watch);
    }
};

// Rows of a listing, as they are read; ids are not given.
struct Rows
{
    std::vector<FileRow> rows;
    template <typename Self, typename Visit> static void Fields(Self& self, Visit&& visit)
    {
        visit(self.rows);
    }
};

// A listing is done: the folders that could not be read (relative to the
// listed one) and the symbolic names met in its archives.
struct Listed
{
    std::vector<std::string> unreadable;
    std::vector<std::string> tags;
    template <typename Self, typename Visit> static void Fields(Self& self, Visit&& visit)
    {
        visit(BytesList(self.unreadable), BytesList(self.tags));
    }
};

// A watched listing's rows read again, or come, after its Listed.
struct Changed
{
    std::vector<FileRow> rows;
    template <typename Self, typename Visit> static void Fields(Self& self, Visit&& visit)
    {
        visit(self.rows);
    }
};

// A watched listing's rows that went: their folder and name alone.
struct Gone
{
    std::vector<FileRow> rows;
    template <typename Self, typename Visit> static void Fields(Self& self, Visit&& visit)
    {
        visit(self.rows);
    }
};

// Has a watched listing's rows read again now, sent with the listing's
// request: the files named (paths relative to the listed folder, a
// command having just changed them), or with everything every row whose
// files changed and every folder's names. What they are comes as Changed
// and Gone.
struct ReadAgain
{
    std::vector<std::string> files;
    bool everything = false;
    template <typename Self, typename Visit> static void Fields(Self& self, Visit&& visit)
    {
        visit(BytesList(self.files), self.everything);
    }
};

// Reads every revision below a folder (or with subfolders the tree below
// it) as ReadChangeLog does there: Revisions as they are read, then
// Logged.
struct Log
{
    std::string dir;
    bool subfolders = false;
    template <typename Self, typename Visit> static void Fields(Self& self, Visit&& visit)
    {
        visit(Bytes(self.dir), self.subfolders);
    }
};

// Revisions of a Log, as they are read.
struct Revisions
{
    std::vector<LoggedRevision> revisions;
    template <typename Self, typename Visit> static void Fields(Self& self, Visit&& visit)
    {
        visit(self.revisions);
    }
};

// An archive a Log could not read: the working file's path relative to
// the folder, and the archive's path.
struct UnreadArchive
{
    std::string path;
    std::string archive;
    template <typename Self, typename Visit> static void Fields(Self& self, Visit&& visit)
    {
        visit(Bytes(self.path), Bytes(self.archive));
    }
};

// A Log is done: the folders and archives it could not read.
struct Logged
{
    std::vector<std::string> unreadable;
    std::vector<UnreadArchive> archives;
    template <typename Self, typename Visit> static void Fields(Self& self, Visit&& visit)
    {
        visit(BytesList(self.unreadable), self.archives);
    }
};

// Stops a request: nothing more is sent for it but its end (Listed,
// Logged); a watched listing that has ended hears nothing more.
struct Cancel
{
    template <typename Self, typename Visit> static void Fields(Self&, Visit&& visit) { visit(); }
};

// A request (or, as request 0, the connection) failed: one sentence.
struct Failure
{
    std::string text; // UTF-8
    template <typename Self, typename Visit> static void Fields(Self& self, Visit&& visit)
    {
        visit(Text(self.text));
    }
};

// Each request about files below names its answer, the type that comes
// back for it when it does not fail.

// What the tools said to a Work, and whether it took (an AddTag: whether
// an archive took the tag).
struct Worked
{
    ToolProblems problems;
    bool took = false;
    template <typename Self, typename Visit> static void Fields(Self& self, Visit&& visit)
    {
        visit(self.problems, self.took);
    }
};

// Carries out a command on files; the stale lock files it removes are
// those stale by the clock of the agent's machine.
struct Work
{
    using Answer = Worked;
    WorkOrder order;
    bool useRcsSubdir = true; // where new archives go
    template <typename Self, typename Visit> static void Fields(Self& self, Visit&& visit)
    {
        visit(self.order, self.useRcsSubdir);
    }
};

// The facts a Look asked for, one per file.
struct Looked
{
    ToolProblems problems;
    std::vector<FileLook> looks;
    template <typename Self, typename Visit> static void Fields(Self& self, Visit&& visit)
    {
        visit(self.problems, self.looks);
    }
};

// Tells facts of files (LookFor flags), for the questions before a
// command; with LookAtTag, of the tag.
struct Look
{
    using Answer = Looked;
    std::vector<FileTarget> files;
    uint32_t lookFor = 0;
    wxString tag;
    template <typename Self, typename Visit> static void Fields(Self& self, Visit&& visit)
    {
        visit(self.files, self.lookFor, Text(self.tag));
    }
};

// The two texts of a comparison, and whether both were had.
struct TextsRead
{
    ToolProblems problems;
    ComparedPair pair;
    bool read = false;
    template <typename Self, typename Visit> static void Fields(Self& self, Visit&& visit)
    {
        visit(self.problems, self.pair, self.read);
    }
};

// Reads the two texts of a comparison, as ReadComparedPair does.
struct Read
{
    using Answer = TextsRead;
    ComparisonRequest comparison;
    template <typename Self, typename Visit> static void Fields(Self& self, Visit&& visit)
    {
        visit(self.comparison);
    }
};

// A file's history, read there as it is read here.
struct HistoryRead
{
    FileHistory history;
    template <typename Self, typename Visit> static void Fields(Self& self, Visit&& visit)
    {
        visit(self.history);
    }
};

// Reads a file's history as LocalWork::ReadHistory does.
struct History
{
    using Answer = HistoryRead;
    FileTarget file;
    template <typename Self, typename Visit> static void Fields(Self& self, Visit&& visit)
    {
        visit(self.file);
    }
};

// What merging did to the working file there.
struct Merged
{
    MergeResult result;
    template <typename Self, typename Visit> static void Fields(Self& self, Visit&& visit)
    {
        visit(self.result);
    }
};

// Merges the changes from older to newer into the working file.
struct Merge
{
    using Answer = Merged;
    FileTarget file;
    wxString older;
    wxString newer;
    template <typename Self, typename Visit> static void Fields(Self& self, Visit&& visit)
    {
        visit(self.file, Text(self.older), Text(self.newer));
    }
};

// The bytes of a file's archive, or why there are none.
struct ArchiveRead
{
    bool found = false;
    std::string bytes;
    wxString problem;
    template <typename Self, typename Visit> static void Fields(Self& self, Visit&& visit)
    {
        visit(self.found, Bytes(self.bytes), Text(self.problem));
    }
};

// Reads the bytes of a file's archive.
struct Archive
{
    using Answer = ArchiveRead;
    FileTarget file;
    template <typename Self, typename Visit> static void Fields(Self& self, Visit&& visit)
    {
        visit(self.file);
    }
};

// One file a tag's export wrote there: its bytes, its mode and its date,
// as the tools left them.
struct ExportedFile
{
    bool written = false; // the archive binds the tag, and co wrote the file
    std::string bytes;
    uint32_t mode = 0;
    int64_t modifiedSeconds = 0;
    int64_t modifiedNanoseconds = 0;
    template <typename Self, typename Visit> static void Fields(Self& self, Visit&& visit)
    {
        visit(self.written, Bytes(self.bytes), self.mode, self.modifiedSeconds,
              self.modifiedNanoseconds);
    }
};

// What a tag's export wrote, one per file asked for.
struct Exported
{
    ToolProblems problems;
    std::vector<ExportedFile> files;
    template <typename Self, typename Visit> static void Fields(Self& self, Visit&& visit)
    {
        visit(self.problems, self.files);
    }
};

// Exports each file's revision that tag names, as ExportTagged does there,
// into the agent's own temporary folder, and sends what it wrote.
struct Export
{
    using Answer = Exported;
    std::vector<FileTarget> files;
    wxString tag;
    template <typename Self, typename Visit> static void Fields(Self& self, Visit&& visit)
    {
        visit(self.files, Text(self.tag));
    }
};

// Where a path that kestrow-cli is given leads on the agent's machine, as
// the command checks a path of its own machine: a folder to read, or a
// file (with its row, read there), or why neither. The folder read (a
// file's own, for a file) is then one listed on the connection.
struct PathChecked
{
    int error = 0; // the system's reason the path cannot be read, errno's number; 0 when it can
    bool folder = false;
    FileRow row; // of a file
    template <typename Self, typename Visit> static void Fields(Self& self, Visit&& visit)
    {
        visit(self.error, self.folder, self.row);
    }
};

// Checks a path (absolute, bytes; a folder or a file) as kestrow-cli
// checks the paths it is given.
struct CheckPath
{
    using Answer = PathChecked;
    std::string path;
    template <typename Self, typename Visit> static void Fields(Self& self, Visit&& visit)
    {
        visit(Bytes(self.path));
    }
};

// How a working file differs from the revision co checks out, compared
// there: the diff alone comes over, never the two texts.
struct FileDiffed
{
    WorkingDiff diff;
    template <typename Self, typename Visit> static void Fields(Self& self, Visit&& visit)
    {
        visit(self.diff);
    }
};

// Compares a working file with the revision co checks out as
// DiffWorkingFile does, its row read there first; context lines either
// side of a change.
struct DiffFile
{
    using Answer = FileDiffed;
    FileTarget file;
    uint64_t context = 3;
    template <typename Self, typename Visit> static void Fields(Self& self, Visit&& visit)
    {
        visit(self.file, self.context);
    }
};

// What writing a working file did there.
struct Written
{
    WorkingFileWritten result;
    template <typename Self, typename Visit> static void Fields(Self& self, Visit&& visit)
    {
        visit(self.result);
    }
};

// Writes a working file's new bytes there, as LocalWork::WriteWorkingFile
// does: only while the file is as shown says it was read.
struct Write
{
    using Answer = Written;
    FileTarget file;
    std::string bytes;
    SeenWorkingFile shown;
    template <typename Self, typename Visit> static void Fields(Self& self, Visit&& visit)
    {
        visit(self.file, Bytes(self.bytes), self.shown);
    }
};

} // namespace protocol

// Every kind of message. A kind's number on the wire is its place in this
// list, from 1: a kind is added at the end, and ProtocolVersion raised.
using MessageBody =
    std::variant<protocol::Hello, protocol::List, protocol::Rows, protocol::Listed,
                 protocol::Changed, protocol::Gone, protocol::Log, protocol::Revisions,
                 protocol::Logged, protocol::Cancel, protocol::Failure, protocol::Work,
                 protocol::Worked, protocol::Look, protocol::Looked, protocol::Read,
                 protocol::TextsRead, protocol::History, protocol::HistoryRead, protocol::Merge,
                 protocol::Merged, protocol::Archive, protocol::ArchiveRead, protocol::Export,
                 protocol::Exported, protocol::CheckPath, protocol::PathChecked, protocol::DiffFile,
                 protocol::FileDiffed, protocol::Write, protocol::Written, protocol::ReadAgain>;

// A message and the request it belongs to (0 for none).
struct Message
{
    uint64_t request = 0;
    MessageBody body;
};

// The message's bytes, to be framed.
std::string Encode(const Message& message);

// Reads a message from its bytes. False for anything that is not a
// message of this protocol: a wrong type, a field missing or one too many,
// a kind unknown, more than a message may hold (MaxMessageObjects in all,
// nested deeper than a message is). Never reads past the bytes given.
bool Decode(const std::string& bytes, Message& message);

// The most MessagePack objects one message may hold, its arrays and
// everything in them counted, so that a small frame of empty arrays
// cannot make the reader build a large tree.
const size_t MaxMessageObjects = 1u << 21;

#endif
