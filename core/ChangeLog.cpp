// Reading every revision below a folder from its archives, and grouping
// them into change sets.

#include "ChangeLog.h"

#include "Annotate.h"
#include "Processors.h"
#include "TextBytes.h"
#include "TreeWalk.h"
#include "archive_found.h"
#include "keyword_text.h"

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <ctime>
#include <cwctype>
#include <deque>
#include <fcntl.h>
#include <mutex>
#include <string_view>
#include <thread>
#include <unistd.h>
#include <unordered_map>

namespace {

// What rlog prints for a revision checked in without a message.
const char* const EmptyLogMessage = "*** empty log message ***";

// The days from 1970-01-01 to a date of the proleptic Gregorian calendar.
int64_t DaysFromCivil(int64_t year, int64_t month, int64_t day)
{
    year -= month <= 2;
    const int64_t era = (year >= 0 ? year : year - 399) / 400;
    const int64_t yearOfEra = year - era * 400;
    const int64_t dayOfYear = (153 * (month + (month > 2 ? -3 : 9)) + 2) / 5 + day - 1;
    const int64_t dayOfEra = yearOfEra * 365 + yearOfEra / 4 - yearOfEra / 100 + dayOfYear;
    return era * 146097 + dayOfEra - 719468;
}

// The number of count digits at text[at], or -1.
int64_t Digits(const std::string& text, size_t at, size_t count)
{
    int64_t value = 0;
    for (size_t i = at; i < at + count; ++i) {
        if (i >= text.size() || text[i] < '0' || text[i] > '9')
            return -1;
        value = value * 10 + (text[i] - '0');
    }
    return value;
}

// A date as the archive stores it (UTC) in seconds; 0 for one that is
// not a date.
int64_t SecondsOf(std::string_view stored)
{
    int field[6];
    if (!keyword_date_fields(stored.data(), stored.size(), field))
        return 0;
    const int64_t year = field[0] % 10000, month = field[1] % 100, day = field[2] % 100;
    if (month < 1 || month > 12 || day < 1 || day > 31)
        return 0;
    return DaysFromCivil(year, month, day) * 86400 + (field[3] % 100) * 3600 +
           (field[4] % 100) * 60 + field[5] % 100;
}

// The message as rlog prints it, from the archive's log string.
std::string MessageOf(std::string_view stored)
{
    if (!stored.empty() && stored.back() == '\n')
        stored.remove_suffix(1);
    return stored.empty() ? EmptyLogMessage : LogText(stored);
}

// A set as it is grouped: its revisions by number.
struct OpenSet
{
    int64_t latest;
    std::vector<uint32_t> members;
};

// The author and message that an open set is kept under.
struct SetKey
{
    std::string_view author;
    std::string_view message;
    bool operator==(const SetKey& other) const
    {
        return author == other.author && message == other.message;
    }
};

struct SetKeyHash
{
    size_t operator()(const SetKey& key) const
    {
        const std::hash<std::string_view> hash;
        return hash(key.author) * 31 + hash(key.message);
    }
};

// The sets each file joined that may still be joined: a set whose latest
// revision is more than the window older than the revision at hand can
// take none of the later ones, so it is forgotten, and each file's list
// stays as short as its revisions within one window.
class RecentSets
{
public:
    explicit RecentSets(size_t files) : m_sets(files) {}

    bool Holds(size_t file, uint32_t set) const
    {
        const std::vector<uint32_t>& joined = m_sets[file];
        return std::find(joined.begin(), joined.end(), set) != joined.end();
    }

    void Join(size_t file, uint32_t set, int64_t date, const std::vector<OpenSet>& sets)
    {
        std::vector<uint32_t>& joined = m_sets[file];
        joined.erase(
            std::remove_if(joined.begin(), joined.end(),
                           [&](uint32_t old) { return date - sets[old].latest > ChangeSetWindow; }),
            joined.end());
        joined.push_back(set);
    }

private:
    std::vector<std::vector<uint32_t>> m_sets; // by file
};

const uint32_t NoSet = UINT32_MAX;

// Bytes as a search looks through them: as shown, lowered, in UTF-8. Text
// in ASCII, as most is, is lowered byte by byte, each as the slower way
// would lower it.
std::string Lowered(const std::string& bytes)
{
    std::string lowered(bytes.size(), '\0');
    for (size_t i = 0; i < bytes.size(); ++i) {
        const unsigned char byte = static_cast<unsigned char>(bytes[i]);
        const wint_t low = byte < 0x80 ? towlower(byte) : WEOF;
        if (low == WEOF || low >= 0x80)
            return std::string(ShownText(bytes).Lower().utf8_str());
        lowered[i] = static_cast<char>(low);
    }
    return lowered;
}

} // namespace

// The revisions as the batches brought them. A batch is only ever added,
// and its revisions never move (a moved vector keeps its elements where
// they are), so the sets of one grouping keep pointing at them while more
// are added for the next.
using RevisionBatches = std::vector<std::vector<LoggedRevision>>;

// What the grouping knows of each revision, worked out as it comes: its
// file's number and its author and message's number, so that ordering
// and grouping compare numbers in a few arrays, not strings far apart in
// memory.
struct ChangeSetGrouping::Revisions
{
    std::shared_ptr<RevisionBatches> batches = std::make_shared<RevisionBatches>();
    std::vector<const LoggedRevision*> revision;     // by number
    std::vector<int64_t> date;                       // by revision
    std::vector<uint32_t> fileOf;                    // by revision
    std::vector<uint32_t> keyOf;                     // by revision
    std::vector<std::string> paths;                  // by file
    std::unordered_map<std::string, uint32_t> files; // folder '\0' name
    std::unordered_map<SetKey, uint32_t, SetKeyHash> keys;
    std::string fileKey;
    // What a search looks through, lowered, each worked out once.
    std::vector<std::string> keyText;  // by key: message, author
    std::vector<std::string> nameText; // by file
    size_t searchedUpTo = 0;           // the revisions whose texts are worked out
    // The revisions ordered by date so far.
    struct Dated
    {
        int64_t date;
        uint32_t index;
    };
    std::vector<Dated> byDate;
    // The fewest revisions ordered at once while they come.
    static constexpr size_t OrderedRun = 4096;

    void Add(const LoggedRevision& added)
    {
        const size_t index = revision.size();
        revision.push_back(&added);
        date.push_back(added.date);
        keyOf.push_back(
            keys.try_emplace({added.author, added.message}, static_cast<uint32_t>(keys.size()))
                .first->second);
        // A file's revisions mostly come one after the other.
        const LoggedRevision* last = index > 0 ? revision[index - 1] : nullptr;
        if (last && added.name == last->name && added.folder == last->folder) {
            fileOf.push_back(fileOf.back());
            return;
        }
        fileKey.assign(added.folder).append(1, '\0').append(added.name);
        const auto found = files.emplace(fileKey, static_cast<uint32_t>(paths.size()));
        if (found.second)
            paths.push_back(added.Path());
        fileOf.push_back(found.first->second);
    }

    // Each file's place in the order of the paths.
    std::vector<uint32_t> Ranks() const
    {
        std::vector<uint32_t> byPath(paths.size());
        for (uint32_t file = 0; file < byPath.size(); ++file)
            byPath[file] = file;
        std::sort(byPath.begin(), byPath.end(),
                  [this](uint32_t a, uint32_t b) { return paths[a] < paths[b]; });
        std::vector<uint32_t> rank(paths.size());
        for (uint32_t place = 0; place < byPath.size(); ++place)
            rank[byPath[place]] = place;
        return rank;
    }

    // Orders the revisions added since the last time by date (ties by
    // number) into the ones ordered before: while revisions come, only
    // once they are a quarter as many as those (or all is asked), so that
    // each is moved a few times, and what is left when the last come is a
    // short run to sort and one merge.
    void OrderAdded(bool all)
    {
        const size_t ordered = byDate.size();
        const size_t added = revision.size() - ordered;
        if (added == 0 || (!all && added < std::max(OrderedRun, ordered / 4)))
            return;
        for (size_t i = ordered; i < revision.size(); ++i)
            byDate.push_back({date[i], static_cast<uint32_t>(i)});
        const auto earlier = [](const Dated& a, const Dated& b) {
            return a.date != b.date ? a.date < b.date : a.index < b.index;
        };
        std::sort(byDate.begin() + static_cast<std::ptrdiff_t>(ordered), byDate.end(), earlier);
        std::inplace_merge(byDate.begin(), byDate.begin() + static_cast<std::ptrdiff_t>(ordered),
                           byDate.end(), earlier);
    }

    // By date, then by path and revision, so that ties come in one order.
    std::vector<uint32_t> ByDate(const std::vector<uint32_t>& rank)
    {
        OrderAdded(true);
        std::vector<uint32_t> order(byDate.size());
        for (size_t i = 0; i < order.size(); ++i)
            order[i] = byDate[i].index;
        const auto before = [&](uint32_t a, uint32_t b) {
            if (rank[fileOf[a]] != rank[fileOf[b]])
                return rank[fileOf[a]] < rank[fileOf[b]];
            return revision[a]->revision < revision[b]->revision;
        };
        for (size_t begin = 0, end; begin < byDate.size(); begin = end) {
            for (end = begin + 1; end < byDate.size() && byDate[end].date == byDate[begin].date;)
                ++end;
            if (end - begin > 1)
                std::sort(order.begin() + static_cast<std::ptrdiff_t>(begin),
                          order.begin() + static_cast<std::ptrdiff_t>(end), before);
        }
        return order;
    }

    // The sets, oldest begun first, each with its revisions by number.
    std::vector<OpenSet> Group(const std::vector<uint32_t>& rank)
    {
        std::vector<OpenSet> sets;
        std::vector<uint32_t> openSet(keys.size(), NoSet); // by key
        RecentSets held(paths.size());
        for (uint32_t index : ByDate(rank)) {
            const uint32_t file = fileOf[index];
            uint32_t& open = openSet[keyOf[index]];
            if (open == NoSet || date[index] - sets[open].latest > ChangeSetWindow ||
                held.Holds(file, open)) {
                open = static_cast<uint32_t>(sets.size());
                sets.push_back({date[index], {}});
            }
            sets[open].latest = std::max(sets[open].latest, date[index]);
            sets[open].members.push_back(index);
            held.Join(file, open, date[index], sets);
        }
        return sets;
    }

    // The change sets, newest first, and with searched the text a search
    // looks through in each (AddSearchedTexts first).
    std::vector<ChangeSet> Sets(std::vector<std::string>* searched)
    {
        const std::vector<uint32_t> rank = Ranks();
        std::vector<OpenSet> sets = Group(rank);
        std::vector<ChangeSet> grouped;
        grouped.reserve(sets.size());
        for (size_t index : NewestFirst(sets)) {
            std::vector<uint32_t>& members = sets[index].members;
            std::sort(members.begin(), members.end(),
                      [&](uint32_t a, uint32_t b) { return rank[fileOf[a]] < rank[fileOf[b]]; });
            std::vector<const LoggedRevision*> files(members.size());
            for (size_t i = 0; i < members.size(); ++i)
                files[i] = revision[members[i]];
            ChangeSet made;
            made.latest = sets[index].latest;
            made.author = files.front()->author;
            made.message = files.front()->message;
            made.files = SetFiles(std::move(files), batches);
            grouped.push_back(std::move(made));
            if (searched)
                searched->push_back(SearchedText(members));
        }
        return grouped;
    }

    // The sets by their latest revision, newest first, the later begun
    // first where two end at one second.
    static std::vector<size_t> NewestFirst(const std::vector<OpenSet>& sets)
    {
        std::vector<size_t> order(sets.size());
        for (size_t i = 0; i < order.size(); ++i)
            order[i] = order.size() - 1 - i;
        std::stable_sort(order.begin(), order.end(),
                         [&sets](size_t a, size_t b) { return sets[a].latest > sets[b].latest; });
        return order;
    }

    // The searched text of a set of these revisions: its message and
    // author, then its files' names, lowered, so that a lowered text found
    // in it is in the set in any letter case.
    std::string SearchedText(const std::vector<uint32_t>& members) const
    {
        const std::string& key = keyText[keyOf[members.front()]];
        size_t length = key.size();
        for (uint32_t member : members)
            length += 1 + nameText[fileOf[member]].size();
        std::string text;
        text.reserve(length);
        text.append(key);
        for (uint32_t member : members)
            text.append(1, '\n').append(nameText[fileOf[member]]);
        return text;
    }

    // Works out the searched texts of the authors, messages and files that
    // came since the last time: a number is given to each as it first
    // comes, so a new one is the next in its list.
    void AddSearchedTexts()
    {
        for (; searchedUpTo < revision.size(); ++searchedUpTo) {
            const LoggedRevision& added = *revision[searchedUpTo];
            if (keyOf[searchedUpTo] == keyText.size())
                keyText.push_back(Lowered(added.message) + "\n" + Lowered(added.author));
            if (fileOf[searchedUpTo] == nameText.size())
                nameText.push_back(Lowered(added.name));
        }
    }
};

ChangeSetGrouping::ChangeSetGrouping() : m_revisions(std::make_unique<Revisions>())
{}

ChangeSetGrouping::~ChangeSetGrouping() = default;

void ChangeSetGrouping::Add(std::vector<LoggedRevision> batch)
{
    m_revisions->batches->push_back(std::move(batch));
    for (const LoggedRevision& revision : m_revisions->batches->back())
        m_revisions->Add(revision);
    m_revisions->OrderAdded(false);
}

size_t ChangeSetGrouping::Count() const
{
    return m_revisions->revision.size();
}

std::vector<ChangeSet> ChangeSetGrouping::Sets() const
{
    return m_revisions->Sets(nullptr);
}

void ChangeSetGrouping::LowerSearchedTexts()
{
    m_revisions->AddSearchedTexts();
}

std::vector<ChangeSet> ChangeSetGrouping::SearchableSets(std::vector<std::string>& searched)
{
    m_revisions->AddSearchedTexts();
    searched.clear();
    return m_revisions->Sets(&searched);
}

std::vector<ChangeSet> GroupChangeSets(std::vector<LoggedRevision> revisions)
{
    ChangeSetGrouping grouping;
    grouping.Add(std::move(revisions));
    return grouping.Sets();
}

std::vector<ChangeSet> ChangeSetsSince(std::vector<ChangeSet> sets, int64_t since)
{
    sets.erase(std::remove_if(sets.begin(), sets.end(),
                              [since](const ChangeSet& set) { return set.latest < since; }),
               sets.end());
    return sets;
}

std::string UtcText(int64_t seconds, const char* format)
{
    const time_t time = static_cast<time_t>(seconds);
    std::tm parts{};
    gmtime_r(&time, &parts);
    char text[64];
    return std::strftime(text, sizeof text, format, &parts) ? text : "";
}

bool ParseUtcTime(const std::string& text, int64_t& seconds)
{
    if (text.size() != 10 && text.size() != 16 && text.size() != 19)
        return false;
    const bool time = text.size() > 10, withSeconds = text.size() == 19;
    if (text[4] != '-' || text[7] != '-' || (time && (text[10] != 'T' || text[13] != ':')) ||
        (withSeconds && text[16] != ':'))
        return false;
    const int64_t year = Digits(text, 0, 4), month = Digits(text, 5, 2), day = Digits(text, 8, 2),
                  hour = time ? Digits(text, 11, 2) : 0, minute = time ? Digits(text, 14, 2) : 0,
                  second = withSeconds ? Digits(text, 17, 2) : 0;
    std::tm parts{};
    parts.tm_year = static_cast<int>(year) - 1900;
    parts.tm_mon = static_cast<int>(month) - 1;
    parts.tm_mday = static_cast<int>(day);
    parts.tm_hour = static_cast<int>(hour);
    parts.tm_min = static_cast<int>(minute);
    parts.tm_sec = static_cast<int>(second);
    if (year < 0 || month < 1 || day < 1 || hour < 0 || minute < 0 || second < 0)
        return false;
    const std::tm asked = parts;
    const time_t found = timegm(&parts);
    // timegm carries a day or an hour out of range into the next: such a
    // time is none.
    if (parts.tm_mday != asked.tm_mday || parts.tm_mon != asked.tm_mon ||
        parts.tm_hour != asked.tm_hour || parts.tm_min != asked.tm_min ||
        parts.tm_sec != asked.tm_sec)
        return false;
    seconds = static_cast<int64_t>(found);
    return true;
}

namespace {

// The revisions of name's archive, as open_archive found it (and opened it
// as fd); false when it is there but cannot be read.
bool ReadFound(ArchiveFound found, int fd, const std::string& name,
               std::vector<LoggedRevision>& revisions)
{
    if (found == ARCHIVE_FOUND_NONE)
        return true;
    if (fd < 0)
        return false;
    // Each reading thread keeps one buffer for every archive it reads.
    thread_local std::string data;
    return ForEachRevision(fd, data, [&](const RevisionFacts& facts) {
        LoggedRevision revision;
        revision.name = name;
        revision.revision = facts.number;
        revision.from = facts.predecessor;
        revision.date = SecondsOf(facts.date);
        revision.author = facts.author;
        revision.message = MessageOf(facts.log);
        revisions.push_back(std::move(revision));
    });
}

// The folder a reader reads archives in, kept open while its archives
// come one after another, so that each is looked up from it rather than
// walked to from the root.
class OpenFolder
{
public:
    OpenFolder() = default;
    OpenFolder(const OpenFolder&) = delete;
    OpenFolder& operator=(const OpenFolder&) = delete;
    ~OpenFolder() { Close(); }

    // Reads the revisions of the file name in dir (with its trailing
    // slash) as ReadFileRevisions does.
    bool Read(const std::string& dir, const std::string& name,
              std::vector<LoggedRevision>& revisions)
    {
        if (dir != m_dir) {
            Close();
            m_fd = open(dir.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
            m_dir = dir;
        }
        if (m_fd < 0)
            return ReadFileRevisions(dir, name, revisions);
        char archive[4096];
        int fd = -1;
        const ArchiveFound found =
            open_archive_at(m_fd, name.c_str(), archive, sizeof archive, &fd);
        return ReadFound(found, fd, name, revisions);
    }

private:
    void Close()
    {
        if (m_fd >= 0)
            close(m_fd);
        m_fd = -1;
    }

    std::string m_dir;
    int m_fd = -1;
};

} // namespace

bool ReadFileRevisions(const std::string& dir, const std::string& name,
                       std::vector<LoggedRevision>& revisions)
{
    char archive[4096];
    int fd = -1;
    const ArchiveFound found =
        open_archive(dir.c_str(), name.c_str(), archive, sizeof archive, &fd);
    return ReadFound(found, fd, name, revisions);
}

namespace {

// A file the walk found, for a reading thread.
struct ArchiveJob
{
    std::string folder;
    std::string name;
};

// The walk on one thread, the archives read on others, and what they read
// handed over on the thread that reads the log.
class LogReading
{
public:
    LogReading(const std::string& dir, const ChangeLogSteps& steps) : m_dir(dir), m_steps(steps) {}

    void Run(unsigned readers)
    {
        std::vector<std::thread> threads;
        threads.emplace_back([this] { Walk(); });
        for (unsigned i = 0; i < std::max(1u, readers); ++i)
            threads.emplace_back([this] { Read(); });
        HandOver();
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_ended = true;
        }
        m_jobAdded.notify_all();
        for (std::thread& thread : threads)
            thread.join();
    }

private:
    bool Stopped()
    {
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            if (m_ended)
                return true;
        }
        return m_steps.stopped();
    }

    void Walk()
    {
        WalkSteps walk;
        walk.stopped = [this] { return Stopped(); };
        walk.subfolders = m_steps.subfolders;
        walk.namesOnly = true;
        walk.hand = [this](FolderRows folder) {
            std::lock_guard<std::mutex> lock(m_mutex);
            if (folder.unreadable)
                m_unreadableFolders.push_back(folder.folder);
            for (FileRow& row : folder.rows)
                m_jobs.push_back({folder.folder, std::move(row.name)});
            m_jobAdded.notify_all();
        };
        WalkTree(m_dir, std::string(), walk);
        std::lock_guard<std::mutex> lock(m_mutex);
        m_walked = true;
        m_jobAdded.notify_all();
        m_readAdded.notify_all();
    }

    // Takes the next few archives to read; false when there are none left.
    bool NextJobs(std::vector<ArchiveJob>& jobs)
    {
        jobs.clear();
        std::unique_lock<std::mutex> lock(m_mutex);
        m_jobAdded.wait(lock, [this] { return m_ended || !m_jobs.empty() || m_walked; });
        if (m_ended || m_jobs.empty())
            return false;
        while (!m_jobs.empty() && jobs.size() < JobsPerTake) {
            jobs.push_back(std::move(m_jobs.front()));
            m_jobs.pop_front();
        }
        m_reading += jobs.size();
        return true;
    }

    void Read()
    {
        std::vector<ArchiveJob> jobs;
        std::vector<ArchiveJob> unreadable;
        std::vector<LoggedRevision> revisions;
        OpenFolder folder;
        while (NextJobs(jobs)) {
            for (ArchiveJob& job : jobs) {
                const size_t before = revisions.size();
                const std::string dir = job.folder.empty() ? m_dir : m_dir + job.folder + "/";
                if (!folder.Read(dir, job.name, revisions))
                    unreadable.push_back(job);
                for (size_t i = before; i < revisions.size(); ++i)
                    revisions[i].folder = job.folder;
            }
            std::lock_guard<std::mutex> lock(m_mutex);
            m_reading -= jobs.size();
            std::move(unreadable.begin(), unreadable.end(),
                      std::back_inserter(m_unreadableArchives));
            unreadable.clear();
            if (!revisions.empty()) {
                const size_t read = revisions.size();
                m_readCount += read;
                m_read.push_back(std::move(revisions));
                revisions = {};
                revisions.reserve(read);
            }
            // The handing over waits for a batch, the first revisions or
            // the end; waking it for less costs more than the reading.
            if (m_readCount >= BatchSize || !m_handed || Done())
                m_readAdded.notify_all();
        }
    }

    bool Done() const { return m_walked && m_jobs.empty() && m_reading == 0; }

    // Hands over what is read, at least every tenth of a second, until
    // everything is or the reading is stopped.
    void HandOver()
    {
        for (;;) {
            std::vector<std::vector<LoggedRevision>> read;
            std::vector<std::string> folders;
            std::vector<ArchiveJob> archives;
            bool done = false;
            {
                std::unique_lock<std::mutex> lock(m_mutex);
                // The first revisions go at once, so that they show soon.
                m_readAdded.wait_for(lock, std::chrono::milliseconds(100), [this] {
                    return Done() || m_readCount >= BatchSize || (!m_handed && !m_read.empty());
                });
                m_handed = m_handed || !m_read.empty();
                std::swap(read, m_read);
                m_readCount = 0;
                std::swap(folders, m_unreadableFolders);
                std::swap(archives, m_unreadableArchives);
                done = Done();
            }
            if (m_steps.stopped())
                return;
            Report(folders, archives);
            for (std::vector<LoggedRevision>& batch : read)
                m_steps.hand(std::move(batch));
            if (done)
                return;
        }
    }

    void Report(const std::vector<std::string>& folders, const std::vector<ArchiveJob>& archives)
    {
        for (const std::string& folder : folders)
            if (m_steps.unreadableFolder)
                m_steps.unreadableFolder(folder);
        for (const ArchiveJob& job : archives) {
            if (!m_steps.unreadableArchive)
                continue;
            const std::string dir = job.folder.empty() ? m_dir : m_dir + job.folder + "/";
            char archive[4096];
            find_archive(dir.c_str(), job.name.c_str(), archive, sizeof archive);
            m_steps.unreadableArchive(job.folder.empty() ? job.name : job.folder + "/" + job.name,
                                      archive);
        }
    }

    // Revisions that make a batch worth handing over before its time.
    static const size_t BatchSize = 10000;
    // Archives a reader takes at once: few enough that the first revisions
    // come at once, enough that the threads seldom wait for each other.
    static const size_t JobsPerTake = 16;

    const std::string& m_dir;
    const ChangeLogSteps& m_steps;
    std::mutex m_mutex;
    std::condition_variable m_jobAdded;
    std::condition_variable m_readAdded;
    std::deque<ArchiveJob> m_jobs;
    size_t m_reading = 0; // archives taken and not yet read
    bool m_walked = false;
    bool m_ended = false;
    bool m_handed = false;                           // the first revisions are handed over
    std::vector<std::vector<LoggedRevision>> m_read; // as each reader read them
    size_t m_readCount = 0;                          // the revisions in m_read
    std::vector<std::string> m_unreadableFolders;
    std::vector<ArchiveJob> m_unreadableArchives;
};

} // namespace

void ReadChangeLog(const std::string& dir, const ChangeLogSteps& steps, unsigned readers)
{
    LogReading(dir, steps).Run(readers);
}

unsigned LogReaders()
{
    return std::min(4u, UsableProcessors());
}

void ReadChangeSets(const std::function<void(const ChangeLogSteps&)>& read, bool subfolders,
                    const std::function<bool()>& stopped,
                    const std::function<void(std::shared_ptr<const ChangeLogSnapshot>)>& hand)
{
    using Clock = std::chrono::steady_clock;
    ChangeSetGrouping grouping;
    std::vector<std::string> unreadable;
    size_t grouped = 0;
    Clock::time_point lastGrouping = Clock::now();
    const auto handSets = [&](bool complete) {
        auto snapshot = std::make_shared<ChangeLogSnapshot>();
        snapshot->revisions = grouping.Count();
        snapshot->sets = grouping.SearchableSets(snapshot->searched);
        snapshot->unreadable = unreadable;
        snapshot->complete = complete;
        grouped = snapshot->revisions;
        lastGrouping = Clock::now();
        hand(std::move(snapshot));
    };
    ChangeLogSteps steps;
    steps.stopped = stopped;
    steps.subfolders = subfolders;
    steps.hand = [&](std::vector<LoggedRevision> batch) {
        grouping.Add(std::move(batch));
        grouping.LowerSearchedTexts();
        const Clock::duration since = Clock::now() - lastGrouping;
        if (grouped == 0 ||
            (grouping.Count() >= 2 * grouped && since >= std::chrono::milliseconds(100)) ||
            since >= std::chrono::seconds(1))
            handSets(false);
    };
    steps.unreadableFolder = [&unreadable](const std::string& folder) {
        unreadable.push_back(folder.empty() ? "." : folder);
    };
    steps.unreadableArchive = [&unreadable](const std::string& path, const std::string&) {
        unreadable.push_back(path);
    };
    read(steps);
    if (!stopped())
        handSets(true);
}
