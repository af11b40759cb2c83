// A folder of another machine: its listing asked of the agent and its rows
// handed over as the agent sends them.

#include "RemotePlace.h"

#include "Messages.h"
#include "PlaceNames.h"
#include "RevisionLog.h"
#include "TemporaryFiles.h"
#include "TextBytes.h"
#include "WritingFolder.h"

#include <wx/intl.h>

#include <algorithm>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <set>

namespace {

// A patch header the agent sent, as a patch that names the file asked for
// may hold it: the name asked for, then a tab and a date that runs to the
// line's end; anything else names the file alone, so that no header in a
// saved patch leads patch elsewhere.
std::string HeaderNaming(const std::string& header, const std::string& name)
{
    const std::string date = header.compare(0, name.size() + 1, name + "\t") == 0
                                 ? header.substr(name.size() + 1)
                                 : std::string();
    const bool plain = std::none_of(date.begin(), date.end(), [](char c) {
        return static_cast<unsigned char>(c) < 0x20 || c == 0x7F;
    });
    return date.empty() || !plain ? name : name + "\t" + date;
}

// What the tools of place said, each line as the place's.
ToolProblems SaidBy(const std::string& place, const ToolProblems& problems)
{
    const auto says = [&place](const wxArrayString& lines) {
        wxArrayString said;
        for (const wxString& line : lines)
            said.Add(wxString::FromUTF8(PlaceSays(place, std::string(line.utf8_str()))));
        return said;
    };
    return ToolProblems::Told(says(problems.Lines()), says(problems.NotKeptLines()), problems.Any(),
                              problems.ToolMissing());
}

// How often a listing that waits for rows looks whether it is to stop.
const std::chrono::milliseconds StopLook(50);

// What one stream (a listing, a log) has heard and not yet handed over,
// shared with the connection's thread, which may still hear of it after
// the stream's reader gave up waiting.
struct Heard
{
    std::mutex mutex;
    std::condition_variable came;
    std::deque<std::vector<FileRow>> rows;
    std::deque<std::vector<LoggedRevision>> revisions;
    Message end;
    bool over = false;
    std::string failure;

    bool Waiting() const { return !over && rows.empty() && revisions.empty(); }

    AgentConnection::Listing Listing(std::shared_ptr<Heard> self)
    {
        AgentConnection::Listing listing;
        listing.rows = [self](std::vector<FileRow> batch) {
            const std::lock_guard<std::mutex> lock(self->mutex);
            self->rows.push_back(std::move(batch));
            self->came.notify_one();
        };
        listing.revisions = [self](std::vector<LoggedRevision> batch) {
            const std::lock_guard<std::mutex> lock(self->mutex);
            self->revisions.push_back(std::move(batch));
            self->came.notify_one();
        };
        listing.ended = [self](const Message& end) {
            const std::lock_guard<std::mutex> lock(self->mutex);
            self->end = end;
            self->over = true;
            self->came.notify_one();
        };
        listing.failed = [self](const std::string& why) {
            const std::lock_guard<std::mutex> lock(self->mutex);
            self->failure = why;
            self->over = true;
            self->came.notify_one();
        };
        return listing;
    }

    // Hands what comes over on this thread, batch by batch, until the
    // stream is over or stopped says so; false when it stopped.
    bool Follow(const std::function<bool()>& stopped,
                const std::function<void(std::vector<FileRow>&)>& takeRows,
                const std::function<void(std::vector<LoggedRevision>&)>& takeRevisions)
    {
        std::unique_lock<std::mutex> lock(mutex);
        for (;;) {
            came.wait_for(lock, StopLook, [this] { return !Waiting(); });
            if (stopped())
                return false;
            if (!rows.empty()) {
                std::vector<FileRow> batch = std::move(rows.front());
                rows.pop_front();
                lock.unlock();
                takeRows(batch);
                lock.lock();
            } else if (!revisions.empty()) {
                std::vector<LoggedRevision> batch = std::move(revisions.front());
                revisions.pop_front();
                lock.unlock();
                takeRevisions(batch);
                lock.lock();
            } else if (over) {
                return true;
            }
        }
    }
};

// A batch's rows go as one part per folder they belong to, in their order.
void HandByFolder(std::vector<FileRow>& rows, const WalkSteps& steps)
{
    FolderRows part;
    for (FileRow& row : rows) {
        if (!part.rows.empty() && row.folder != part.folder)
            steps.hand(std::move(part));
        if (part.rows.empty()) {
            part = FolderRows();
            part.folder = row.folder;
        }
        part.rows.push_back(std::move(row));
    }
    if (!part.rows.empty())
        steps.hand(std::move(part));
}

// The commands carried out by the agent.
class RemoteWork : public FileWork
{
public:
    RemoteWork(std::shared_ptr<RemotePlace> place, const ToolSettings& tools)
        : FileWork(tools), m_place(std::move(place))
    {}

    wxString PlaceName() const override { return m_place->Name(); }

    ToolProblems Run(const WorkOrder& order) override
    {
        ToolProblems problems;
        RunTaking(order, problems);
        return problems;
    }

    std::vector<FileLook> Look(const std::vector<FileTarget>& files, uint32_t lookFor,
                               ToolProblems& problems, const wxString& tag) override
    {
        Message look;
        look.kind = MessageKind::Look;
        look.order.files = files;
        look.lookFor = lookFor;
        look.tag = tag;
        Message done;
        std::string why;
        if (!m_place->Ask(look, done, why)) {
            problems.Refuse(wxString::FromUTF8(why));
            return std::vector<FileLook>(files.size());
        }
        problems.Include(done.problems);
        done.looks.resize(files.size());
        return done.looks;
    }

    bool ReadPair(const ComparisonRequest& request, ComparedPair& pair,
                  ToolProblems& problems) override
    {
        Message read;
        read.kind = MessageKind::Read;
        read.comparison = request;
        Message done;
        std::string why;
        if (!m_place->Ask(read, done, why)) {
            problems.Refuse(wxString::FromUTF8(why));
            return false;
        }
        problems.Include(done.problems);
        pair = std::move(done.pair);
        for (ComparedFile* file : {&pair.older, &pair.newer})
            file->patchHeader = HeaderNaming(file->patchHeader, request.patchName);
        return done.read;
    }

    // Both texts come over the connection, the working file's too: the
    // comparison shows copies of them.
    Comparison CompareWithHead(const FileTarget& file) override
    {
        ComparisonRequest request;
        request.file = file;
        request.patchName = std::string(ToBytes(file.name));
        ComparedPair pair;
        Comparison comparison;
        if (!ReadPair(request, pair, comparison.problems))
            return comparison;
        const ToolProblems refused = comparison.problems;
        comparison = CompareCopies(m_tools, file, pair, "working");
        comparison.problems.Include(refused);
        return comparison;
    }

    Comparison CompareRevisions(const FileTarget& file, const wxString& older,
                                const wxString& newer) override
    {
        ComparedPair pair;
        Comparison comparison;
        if (!ReadPair({file, std::string(ToBytes(file.name)), older, newer}, pair,
                      comparison.problems))
            return comparison;
        const ToolProblems refused = comparison.problems;
        comparison = CompareCopies(m_tools, file, pair, newer);
        comparison.problems.Include(refused);
        return comparison;
    }

    // rlog runs there; its lines are read here as they would be there.
    FileHistory ReadHistory(const FileTarget& file) override
    {
        FileHistory history;
        Message done;
        std::string why;
        if (!Ask(MessageKind::History, {file, std::string(), wxString(), wxString()}, done, why,
                 history.problems))
            return history;
        history.read = done.read;
        history.problems.Include(done.problems);
        RevisionLogReader reader;
        for (const wxString& line : done.lines)
            reader.Read(line);
        history.log = reader.Take();
        return history;
    }

    // The revision's text comes over the connection and is written here.
    SavedRevision SaveRevision(const FileTarget& file, const wxString& revision,
                               const wxString& destination) override
    {
        SavedRevision saved;
        ComparedPair pair;
        if (!ReadPair({file, std::string(ToBytes(file.name)), wxString(), revision}, pair,
                      saved.problems))
            return saved;
        const ToolProblems refused = saved.problems;
        saved = SaveTextAs(pair.newer.bytes, destination);
        saved.problems.Include(refused);
        return saved;
    }

    MergeResult Merge(const FileTarget& file, const wxString& older, const wxString& newer) override
    {
        MergeResult merged;
        Message done;
        std::string why;
        if (!Ask(MessageKind::Merge, {file, std::string(), older, newer}, done, why,
                 merged.problems)) {
            merged.problems.Refuse(
                wxString::Format(_("The changes may not have been merged into %s."), file.name));
            return merged;
        }
        merged.problems.Include(done.problems);
        merged.merged = done.read;
        merged.conflicts = done.conflicts;
        return merged;
    }

    // A copy of the archive, for this program's own reading of it.
    wxString ArchiveToRead(const FileTarget& file, wxString& copyFolder, wxString& problem) override
    {
        Message done;
        std::string why;
        ToolProblems refused;
        if (!Ask(MessageKind::Archive, {file, std::string(), wxString(), wxString()}, done, why,
                 refused)) {
            problem = wxString::FromUTF8(why);
            return wxString();
        }
        if (!done.read) {
            problem = wxString::FromUTF8(done.archive);
            return wxString();
        }
        copyFolder = NewCopyFolder();
        const std::string name = std::string(ToBytes(file.name)) + ",v";
        if (WritingFolder(copyFolder).Write(name, done.archive, 0444, false) != 0) {
            problem = wxString::Format(_("The copies to compare could not be written in %s."),
                                       copyFolder);
            return wxString();
        }
        return copyFolder + "/" + FromBytes(name.c_str());
    }

    // Each tagged revision's text comes over the connection and is saved
    // here.
    void ExportTag(const std::vector<TagFile>& files, const wxString& tag,
                   ToolProblems& problems) override
    {
        if (files.empty())
            return;
        const WritingFolder into(files.front().exportDir);
        if (into.OpenError()) {
            problems.Refuse(into.Path() + ": " + SystemWords(into.OpenError()));
            return;
        }
        std::vector<FileTarget> targets;
        for (const TagFile& file : files)
            targets.push_back(file.file);
        const std::vector<FileLook> looks = Look(targets, LookAtTag, problems, tag);
        for (size_t i = 0; i < files.size(); ++i) {
            if (looks[i].taggedRevision.empty())
                continue;
            ComparedPair pair;
            if (!ReadPair({files[i].file, std::string(ToBytes(files[i].file.name)), wxString(),
                           looks[i].taggedRevision},
                          pair, problems))
                continue;
            if (const int error = into.Write(files[i].exportName, pair.newer.bytes, 0666, true))
                problems.Refuse(files[i].ExportPath() + ": " + SystemWords(error));
        }
    }

    void ReadLog(const std::string& dir, const ChangeLogSteps& steps) override
    {
        m_place->ReadLog(dir, steps);
    }

protected:
    bool RunTaking(const WorkOrder& order, ToolProblems& problems) override
    {
        Message work;
        work.kind = MessageKind::Work;
        work.order = order;
        work.useRcsSubdir = m_tools.useRcsSubdir;
        Message done;
        std::string why;
        if (m_place->Ask(work, done, why)) {
            problems.Include(done.problems);
            return done.read;
        }
        problems.Refuse(wxString::Format(_("%s The command may not have finished for:"),
                                         wxString::FromUTF8(why)));
        for (const FileTarget& file : order.files)
            problems.Refuse(file.Path());
        return false;
    }

private:
    // Sends a request about one file; false, with why noted, when no
    // answer came.
    bool Ask(MessageKind kind, const ComparisonRequest& about, Message& done, std::string& why,
             ToolProblems& problems)
    {
        Message request;
        request.kind = kind;
        request.comparison = about;
        if (m_place->Ask(request, done, why))
            return true;
        problems.Refuse(wxString::FromUTF8(why));
        return false;
    }

    const std::shared_ptr<RemotePlace> m_place;
};

} // namespace

RemotePlace::RemotePlace(const RemoteAddress& address)
    : m_address(address), m_connection(HostText(address.host), address.asRoot)
{}

bool RemotePlace::Connect(const std::string& sshCommand, const std::string& localAgent,
                          const std::string& askPass, std::string& problem)
{
    m_connection.AskThrough(askPass);
    return m_connection.Open(m_address.asRoot ? SudoCommand(localAgent)
                                              : AgentCommand(m_address, sshCommand),
                             GreetingWait, problem);
}

wxString RemotePlace::Address(const wxString& dir) const
{
    RemoteAddress address = m_address;
    address.path = std::string(ToBytes(dir));
    return FromBytes(AddressText(address).c_str());
}

wxString RemotePlace::Name() const
{
    const std::string user = m_address.user.empty() ? std::string() : m_address.user + "@";
    return wxString::FromUTF8(user + HostText(m_address.host));
}

std::string RemotePlace::List(const std::string& dir, const WalkSteps& steps,
                              const RowUpdates& updates)
{
    if (const uint64_t watched = m_watched.exchange(0))
        m_connection.Cancel(watched);
    auto heard = std::make_shared<Heard>();
    AgentConnection::Listing listing = heard->Listing(heard);
    for (const auto& [told, updated] : {std::make_pair(&listing.changed, &updates.changed),
                                        std::make_pair(&listing.gone, &updates.gone)})
        if (*updated)
            *told = [this, update = *updated](std::vector<FileRow> rows) {
                update(Admitted(std::move(rows)));
            };
    const bool watch = updates.changed || updates.gone;
    const uint64_t request = m_connection.List(dir, steps.subfolders, listing, watch);
    if (watch)
        m_watched = request;
    if (!heard->Follow(
            steps.stopped,
            [this, &steps](std::vector<FileRow>& rows) {
                std::vector<FileRow> admitted = Admitted(std::move(rows));
                HandByFolder(admitted, steps);
            },
            [](std::vector<LoggedRevision>&) {})) {
        m_connection.Cancel(request);
        return std::string();
    }
    const std::lock_guard<std::mutex> lock(heard->mutex);
    if (!heard->end.tags.empty()) {
        FolderRows named;
        named.tagNames = std::move(heard->end.tags);
        steps.hand(std::move(named));
    }
    for (const std::string& folder : heard->end.unreadable) {
        if (!AdmitsFolder(folder))
            continue;
        FolderRows none;
        none.folder = folder;
        none.unreadable = true;
        steps.hand(std::move(none));
    }
    return heard->failure;
}

// A log whose connection is lost is told as an unreadable folder: what
// came stays, and the log says it is not whole.
void RemotePlace::ReadLog(const std::string& dir, const ChangeLogSteps& steps)
{
    auto heard = std::make_shared<Heard>();
    const uint64_t request = m_connection.ReadLog(dir, steps.subfolders, heard->Listing(heard));
    // A file refused is one the log cannot show, said once.
    std::set<std::string> refused;
    const auto admitted = [this, &steps, &refused](const LoggedRevision& revision) {
        if (Admits(revision.folder, revision.name))
            return true;
        if (refused.insert(revision.Path()).second)
            steps.unreadableArchive(revision.Path(), std::string());
        return false;
    };
    if (!heard->Follow(
            steps.stopped, [](std::vector<FileRow>&) {},
            [&steps, &admitted](std::vector<LoggedRevision>& revisions) {
                revisions.erase(std::remove_if(revisions.begin(), revisions.end(),
                                               [&admitted](const LoggedRevision& revision) {
                                                   return !admitted(revision);
                                               }),
                                revisions.end());
                steps.hand(std::move(revisions));
            })) {
        m_connection.Cancel(request);
        return;
    }
    const std::lock_guard<std::mutex> lock(heard->mutex);
    for (const std::string& folder : heard->end.unreadable)
        if (AdmitsFolder(folder))
            steps.unreadableFolder(folder);
    const std::vector<std::string>& archives = heard->end.unreadableArchives;
    for (size_t i = 0; i + 1 < archives.size(); i += 2)
        steps.unreadableArchive(archives[i], archives[i + 1]);
    if (!heard->failure.empty())
        steps.unreadableFolder("");
}

void RemotePlace::WhenRefusing(std::function<void(const std::string&)> refused)
{
    const std::lock_guard<std::mutex> lock(m_refusing);
    m_refused = std::move(refused);
}

std::string RemotePlace::Where() const
{
    return HostText(m_address.host);
}

// A place that sends nothing but names to refuse is told of a while, not
// row by row without end.
void RemotePlace::Refuse(const std::string& sentence)
{
    std::function<void(const std::string&)> refused;
    {
        const std::lock_guard<std::mutex> lock(m_refusing);
        if (m_refusals < MaxToldRefusals)
            refused = m_refused;
        ++m_refusals;
    }
    if (refused)
        refused(sentence);
}

bool RemotePlace::AdmitsFolder(const std::string& folder)
{
    if (IsPlainFolder(folder))
        return true;
    Refuse(RefusedFolder(Where(), folder));
    return false;
}

bool RemotePlace::Admits(const std::string& folder, const std::string& name)
{
    if (!AdmitsFolder(folder))
        return false;
    if (IsPlainName(name))
        return true;
    Refuse(RefusedFileName(Where(), name));
    return false;
}

std::vector<FileRow> RemotePlace::Admitted(std::vector<FileRow> rows)
{
    rows.erase(std::remove_if(rows.begin(), rows.end(),
                              [this](const FileRow& row) { return !Admits(row.folder, row.name); }),
               rows.end());
    return rows;
}

std::shared_ptr<FileWork> RemotePlace::Work(const ToolSettings& tools)
{
    return std::make_shared<RemoteWork>(shared_from_this(), tools);
}

bool RemotePlace::Ask(const Message& request, Message& answer, std::string& why)
{
    struct Answer
    {
        std::mutex mutex;
        std::condition_variable came;
        bool over = false;
        bool answered = false;
        Message message;
        std::string why;
    };
    auto heard = std::make_shared<Answer>();
    const auto tell = [heard](bool answered, const Message* message, const std::string& why) {
        const std::lock_guard<std::mutex> lock(heard->mutex);
        heard->over = true;
        heard->answered = answered;
        if (message)
            heard->message = *message;
        heard->why = why;
        heard->came.notify_all();
    };
    m_connection.Ask(request,
                     {[tell](const Message& message) { tell(true, &message, std::string()); },
                      [tell](const std::string& failure) { tell(false, nullptr, failure); }});
    std::unique_lock<std::mutex> lock(heard->mutex);
    heard->came.wait(lock, [&heard] { return heard->over; });
    answer = std::move(heard->message);
    why = heard->why;
    answer.problems = SaidBy(Where(), answer.problems);
    if (request.kind == MessageKind::Archive && !answer.read)
        answer.archive = PlaceSays(Where(), answer.archive);
    return heard->answered;
}
