// Reading every revision below a folder from its archives, and grouping
// them into change sets.

#include "ChangeLog.h"

#include "Annotate.h"
#include "TextBytes.h"
#include "TreeWalk.h"
#include "archive_found.h"
#include "keyword_text.h"

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <ctime>
#include <deque>
#include <mutex>
#include <string_view>
#include <thread>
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

// The revisions to group, each with its file's number, and each file's
// place in the order of the paths, made once, so that sorting and grouping
// compare numbers, not strings far apart in memory.
struct Grouping
{
    explicit Grouping(std::vector<LoggedRevision>& revisions) : revisions(revisions)
    {
        fileOf.reserve(revisions.size());
        std::unordered_map<std::string, uint32_t> files;
        std::vector<std::string> paths;
        std::string key;
        for (size_t i = 0; i < revisions.size(); ++i) {
            const LoggedRevision& revision = revisions[i];
            // A file's revisions mostly come one after the other.
            if (i > 0 && revision.name == revisions[i - 1].name &&
                revision.folder == revisions[i - 1].folder) {
                fileOf.push_back(fileOf.back());
                continue;
            }
            key.assign(revision.folder).append(1, '\0').append(revision.name);
            const auto found = files.emplace(key, static_cast<uint32_t>(paths.size()));
            if (found.second)
                paths.push_back(revision.Path());
            fileOf.push_back(found.first->second);
        }
        std::vector<uint32_t> byPath(paths.size());
        for (uint32_t file = 0; file < byPath.size(); ++file)
            byPath[file] = file;
        std::sort(byPath.begin(), byPath.end(),
                  [&paths](uint32_t a, uint32_t b) { return paths[a] < paths[b]; });
        rank.resize(paths.size());
        for (uint32_t place = 0; place < byPath.size(); ++place)
            rank[byPath[place]] = place;
    }

    size_t Files() const { return rank.size(); }
    uint32_t RankOf(size_t revision) const { return rank[fileOf[revision]]; }

    // By date, then by path and revision, so that ties come in one order.
    std::vector<size_t> ByDate() const
    {
        struct Dated
        {
            int64_t date;
            uint32_t rank;
            size_t index;
        };
        std::vector<Dated> dated(revisions.size());
        for (size_t i = 0; i < dated.size(); ++i)
            dated[i] = {revisions[i].date, RankOf(i), i};
        std::sort(dated.begin(), dated.end(), [this](const Dated& a, const Dated& b) {
            if (a.date != b.date)
                return a.date < b.date;
            if (a.rank != b.rank)
                return a.rank < b.rank;
            return revisions[a.index].revision < revisions[b.index].revision;
        });
        std::vector<size_t> order(dated.size());
        for (size_t i = 0; i < order.size(); ++i)
            order[i] = dated[i].index;
        return order;
    }

    std::vector<LoggedRevision>& revisions;
    std::vector<uint32_t> fileOf; // by revision
    std::vector<uint32_t> rank;   // by file
};

// A set as it is grouped: its revisions by number.
struct OpenSet
{
    int64_t latest;
    std::vector<size_t> members;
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

    bool Holds(size_t file, size_t set) const
    {
        const std::vector<size_t>& joined = m_sets[file];
        return std::find(joined.begin(), joined.end(), set) != joined.end();
    }

    void Join(size_t file, size_t set, int64_t date, const std::vector<OpenSet>& sets)
    {
        std::vector<size_t>& joined = m_sets[file];
        joined.erase(std::remove_if(joined.begin(), joined.end(),
                                    [&](size_t old) {
                                        return date - sets[old].latest > ChangeSetWindow;
                                    }),
                     joined.end());
        joined.push_back(set);
    }

private:
    std::vector<std::vector<size_t>> m_sets; // by file
};

} // namespace

std::vector<ChangeSet> GroupChangeSets(std::vector<LoggedRevision> revisions)
{
    const Grouping grouping(revisions);
    std::vector<OpenSet> sets;
    std::unordered_map<SetKey, size_t, SetKeyHash> openSet;
    RecentSets held(grouping.Files());
    for (size_t index : grouping.ByDate()) {
        const LoggedRevision& revision = revisions[index];
        const size_t file = grouping.fileOf[index];
        const auto found = openSet.try_emplace({revision.author, revision.message}, sets.size());
        const size_t open = found.first->second;
        const bool joins = !found.second &&
                           revision.date - sets[open].latest <= ChangeSetWindow &&
                           !held.Holds(file, open);
        if (!joins) {
            found.first->second = sets.size();
            sets.push_back({revision.date, {}});
        }
        const size_t set = found.first->second;
        sets[set].latest = std::max(sets[set].latest, revision.date);
        sets[set].members.push_back(index);
        held.Join(file, set, revision.date, sets);
    }
    std::vector<ChangeSet> grouped;
    grouped.reserve(sets.size());
    for (auto set = sets.rbegin(); set != sets.rend(); ++set) {
        std::sort(set->members.begin(), set->members.end(), [&grouping](size_t a, size_t b) {
            return grouping.RankOf(a) < grouping.RankOf(b);
        });
        ChangeSet made;
        made.latest = set->latest;
        made.author = revisions[set->members.front()].author;
        made.message = revisions[set->members.front()].message;
        made.files.reserve(set->members.size());
        for (size_t member : set->members)
            made.files.push_back(std::move(revisions[member]));
        grouped.push_back(std::move(made));
    }
    std::stable_sort(grouped.begin(), grouped.end(),
                     [](const ChangeSet& a, const ChangeSet& b) { return a.latest > b.latest; });
    return grouped;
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

wxString SearchedText(const ChangeSet& set)
{
    wxString text = ShownText(set.message) + "\n" + ShownText(set.author);
    for (const LoggedRevision& file : set.files)
        text += "\n" + ShownText(file.name);
    return text.Lower();
}

bool ReadFileRevisions(const std::string& dir, const std::string& name,
                       std::vector<LoggedRevision>& revisions)
{
    char archive[4096];
    int fd = -1;
    const ArchiveFound found =
        open_archive(dir.c_str(), name.c_str(), archive, sizeof archive, &fd);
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

    bool NextJob(ArchiveJob& job)
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        m_jobAdded.wait(lock, [this] { return m_ended || !m_jobs.empty() || m_walked; });
        if (m_ended || m_jobs.empty())
            return false;
        job = std::move(m_jobs.front());
        m_jobs.pop_front();
        ++m_reading;
        return true;
    }

    void Read()
    {
        ArchiveJob job;
        std::vector<LoggedRevision> revisions;
        while (NextJob(job)) {
            revisions.clear();
            const std::string dir = job.folder.empty() ? m_dir : m_dir + job.folder + "/";
            const bool read = ReadFileRevisions(dir, job.name, revisions);
            for (LoggedRevision& revision : revisions)
                revision.folder = job.folder;
            std::lock_guard<std::mutex> lock(m_mutex);
            --m_reading;
            if (!read)
                m_unreadableArchives.push_back(std::move(job));
            std::move(revisions.begin(), revisions.end(), std::back_inserter(m_read));
            // The handing over waits for a batch, the first revisions or
            // the end; waking it for less costs more than the reading.
            if (m_read.size() >= BatchSize || !m_handed || Done())
                m_readAdded.notify_all();
        }
    }

    bool Done() const { return m_walked && m_jobs.empty() && m_reading == 0; }

    // Hands over what is read, at least every tenth of a second, until
    // everything is or the reading is stopped.
    void HandOver()
    {
        for (;;) {
            std::vector<LoggedRevision> read;
            std::vector<std::string> folders;
            std::vector<ArchiveJob> archives;
            bool done = false;
            {
                std::unique_lock<std::mutex> lock(m_mutex);
                // The first revisions go at once, so that they show soon.
                m_readAdded.wait_for(lock, std::chrono::milliseconds(100), [this] {
                    return Done() || m_read.size() >= BatchSize || (!m_handed && !m_read.empty());
                });
                m_handed = m_handed || !m_read.empty();
                std::swap(read, m_read);
                std::swap(folders, m_unreadableFolders);
                std::swap(archives, m_unreadableArchives);
                done = Done();
            }
            if (m_steps.stopped())
                return;
            Report(folders, archives);
            if (!read.empty())
                m_steps.hand(std::move(read));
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
    static const size_t BatchSize = 50000;

    const std::string& m_dir;
    const ChangeLogSteps& m_steps;
    std::mutex m_mutex;
    std::condition_variable m_jobAdded;
    std::condition_variable m_readAdded;
    std::deque<ArchiveJob> m_jobs;
    size_t m_reading = 0; // jobs taken and not yet read
    bool m_walked = false;
    bool m_ended = false;
    bool m_handed = false; // the first revisions are handed over
    std::vector<LoggedRevision> m_read;
    std::vector<std::string> m_unreadableFolders;
    std::vector<ArchiveJob> m_unreadableArchives;
};

} // namespace

void ReadChangeLog(const std::string& dir, const ChangeLogSteps& steps, unsigned readers)
{
    LogReading(dir, steps).Run(readers);
}

void ReadChangeSets(const std::string& dir, bool subfolders, const std::function<bool()>& stopped,
                    const std::function<void(std::shared_ptr<const ChangeLogSnapshot>)>& hand,
                    unsigned readers)
{
    using Clock = std::chrono::steady_clock;
    std::vector<LoggedRevision> read;
    std::vector<std::string> unreadable;
    size_t grouped = 0;
    Clock::time_point lastGrouping = Clock::now();
    const auto handSets = [&](bool complete) {
        auto snapshot = std::make_shared<ChangeLogSnapshot>();
        snapshot->revisions = read.size();
        // The last grouping takes the revisions; the others, a copy.
        snapshot->sets = complete ? GroupChangeSets(std::move(read)) : GroupChangeSets(read);
        snapshot->searched.reserve(snapshot->sets.size());
        for (const ChangeSet& set : snapshot->sets)
            snapshot->searched.push_back(SearchedText(set));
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
        std::move(batch.begin(), batch.end(), std::back_inserter(read));
        const Clock::duration since = Clock::now() - lastGrouping;
        if (grouped == 0 ||
            (read.size() >= 2 * grouped && since >= std::chrono::milliseconds(100)) ||
            since >= std::chrono::seconds(1))
            handSets(false);
    };
    steps.unreadableFolder = [&unreadable](const std::string& folder) {
        unreadable.push_back(folder.empty() ? "." : folder);
    };
    steps.unreadableArchive = [&unreadable](const std::string& path, const std::string&) {
        unreadable.push_back(path);
    };
    ReadChangeLog(dir, steps, readers);
    if (!stopped())
        handSets(true);
}
