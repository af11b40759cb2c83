// A folder of another machine: its listing asked of the agent and its rows
// handed over as the agent sends them.

#include "RemotePlace.h"

#include "PlaceNames.h"
#include "Protocol.h"
#include "TemporaryFiles.h"
#include "TextBytes.h"
#include "WritingFolder.h"

#include <wx/intl.h>
#include <wx/numformatter.h>

#include <algorithm>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <set>
#include <type_traits>

#include <fcntl.h>
#include <sys/stat.h>

using namespace protocol;

namespace {

// How often a request's wait looks whether the window gave it up.
const std::chrono::milliseconds GivingUpLooks(50);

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

// An answer's words of the place's tools told as the place's; an answer
// that holds none stays as it came.
void TellAsPlaces(const std::string& place, Message& answer)
{
    std::visit(
        [&place](auto& body) {
            using Body = std::decay_t<decltype(body)>;
            if constexpr (std::is_same_v<Body, Worked> || std::is_same_v<Body, Looked> ||
                          std::is_same_v<Body, TextsRead> || std::is_same_v<Body, Exported>)
                body.problems = SaidBy(place, body.problems);
            else if constexpr (std::is_same_v<Body, HistoryRead>)
                body.history.problems = SaidBy(place, body.history.problems);
            else if constexpr (std::is_same_v<Body, Merged>)
                body.result.problems = SaidBy(place, body.result.problems);
            else if constexpr (std::is_same_v<Body, ArchiveRead>) {
                if (!body.problem.empty())
                    body.problem =
                        wxString::FromUTF8(PlaceSays(place, std::string(body.problem.utf8_str())));
            } else if constexpr (std::is_same_v<Body, Written>) {
                body.result.problems = SaidBy(place, body.result.problems);
                if (!body.result.failure.empty())
                    body.result.failure = wxString::FromUTF8(
                        PlaceSays(place, std::string(body.result.failure.utf8_str())));
            }
        },
        answer.body);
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
    // The rows that may still come, and what the listing is cut with
    // past them.
    size_t rowsLeft = 0;
    std::string cut;
    std::function<void()> cancel;

    bool Waiting() const { return !over && rows.empty() && revisions.empty(); }

    // A batch past the rows allowed ends the listing, cut, and the agent
    // is asked to stop: what the window holds stays bounded whatever the
    // agent sends.
    AgentConnection::Listing Listing(std::shared_ptr<Heard> self)
    {
        AgentConnection::Listing listing;
        listing.rows = [self](std::vector<FileRow> batch) {
            std::unique_lock<std::mutex> lock(self->mutex);
            if (self->over)
                return;
            if (batch.size() > self->rowsLeft) {
                self->failure = self->cut;
                self->over = true;
                self->came.notify_one();
                const auto cancel = self->cancel;
                lock.unlock();
                if (cancel)
                    cancel();
                return;
            }
            self->rowsLeft -= batch.size();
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
            if (self->over)
                return;
            self->end = end;
            self->over = true;
            self->came.notify_one();
        };
        listing.failed = [self](const std::string& why) {
            const std::lock_guard<std::mutex> lock(self->mutex);
            if (self->over)
                return;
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

// Writes what a tag's export wrote on the agent's machine as name in
// scratch, a folder of the program's own: its bytes, its execute and read
// bits with write as the umask allows, and its date, as co -M leaves an
// exported file here. 0 or the system's error number.
int WriteExported(const ExportedFile& file, const WritingFolder& scratch, const std::string& name)
{
    if (const int error = scratch.Write(name, file.bytes, 0600, false))
        return error;
    const mode_t mask = umask(0);
    umask(mask);
    const timespec times[2] = {
        {0, UTIME_OMIT},
        {static_cast<time_t>(file.modifiedSeconds), static_cast<long>(file.modifiedNanoseconds)}};
    const std::string path = scratch.Path() + "/" + name;
    if (chmod(path.c_str(), (file.mode & 07555) | (0222 & ~mask)) != 0 ||
        utimensat(AT_FDCWD, path.c_str(), times, 0) != 0)
        return errno;
    return 0;
}

// The commands carried out by the agent, with its own tools; what comes
// back is what the same command gives here.
class RemoteWork : public FileWork
{
public:
    RemoteWork(std::shared_ptr<RemotePlace> place, const ToolSettings& tools)
        : FileWork(tools), m_place(std::move(place))
    {}

    wxString PlaceName() const override { return m_place->Name(); }
    PlaceId Place() const override { return m_place->Id(); }

    ToolProblems Run(const WorkOrder& order) override
    {
        ToolProblems problems;
        RunTaking(order, problems);
        return problems;
    }

    std::vector<FileLook> Look(const std::vector<FileTarget>& files, uint32_t lookFor,
                               ToolProblems& problems, const wxString& tag) override
    {
        Looked looked;
        if (!Ask(protocol::Look{files, lookFor, tag}, looked, problems))
            return std::vector<FileLook>(files.size());
        problems.Include(looked.problems);
        looked.looks.resize(files.size());
        return looked.looks;
    }

    bool ReadPair(const ComparisonRequest& request, ComparedPair& pair,
                  ToolProblems& problems) override
    {
        TextsRead read;
        if (!Ask(protocol::Read{request}, read, problems))
            return false;
        problems.Include(read.problems);
        pair = std::move(read.pair);
        for (ComparedFile* file : {&pair.older, &pair.newer})
            file->patchHeader = HeaderNaming(file->patchHeader, request.patchName);
        return read.read;
    }

    // The bytes go over the connection and are written there; an answer
    // that never comes leaves the file as it may be.
    WorkingFileWritten WriteWorkingFile(const FileTarget& file, const std::string& bytes,
                                        const SeenWorkingFile& shown) override
    {
        Written written;
        std::string why;
        if (m_place->Ask(protocol::Write{file, bytes, shown}, written, why))
            return written.result;
        written.result.failure = wxString::Format(_("%s %s may not have been written."),
                                                  wxString::FromUTF8(why), file.PathText());
        return written.result;
    }

    // Both texts come over the connection, the working file's too: the
    // comparison shows copies of them.
    Comparison CompareWithHead(const FileTarget& file) override
    {
        ComparisonRequest request;
        request.file = file;
        request.patchName = file.name;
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
        if (!ReadPair({file, file.name, older, newer}, pair, comparison.problems))
            return comparison;
        const ToolProblems refused = comparison.problems;
        comparison = CompareCopies(m_tools, file, pair, newer);
        comparison.problems.Include(refused);
        return comparison;
    }

    // Read there as here, and sent read.
    FileHistory ReadHistory(const FileTarget& file) override
    {
        HistoryRead read;
        ToolProblems refused;
        if (!Ask(protocol::History{file}, read, refused)) {
            FileHistory history;
            history.problems = refused;
            return history;
        }
        return std::move(read.history);
    }

    // The revision's text comes over the connection and is written here.
    SavedRevision SaveRevision(const FileTarget& file, const wxString& revision,
                               const wxString& destination) override
    {
        SavedRevision saved;
        ComparedPair pair;
        if (!ReadPair({file, file.name, wxString(), revision}, pair, saved.problems))
            return saved;
        const ToolProblems refused = saved.problems;
        saved = SaveTextAs(pair.newer.bytes, destination);
        saved.problems.Include(refused);
        return saved;
    }

    MergeResult Merge(const FileTarget& file, const wxString& older, const wxString& newer) override
    {
        Merged merged;
        ToolProblems refused;
        if (!Ask(protocol::Merge{file, older, newer}, merged, refused)) {
            merged.result.problems = refused;
            merged.result.problems.Refuse(wxString::Format(
                _("The changes may not have been merged into %s."), file.NameText()));
        }
        return merged.result;
    }

    // A copy of the archive, for this program's own reading of it.
    std::string ArchiveToRead(const FileTarget& file, wxString& copyFolder,
                              wxString& problem) override
    {
        ArchiveRead read;
        std::string why;
        if (!m_place->Ask(protocol::Archive{file}, read, why)) {
            problem = wxString::FromUTF8(why);
            return std::string();
        }
        if (!read.found) {
            problem = read.problem;
            return std::string();
        }
        copyFolder = NewCopyFolder();
        const std::string name = file.name + ",v";
        if (WritingFolder(copyFolder).Write(name, read.bytes, 0444, false) != 0) {
            problem = wxString::Format(_("The copies to compare could not be written in %s."),
                                       copyFolder);
            return std::string();
        }
        return std::string(ToBytes(copyFolder)) + "/" + name;
    }

    // Exported there as here, and each file written here as it was
    // written there: its bytes, its mode, its revision's date. Each is
    // written in a scratch folder of the program's own first, and put below
    // the export folder from there as WritingFolder puts files.
    void ExportTag(const std::vector<TagFile>& files, const wxString& tag,
                   ToolProblems& problems) override
    {
        if (files.empty())
            return;
        const WritingFolder into(files.front().exportDir);
        if (into.OpenError()) {
            problems.Refuse(BytesText(into.Path()) + ": " + SystemWords(into.OpenError()));
            return;
        }
        protocol::Export request;
        for (const TagFile& file : files)
            request.files.push_back(file.file);
        request.tag = tag;
        Exported exported;
        if (!Ask(std::move(request), exported, problems))
            return;
        problems.Include(exported.problems);
        const wxString scratchDir = NewCopyFolder();
        const WritingFolder scratch(scratchDir);
        for (size_t i = 0; i < files.size() && i < exported.files.size(); ++i) {
            if (!exported.files[i].written)
                continue;
            const std::string name = std::to_string(i);
            int error = WriteExported(exported.files[i], scratch, name);
            if (!error)
                error =
                    into.MoveIn(std::string(ToBytes(scratchDir)) + "/" + name, files[i].exportName);
            if (error)
                problems.Refuse(BytesText(files[i].ExportPath()) + ": " + SystemWords(error));
        }
        RemoveCopyFolder(scratchDir);
    }

    void ReadLog(const std::string& dir, const ChangeLogSteps& steps) override
    {
        m_place->ReadLog(dir, steps);
    }

    bool RunTaking(const WorkOrder& order, ToolProblems& problems) override
    {
        Worked worked;
        std::string why;
        if (m_place->Ask(protocol::Work{order, m_tools.useRcsSubdir}, worked, why)) {
            problems.Include(worked.problems);
            return worked.took;
        }
        problems.Refuse(wxString::Format(_("%s The command may not have finished for:"),
                                         wxString::FromUTF8(why)));
        for (const FileTarget& file : order.files)
            problems.Refuse(file.PathText());
        return false;
    }

private:
    // Sends a request; false, with why noted, when no answer came.
    template <typename Request>
    bool Ask(Request request, typename Request::Answer& answer, ToolProblems& problems)
    {
        std::string why;
        if (m_place->Ask(std::move(request), answer, why))
            return true;
        problems.Refuse(wxString::FromUTF8(why));
        return false;
    }

    const std::shared_ptr<RemotePlace> m_place;
};

} // namespace

namespace {

// The address without its folder: the machine and the account.
std::string PlaceKey(RemoteAddress address)
{
    address.path.clear();
    return AddressText(address);
}

} // namespace

RemotePlace::RemotePlace(const RemoteAddress& address)
    : m_address(address), m_id(PlaceIdOf(PlaceKey(address))),
      m_connection(HostText(address.host), address.asRoot)
{}

bool RemotePlace::Connect(const std::string& sshCommand, const std::string& localAgent,
                          const std::string& askPass, std::string& problem,
                          const std::vector<std::string>& within)
{
    m_connection.AskThrough(askPass);
    return Open(m_address.asRoot ? SudoCommand(localAgent, within)
                                 : AgentCommand(m_address, sshCommand),
                problem);
}

bool RemotePlace::Open(const std::vector<std::string>& command, std::string& problem)
{
    return m_connection.Open(command, GreetingWait, problem);
}

wxString RemotePlace::Banner() const
{
    const std::string& banner = m_connection.Banner();
    if (banner.empty())
        return wxString();
    return wxString::Format(_("The login on %s printed: %s"), Name(),
                            wxString::FromUTF8(banner.c_str()));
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

namespace {

// A count in groups of three digits, as the user's language writes them
// (with commas where it has no rule of its own, as in English).
wxString Grouped(size_t count)
{
    wxChar separator = ',';
    wxNumberFormatter::GetThousandsSeparatorIfUsed(&separator);
    wxString digits = wxString::Format("%zu", count);
    for (size_t at = digits.length(); at > 3; at -= 3)
        digits.insert(at - 3, separator);
    return digits;
}

} // namespace

std::string RemotePlace::ListingCut() const
{
    return std::string(
        wxString::Format(_("%s: the listing was cut at %s files"), Name(), Grouped(m_rowLimit))
            .utf8_str());
}

std::string RemotePlace::UnexpectedAnswer() const
{
    return std::string(
        wxString::Format(_("%s answered with a message of another kind."), Name()).utf8_str());
}

std::string RemotePlace::List(const std::string& dir, const WalkSteps& steps,
                              const RowUpdates& updates)
{
    if (const uint64_t watched = m_watched.exchange(0))
        m_connection.Cancel(watched);
    auto heard = std::make_shared<Heard>();
    heard->rowsLeft = m_rowLimit;
    heard->cut = ListingCut();
    AgentConnection::Listing listing = heard->Listing(heard);
    // Updates count against the same bound: past it, the watch is given up.
    const auto bounded = [heard](const std::function<void(std::vector<FileRow>)>& update,
                                 bool counted) -> std::function<void(std::vector<FileRow>)> {
        if (!update)
            return {};
        return [heard, update, counted](std::vector<FileRow> rows) {
            std::unique_lock<std::mutex> lock(heard->mutex);
            if (counted && rows.size() > heard->rowsLeft) {
                heard->rowsLeft = 0;
                const auto cancel = heard->cancel;
                heard->cancel = nullptr;
                lock.unlock();
                if (cancel)
                    cancel();
                return;
            }
            if (counted)
                heard->rowsLeft -= rows.size();
            lock.unlock();
            update(std::move(rows));
        };
    };
    // Rows the place should not have sent are left out of the updates too.
    const auto admitted = [this](const std::function<void(std::vector<FileRow>)>& update)
        -> std::function<void(std::vector<FileRow>)> {
        if (!update)
            return {};
        return [this, update](std::vector<FileRow> rows) { update(Admitted(std::move(rows))); };
    };
    listing.changed = bounded(admitted(updates.changed), true);
    listing.gone = bounded(admitted(updates.gone), false);
    const bool watch = updates.changed || updates.gone;
    const uint64_t request = m_connection.List(dir, steps.subfolders, listing, watch);
    {
        const std::lock_guard<std::mutex> lock(heard->mutex);
        heard->cancel = [this, request] { m_connection.Cancel(request); };
    }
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
    if (const Listed* end = std::get_if<Listed>(&heard->end.body)) {
        if (!end->tags.empty()) {
            FolderRows named;
            named.tagNames = end->tags;
            steps.hand(std::move(named));
        }
        for (const std::string& folder : end->unreadable) {
            if (!AdmitsFolder(folder))
                continue;
            FolderRows none;
            none.folder = folder;
            none.unreadable = true;
            steps.hand(std::move(none));
        }
    }
    return heard->failure;
}

// A log whose connection is lost is told as an unreadable folder: what
// came stays, and the log says it is not whole.
std::string RemotePlace::ReadLog(const std::string& dir, const ChangeLogSteps& steps)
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
        return std::string();
    }
    const std::lock_guard<std::mutex> lock(heard->mutex);
    if (const Logged* end = std::get_if<Logged>(&heard->end.body)) {
        for (const std::string& folder : end->unreadable)
            if (AdmitsFolder(folder))
                steps.unreadableFolder(folder);
        for (const UnreadArchive& archive : end->archives)
            steps.unreadableArchive(archive.path, archive.archive);
    }
    if (!heard->failure.empty())
        steps.unreadableFolder("");
    return heard->failure;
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

void RemotePlace::ReadAgain(const std::vector<std::string>& files)
{
    if (const uint64_t watched = m_watched.load())
        m_connection.ReadAgain(watched, files, false);
}

void RemotePlace::InUse(bool inUse)
{
    const uint64_t watched = m_watched.load();
    if (!m_inUse.exchange(inUse) && inUse && watched)
        m_connection.ReadAgain(watched, {}, true);
}

std::shared_ptr<FileWork> RemotePlace::Work(const ToolSettings& tools)
{
    return std::make_shared<RemoteWork>(shared_from_this(), tools);
}

bool RemotePlace::AskFor(const Message& request, Message& answer, std::string& why)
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
    const uint64_t number = m_connection.Ask(
        request, {[tell](const Message& message) { tell(true, &message, std::string()); },
                  [tell](const std::string& failure) { tell(false, nullptr, failure); }});
    std::unique_lock<std::mutex> lock(heard->mutex);
    // The window that waits may give up waiting: the agent is told, and
    // its answer, should it still come, goes unheard.
    while (!heard->came.wait_for(lock, GivingUpLooks, [&heard] { return heard->over; }))
        if (WorkGivenUp()) {
            lock.unlock();
            m_connection.Cancel(number);
            why = std::string(wxString::Format(_("Waiting for %s was given up."),
                                               wxString::FromUTF8(Where()))
                                  .utf8_str());
            return false;
        }
    answer = std::move(heard->message);
    why = heard->why;
    TellAsPlaces(Where(), answer);
    return heard->answered;
}
