// The messages between Kestrow and its agent, `kestrow-cli serve`.

#ifndef KESTROW_REMOTE_MESSAGES_H
#define KESTROW_REMOTE_MESSAGES_H

#include "ChangeLog.h"
#include "FileWork.h"
#include "FolderReading.h"

#include <cstdint>
#include <string>
#include <vector>

// Each message is one MessagePack array, carried in a frame of its own:
// its kind, the request it belongs to (0 for none), then its fields. Names
// and paths travel as MessagePack's bytes, never as text, so that any name
// a file system allows arrives as it is.

// Raised whenever a message changes in a way the other side cannot read.
const uint32_t ProtocolVersion = 3;

enum class MessageKind : uint32_t
{
    Hello = 1,      // each side's first: protocol and program versions
    List = 2,       // list a folder (or, with subfolders, the tree below it)
    Rows = 3,       // rows of a listing, as they are read
    End = 4,        // a request is done; with the folders that could not be read
    Cancel = 5,     // stop a request: nothing more is sent for it but its End
    Failure = 6,    // a request (or, with request 0, the connection) failed: one sentence
    Changed = 7,    // a watched listing's rows read again, or come, after its End
    Gone = 8,       // a watched listing's rows that went (their folder and name alone)
    Work = 9,       // carry out a command on files
    Look = 10,      // tell facts of files, for the questions before a command
    Done = 11,      // a Work's, Look's or Read's answer: what the tools said, the facts, the texts
    Read = 12,      // the two texts of a comparison
    History = 13,   // a file's history: rlog's lines
    Merge = 14,     // the changes between two revisions merged into the working file
    Archive = 15,   // the bytes of a file's archive
    Log = 16,       // every revision below a folder (or, with subfolders, the tree below it)
    Revisions = 17, // revisions of a Log, as they are read
};

// One message; the fields its kind does not use stay empty.
struct Message
{
    MessageKind kind = MessageKind::Hello;
    uint64_t request = 0;
    uint32_t protocol = 0;   // Hello
    std::string program;     // Hello: the program's version
    std::string dir;         // List: absolute, bytes, with its trailing slash
    bool subfolders = false; // List
    // List: after the End, the files are watched and their changes sent
    // (Changed, Gone) until the request is cancelled.
    bool watch = false;
    std::vector<FileRow> rows;           // Rows, Changed, Gone; ids not given
    std::vector<std::string> unreadable; // End: folders, relative to the listed one
    std::vector<std::string> tags;       // End: the symbolic names met in the archives
    // End of a Log: the archives that could not be read, each a working
    // file's path relative to the folder and then the archive's path.
    std::vector<std::string> unreadableArchives;
    std::vector<LoggedRevision> revisions; // Revisions
    std::string text;                      // Failure
    WorkOrder order;                       // Work; its files also Look's
    bool useRcsSubdir = true;              // Work: where new archives go
    uint32_t lookFor = 0;                  // Look: LookFor flags
    wxString tag;                          // Look, with LookAtTag
    ToolProblems problems;                 // Done
    std::vector<FileLook> looks;           // Done, for a Look
    // Read, History, Merge (older and newer), Archive: the file, and what
    // of it.
    ComparisonRequest comparison;
    ComparedPair pair; // Done, for a Read
    // Done: for a Read both texts were had, for a History rlog ran, for a
    // Merge the working file was written, for an Archive it was found.
    bool read = false;
    wxArrayString lines; // Done, for a History
    int conflicts = 0;   // Done, for a Merge
    std::string archive; // Done, for an Archive: its bytes, or why not
};

// The message's bytes, to be framed.
std::string Encode(const Message& message);

// Reads a message from its bytes. False for anything that is not a
// message of this protocol: a wrong type, a missing field, a kind unknown,
// sizes past what a message may hold. Never reads past the bytes given.
bool Decode(const std::string& bytes, Message& message);

#endif
