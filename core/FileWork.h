// The commands on a place's files, carried out where the files are.

#ifndef KESTROW_CORE_FILEWORK_H
#define KESTROW_CORE_FILEWORK_H

#include "ChangeLog.h"
#include "Comparisons.h"
#include "FileHistory.h"
#include "FileMoves.h"
#include "FileOperations.h"
#include "KeywordWork.h"
#include "RcsTools.h"
#include "RevisionCopies.h"
#include "RevisionWork.h"
#include "TagOperations.h"
#include "WorkingDirectory.h"

#include <cstdint>
#include <atomic>
#include <functional>
#include <memory>
#include <vector>

// What a command does to a set of files.
enum class Operation : uint32_t
{
    CheckIn = 1,         // with choices, and which new files are stored as binary
    CheckOut = 2,        // locked or not
    Lock = 3,            // the heads locked, the working files as they are
    Revert = 4,          // back to the head, the user's lock given back
    BreakLocks = 5,      // someone else's locks broken
    RemoveLockFiles = 6, // the archives' stale lock files, at the time now
    EditMessage = 7,     // the revision's log message replaced by choices.text
    CheckOutForWork = 8, // the revision checked out locked, to work on it
    AddTag = 9,          // the tag choices.text bound to each file's revision of revisions
    SetKeywordMode = 10, // the archives' keyword mode set to keywordMode
    InsertIdLine = 11,   // a comment line with $Id$ put at the top of each working file
    Rename = 12,         // each file and its archive moved to its place in destinations
};

// One command on a set of files, as the window's dialogs decided it after
// their questions.
struct WorkOrder
{
    Operation operation = Operation::CheckIn;
    std::vector<FileTarget> files;
    CheckInChoices choices;   // CheckIn
    std::vector<bool> binary; // CheckIn: for each file, whether a new one is stored as binary
    bool lock = false;        // CheckOut
    int64_t now = 0;          // RemoveLockFiles
    wxString revision;        // EditMessage, CheckOutForWork
    std::vector<wxString> revisions;      // AddTag: for each file, its head
    wxString keywordMode;                 // SetKeywordMode: as rcs -k names it ("kv", "b", ...)
    std::vector<FileTarget> destinations; // Rename: for each file, its new folder and name
    // CheckIn, CheckOut, BreakLocks, CheckOutForWork: what the holders of
    // the locks broken are told.
    HolderNotice notice;
};

// What the questions before a command are asked from: facts of one file.
struct FileLook
{
    bool uncheckedChanges = false; // writable, and differs from its head
    bool hardLinked = false;       // more than one hard link, which the tools break
    bool writable = false;         // the working file may be written
    wxString lockFile;             // the archive's lock file
    int64_t lockFileSince = 0;     // when it was last changed; 0 for none
    NewRevision created;           // what a check-in off the head creates
    wxString taggedRevision;       // the revision the archive binds the tag asked for to
    wxString keywordMode;          // how the archive expands keywords ("kv", "b", ...)
    bool mailTransport = false;    // the holders of locks broken can be told by mail
};

// Which facts to look at: each costs a look at the files, a comparison or
// an rlog run.
enum LookFor : uint32_t
{
    LookAtChanges = 1,
    LookAtLinks = 2,
    LookAtLockFiles = 4,
    LookAtRevisions = 8,
    LookAtTag = 16,
    LookAtKeywordMode = 32,
    LookAtMail = 64,
};

// Carries out the commands on the files of one place, with the tools as
// settings say (their folder, the RCS subfolder for new archives, the
// binary extensions a dialog reads). Nothing here asks anything: the
// dialogs ask from what Look tells, then give the order.
class FileWork
{
public:
    explicit FileWork(ToolSettings tools) : m_tools(std::move(tools)) {}
    virtual ~FileWork() = default;

    // The place as the titles of the windows on its files name it: "" for
    // this machine's own files.
    virtual wxString PlaceName() const { return wxString(); }

    const ToolSettings& Tools() const { return m_tools; }

    // Carries the order out; what the tools said.
    virtual ToolProblems Run(const WorkOrder& order) = 0;
    // The facts lookFor names, one per file (with LookAtTag, of tag); what
    // the tools refused while they were read goes into problems.
    virtual std::vector<FileLook> Look(const std::vector<FileTarget>& files, uint32_t lookFor,
                                       ToolProblems& problems,
                                       const wxString& tag = wxString()) = 0;

    // The two texts of a comparison, as ReadComparedPair reads them; from
    // any thread.
    virtual bool ReadPair(const ComparisonRequest& request, ComparedPair& pair,
                          ToolProblems& problems) = 0;
    // The working file compared with its head revision, in the comparison
    // program or made ready for the built-in window, as CompareWithHead
    // does.
    virtual Comparison CompareWithHead(const FileTarget& file) = 0;
    // Two revisions compared, as CompareRevisions does.
    virtual Comparison CompareRevisions(const FileTarget& file, const wxString& older,
                                        const wxString& newer) = 0;

    // The file's history, as rlog tells it.
    virtual FileHistory ReadHistory(const FileTarget& file) = 0;
    // The revision saved here as destination, as SaveRevisionAs does.
    virtual SavedRevision SaveRevision(const FileTarget& file, const wxString& revision,
                                       const wxString& destination) = 0;
    // The changes from older to newer merged into the working file, as
    // MergeIntoWorkingFile does.
    virtual MergeResult Merge(const FileTarget& file, const wxString& older,
                              const wxString& newer) = 0;
    // A path here where the file's archive can be read: the archive, or a
    // copy of it in copyFolder, which the caller removes once it is read.
    // Empty, with why in problem, when there is none.
    virtual wxString ArchiveToRead(const FileTarget& file, wxString& copyFolder,
                                   wxString& problem) = 0;

    // The tag bound to each file's head, as TagHeads does; whether an
    // archive took it.
    bool AddTag(const std::vector<TagFile>& files, const wxString& tag, ToolProblems& problems);
    // Each file's tagged revision written here to its export path, as
    // ExportTagged does.
    virtual void ExportTag(const std::vector<TagFile>& files, const wxString& tag,
                           ToolProblems& problems) = 0;

    // Every revision below dir (bytes, with its trailing slash), as
    // ReadChangeLog reads them, on the calling thread.
    virtual void ReadLog(const std::string& dir, const ChangeLogSteps& steps) = 0;

    // Carries an order out and tells whether it took (an AddTag: whether
    // an archive took the tag).
    virtual bool RunTaking(const WorkOrder& order, ToolProblems& problems) = 0;

protected:
    const ToolSettings m_tools;
};

// Whether the window waiting for the calling thread's work has given up
// waiting: a place that waits for another machine's answer stops waiting
// then. The flag is the waiting window's, set for the thread that works
// for it (nullptr: nobody gives up).
bool WorkGivenUp();
void WatchForGivingUp(const std::atomic<bool>* flag);

// The names of the files whose look found more than one hard link.
std::vector<wxString> HardLinkedNames(const std::vector<FileTarget>& files,
                                      const std::vector<FileLook>& looks);

// What gives the commands of the listed place, with the tools as given.
using WorkMaker = std::function<std::shared_ptr<FileWork>(const ToolSettings&)>;

// The order carried out by the tools here, as tools says.
ToolProblems RunHere(const ToolSettings& tools, const WorkOrder& order);
// The same, telling whether it took (an AddTag: whether an archive took
// the tag; any other order: whether the tools refused nothing).
bool RunHereTaking(const ToolSettings& tools, const WorkOrder& order, ToolProblems& problems);
// The facts of files here.
std::vector<FileLook> LookHere(const ToolSettings& tools, const std::vector<FileTarget>& files,
                               uint32_t lookFor, ToolProblems& problems,
                               const wxString& tag = wxString());

// The commands on this machine's files, run by this program.
class LocalWork : public FileWork
{
public:
    using FileWork::FileWork;
    ToolProblems Run(const WorkOrder& order) override { return RunHere(m_tools, order); }
    std::vector<FileLook> Look(const std::vector<FileTarget>& files, uint32_t lookFor,
                               ToolProblems& problems, const wxString& tag) override
    {
        return LookHere(m_tools, files, lookFor, problems, tag);
    }
    bool ReadPair(const ComparisonRequest& request, ComparedPair& pair,
                  ToolProblems& problems) override
    {
        return ReadComparedPair(m_tools, request, pair, problems);
    }
    Comparison CompareWithHead(const FileTarget& file) override
    {
        return ::CompareWithHead(m_tools, file);
    }
    Comparison CompareRevisions(const FileTarget& file, const wxString& older,
                                const wxString& newer) override
    {
        return ::CompareRevisions(m_tools, file, older, newer);
    }
    FileHistory ReadHistory(const FileTarget& file) override
    {
        return ReadFileHistory(m_tools, file);
    }
    SavedRevision SaveRevision(const FileTarget& file, const wxString& revision,
                               const wxString& destination) override
    {
        return SaveRevisionAs(m_tools, file, revision, destination);
    }
    MergeResult Merge(const FileTarget& file, const wxString& older, const wxString& newer) override
    {
        return MergeIntoWorkingFile(m_tools, file, older, newer);
    }
    wxString ArchiveToRead(const FileTarget& file, wxString& copyFolder,
                           wxString& problem) override;
    void ExportTag(const std::vector<TagFile>& files, const wxString& tag,
                   ToolProblems& problems) override
    {
        ExportTagged(m_tools, files, tag, problems);
    }
    void ReadLog(const std::string& dir, const ChangeLogSteps& steps) override
    {
        ReadChangeLog(dir, steps, LogReaders());
    }
    bool RunTaking(const WorkOrder& order, ToolProblems& problems) override
    {
        return RunHereTaking(m_tools, order, problems);
    }
};

// A comparison of two texts read elsewhere: each written into a read-only
// copy of the file's name (the newer in a folder of its own, named
// newerFolder) in a new folder of the temporary folder's, below which both
// stay (a name that would lead out is refused), then handed to the
// comparison program, or made ready for the built-in window.
Comparison CompareCopies(const ToolSettings& tools, const FileTarget& file,
                         const ComparedPair& pair, const wxString& newerFolder);

#endif
