// Reading every revision below a folder from its archives, and grouping
// them into change sets.

#include "ChangeLog.h"

#include "Annotate.h"
#include "TreeWalk.h"
#include "archive_found.h"

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <ctime>
#include <deque>
#include <mutex>
#include <thread>
#include <unordered_map>
#include <unordered_set>

namespace {

// What rlog prints for a revision checked in without a message.
const char* const EmptyLogMessage = "*** empty log message ***";

// A date as the archive notes give it ("YYYY/MM/DD HH:MM:SS", UTC) in
// seconds; 0 for one that is not.
int64_t SecondsOf(const std::string& date)
{
    std::tm parts{};
    if (std::sscanf(date.c_str(), "%d/%d/%d %d:%d:%d", &parts.tm_year, &parts.tm_mon,
                    &parts.tm_mday, &parts.tm_hour, &parts.tm_min, &parts.tm_sec) != 6)
        return 0;
    parts.tm_year -= 1900;
    parts.tm_mon -= 1;
    return static_cast<int64_t>(timegm(&parts));
}

std::string MessageOf(std::string log)
{
    if (!log.empty() && log.back() == '\n')
        log.pop_back();
    return log.empty() ? EmptyLogMessage : log;
}

bool Earlier(const LoggedRevision& a, const LoggedRevision& b)
{
    if (a.date != b.date)
        return a.date < b.date;
    if (a.folder != b.folder || a.name != b.name)
        return a.Path() < b.Path();
    return a.revision < b.revision;
}

} // namespace

std::vector<ChangeSet> GroupChangeSets(std::vector<LoggedRevision> revisions)
{
    std::sort(revisions.begin(), revisions.end(), Earlier);
    std::vector<ChangeSet> sets;
    std::vector<std::unordered_set<std::string>> pathsOfSet;
    std::unordered_map<std::string, size_t> openSet; // by author and message
    for (LoggedRevision& revision : revisions) {
        const std::string key = revision.author + '\0' + revision.message;
        std::string path = revision.Path();
        const auto open = openSet.find(key);
        const bool joins = open != openSet.end() &&
                           revision.date - sets[open->second].latest <= ChangeSetWindow &&
                           !pathsOfSet[open->second].count(path);
        if (!joins) {
            ChangeSet begun;
            begun.latest = revision.date;
            begun.author = revision.author;
            begun.message = revision.message;
            sets.push_back(std::move(begun));
            pathsOfSet.emplace_back();
            openSet[key] = sets.size() - 1;
        }
        const size_t index = joins ? open->second : sets.size() - 1;
        sets[index].latest = std::max(sets[index].latest, revision.date);
        pathsOfSet[index].insert(std::move(path));
        sets[index].files.push_back(std::move(revision));
    }
    for (ChangeSet& set : sets)
        std::sort(
            set.files.begin(), set.files.end(),
            [](const LoggedRevision& a, const LoggedRevision& b) { return a.Path() < b.Path(); });
    std::reverse(sets.begin(), sets.end());
    std::stable_sort(sets.begin(), sets.end(),
                     [](const ChangeSet& a, const ChangeSet& b) { return a.latest > b.latest; });
    return sets;
}

std::vector<ChangeSet> ChangeSetsSince(std::vector<ChangeSet> sets, int64_t since)
{
    sets.erase(std::remove_if(sets.begin(), sets.end(),
                              [since](const ChangeSet& set) { return set.latest < since; }),
               sets.end());
    return sets;
}

bool ReadFileRevisions(const std::string& dir, const std::string& name,
                       std::vector<LoggedRevision>& revisions)
{
    char archive[4096];
    const ArchiveFound found = find_archive(dir.c_str(), name.c_str(), archive, sizeof archive);
    if (found == ARCHIVE_FOUND_NONE)
        return true;
    RevisionNotes notes;
    std::string error;
    if (found != ARCHIVE_FOUND_FILE || !ReadRevisionNotes(archive, notes, error))
        return false;
    for (auto& [number, note] : notes.revisions) {
        LoggedRevision revision;
        revision.name = name;
        revision.revision = number;
        revision.from = std::move(note.predecessor);
        revision.date = SecondsOf(note.date);
        revision.author = std::move(note.author);
        revision.message = MessageOf(std::move(note.log));
        revisions.push_back(std::move(revision));
    }
    return true;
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
            m_readAdded.notify_all();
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
                m_readAdded.wait_for(lock, std::chrono::milliseconds(100),
                                     [this] { return Done() || m_read.size() >= BatchSize; });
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
    std::vector<LoggedRevision> m_read;
    std::vector<std::string> m_unreadableFolders;
    std::vector<ArchiveJob> m_unreadableArchives;
};

} // namespace

void ReadChangeLog(const std::string& dir, const ChangeLogSteps& steps, unsigned readers)
{
    LogReading(dir, steps).Run(readers);
}
