// The change log of a folder or a tree: every revision of every archive,
// read from the archives themselves, grouped into change sets.

#ifndef KESTROW_CORE_CHANGELOG_H
#define KESTROW_CORE_CHANGELOG_H

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

// One revision of one file.
struct LoggedRevision
{
    std::string folder;   // relative to the listed folder, "" for its own files; bytes (a
                          // folder a caller shows it under may end in '/')
    std::string name;     // the working file's name; bytes
    std::string revision; // "1.4", "1.2.1.3"
    std::string from;     // the revision it was made from, "" for the first
    int64_t date = 0;     // seconds since 1970, UTC
    std::string author;
    std::string message; // as rlog prints it, without its last line end

    // The file's path relative to the listed folder.
    std::string Path() const
    {
        return folder.empty() || folder.back() == '/' ? folder + name : folder + "/" + name;
    }
};

// The revisions of a change set, by path: views of the revisions where
// the log keeps them, which they keep alive, so that a set costs a pointer
// a revision and many sets share the revisions' one copy.
class SetFiles
{
public:
    class const_iterator
    {
    public:
        explicit const_iterator(const LoggedRevision* const* at) : m_at(at) {}
        const LoggedRevision& operator*() const { return **m_at; }
        const LoggedRevision* operator->() const { return *m_at; }
        const_iterator& operator++()
        {
            ++m_at;
            return *this;
        }
        bool operator!=(const const_iterator& other) const { return m_at != other.m_at; }
        bool operator==(const const_iterator& other) const { return m_at == other.m_at; }

    private:
        const LoggedRevision* const* m_at;
    };

    SetFiles() = default;
    SetFiles(std::vector<const LoggedRevision*> files, std::shared_ptr<const void> kept)
        : m_files(std::move(files)), m_kept(std::move(kept))
    {}

    size_t size() const { return m_files.size(); }
    bool empty() const { return m_files.empty(); }
    const LoggedRevision& operator[](size_t i) const { return *m_files[i]; }
    const LoggedRevision& front() const { return *m_files.front(); }
    const_iterator begin() const { return const_iterator(m_files.data()); }
    const_iterator end() const { return const_iterator(m_files.data() + m_files.size()); }

private:
    std::vector<const LoggedRevision*> m_files;
    std::shared_ptr<const void> m_kept; // what holds the revisions
};

// Revisions that one author checked in together, with one message.
struct ChangeSet
{
    int64_t latest = 0; // the date of its latest revision
    std::string author;
    std::string message;
    SetFiles files; // by path
};

// The seconds by which a revision may follow the latest of the set it joins.
const int64_t ChangeSetWindow = 300;

// Groups revisions, given in any order, into change sets. The revisions
// are taken by date, oldest first (a file's path, then the revision
// number, break ties); each joins the open set of its author and message
// (the last begun with them) when that set's latest revision is at most
// ChangeSetWindow seconds older and holds no revision of the same file
// yet, else it begins a new set, which is then their open set. The sets
// come newest first by their latest revision, the later begun first where
// two end at the same second.
std::vector<ChangeSet> GroupChangeSets(std::vector<LoggedRevision> revisions);

// Revisions grouped into change sets as GroupChangeSets does, taken in
// batches as they are read: what a revision alone tells is worked out as
// it comes, and the revisions are kept once, where the batches brought
// them, so that a reader that hands each batch over as it reads is left
// little to do once the last has come, and each grouping of what has come
// so far shares the revisions with the ones before.
class ChangeSetGrouping
{
public:
    ChangeSetGrouping();
    ~ChangeSetGrouping();

    void Add(std::vector<LoggedRevision> batch);
    size_t Count() const; // the revisions added
    // The sets of every revision added so far.
    std::vector<ChangeSet> Sets() const;
    // The sets, and into searched what a search looks through in each:
    // its message, its author and its files' names as shown, lowered, in
    // UTF-8, so that a lowered text (in UTF-8) found in it is in the set in
    // any letter case. Each message, author and name is lowered once, for
    // every call after.
    std::vector<ChangeSet> SearchableSets(std::vector<std::string>& searched);
    // Lowers now what SearchableSets will look through of every revision
    // added so far, so that a reader with time to spare while it reads
    // spends it there.
    void LowerSearchedTexts();

private:
    struct Revisions;
    std::unique_ptr<Revisions> m_revisions;
};

// The sets whose latest revision is at or after since.
std::vector<ChangeSet> ChangeSetsSince(std::vector<ChangeSet> sets, int64_t since);

// A time in seconds (UTC) written with a strftime format.
std::string UtcText(int64_t seconds, const char* format);

// A time written "YYYY-MM-DD", "YYYY-MM-DDTHH:MM" or "YYYY-MM-DDTHH:MM:SS",
// in UTC, in seconds; false when it is none of these or no such time.
bool ParseUtcTime(const std::string& text, int64_t& seconds);

// What a log read so far gives: its change sets, and what could not be read.
struct ChangeLogSnapshot
{
    std::vector<ChangeSet> sets;
    std::vector<std::string> searched; // what a search looks through in each set
    size_t revisions = 0;
    std::vector<std::string> unreadable; // folders and archives, as paths relative to the folder
    bool complete = false;               // every archive is read
};

// What reading a change log is told and asked as it goes: on the thread
// that reads the log, but for stopped, which its walking and reading
// threads ask too.
struct ChangeLogSteps
{
    std::function<bool()> stopped;                                   // end the reading early
    std::function<void(std::vector<LoggedRevision>)> hand;           // revisions read, in batches
    std::function<void(const std::string& folder)> unreadableFolder; // relative, as rows'
    // An archive that cannot be read: the working file's path, relative,
    // and the archive's path.
    std::function<void(const std::string& path, const std::string& archive)> unreadableArchive;
    bool subfolders = true; // false: the folder's own files alone
};

// Reads every revision of every file with an archive in the folder dir
// (bytes, with its trailing slash), and with subfolders of every folder
// below it as the list's tree walk finds them, trunk and branches. Folders
// are walked on one thread and the archives read on readers threads; the
// revisions are handed over as they are read, in batches, at least every
// tenth of a second while any come.
void ReadChangeLog(const std::string& dir, const ChangeLogSteps& steps, unsigned readers);

// How many threads read a log's archives: one for each processor this
// process may use, at most four.
unsigned LogReaders();

// Reads the log with read (as ReadChangeLog does, here or elsewhere) and
// hands over its change sets as
// they grow: the first revisions at once, then grouped anew when the
// revisions have doubled (at most ten times a second) or a second has
// passed, and once more when every archive is read, so that a large tree
// costs no more than a few groupings.
void ReadChangeSets(const std::function<void(const ChangeLogSteps&)>& read, bool subfolders,
                    const std::function<bool()>& stopped,
                    const std::function<void(std::shared_ptr<const ChangeLogSnapshot>)>& hand);

// Reads every revision of the one file name in dir (bytes, with its
// trailing slash) into revisions; false when its archive cannot be read
// (a file without one has none).
bool ReadFileRevisions(const std::string& dir, const std::string& name,
                       std::vector<LoggedRevision>& revisions);

#endif
