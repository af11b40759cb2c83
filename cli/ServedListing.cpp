// The agent's listings and the watching that follows them.

#include "ServedListing.h"

#include "ChangeLog.h"
#include "FolderNotices.h"
#include "Refresher.h"
#include "TextBytes.h"
#include "TreeWalk.h"
#include "WorkingDirectory.h"

#include <algorithm>
#include <chrono>
#include <ctime>
#include <set>
#include <thread>
#include <utility>

#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

using namespace protocol;

namespace {

using Clock = std::chrono::steady_clock;

// Rows go in messages of at most this many, so that the first arrive soon
// and none is large.
const size_t RowsPerMessage = 1000;

// How long a watch sleeps at most between two looks at whether it is to
// stop.
const int StopLookMilliseconds = 100;

// Gathers rows into messages of one kind (Rows, Changed, Gone) and sends
// each as it fills.
template <typename Kind> class Batches
{
public:
    explicit Batches(const SendMessage& send) : m_send(send) {}

    void Add(FileRow row)
    {
        m_rows.push_back(std::move(row));
        if (m_rows.size() >= RowsPerMessage)
            Flush();
    }

    void Flush()
    {
        if (!m_rows.empty())
            m_send(Kind{std::move(m_rows)});
        m_rows.clear();
    }

private:
    std::vector<FileRow> m_rows;
    const SendMessage& m_send;
};

using FileKey = std::pair<std::string, std::string>; // folder, name

// The files a change touched, told as it goes; what they are once it is
// done is sent: their rows, or that they went.
class TouchedRows
{
public:
    explicit TouchedRows(const WorkingDirectory& files) : m_files(files) {}

    RowChanges Changes()
    {
        const auto note = [this](size_t row) {
            m_keys.emplace(m_files.Row(row).folder, m_files.Row(row).name);
        };
        return {[](size_t) {}, note, note,
                [this](const FileRow& row) { m_keys.emplace(row.folder, row.name); }};
    }

    void Send(const SendMessage& send)
    {
        Batches<Changed> changed(send);
        Batches<Gone> gone(send);
        for (const auto& [folder, name] : m_keys) {
            const size_t row = m_files.Find(folder.empty() ? name : folder + "/" + name);
            if (row != WorkingDirectory::npos) {
                changed.Add(m_files.Row(row));
                continue;
            }
            FileRow went;
            went.folder = folder;
            went.name = name;
            gone.Add(std::move(went));
        }
        changed.Flush();
        gone.Flush();
        m_keys.clear();
    }

private:
    const WorkingDirectory& m_files;
    std::set<FileKey> m_keys;
};

// The folder's symbolic names go with the End, each once.
void NoteTags(const FolderRows& folder, Listed& end)
{
    for (const std::string& tag : folder.tagNames)
        if (std::find(end.tags.begin(), end.tags.end(), tag) == end.tags.end())
            end.tags.push_back(tag);
}

// Lists the request's folder into files and sends the rows; the folders
// are watched before they are read.
void ListWatched(const List& request, const Stop& stop, WorkingDirectory& files,
                 FolderNotices& notices, Listed& end, const SendMessage& send)
{
    Batches<Rows> rows(send);
    const std::string& dir = request.dir;
    files.BeginTree(FromBytes(dir.substr(0, dir.size() > 1 ? dir.size() - 1 : 1).c_str()),
                    request.subfolders);
    const RowChanges none = {[](size_t) {}, [](size_t) {}, [](size_t) {}};
    WalkSteps steps;
    steps.stopped = [&stop] { return stop.IsSet(); };
    steps.entering = [&notices](const std::string& folder) { notices.WatchFolder(folder); };
    steps.subfolders = request.subfolders;
    steps.hand = [&](FolderRows folder) {
        if (folder.unreadable)
            end.unreadable.push_back(folder.folder);
        NoteTags(folder, end);
        for (FileRow row : folder.rows) {
            row.folder = folder.folder;
            rows.Add(std::move(row));
        }
        files.AddFolder(std::move(folder), none);
    };
    WalkTree(dir, std::string(), steps);
    rows.Flush();
}

// Brings the rows up to date with what the notices say was touched.
void ReadTouched(WorkingDirectory& files, const TouchedFiles& touched, const RowChanges& tell,
                 const FolderWatch& watch)
{
    if (touched.everything) {
        files.Relist(tell, watch);
        for (size_t row : files.RefreshChangedRows())
            tell.changed(row);
        return;
    }
    for (const std::string& folder : touched.folders)
        files.RelistFolder(folder, tell, watch);
    files.RefreshNames(std::vector<std::string>(touched.names.begin(), touched.names.end()), tell);
}

// Sends what changes in files until stop is set.
void Watch(const Stop& stop, WorkingDirectory& files, FolderNotices& notices,
           const SendMessage& send)
{
    TouchedRows touched(files);
    const FolderWatch watch = {
        [&notices](const std::string& folder) { notices.WatchFolder(folder); },
        [&notices](const std::string& folder) { notices.ForgetFolder(folder); }};
    const auto reportDelay = std::chrono::milliseconds(TreeWatcher::ReportDelay);
    const auto pollDelay = std::chrono::seconds(Refresher::TreePollTicks);
    Clock::time_point noticed = Clock::time_point::max();
    Clock::time_point lastTick = Clock::now();
    Clock::time_point lastPoll = Clock::now();
    while (!stop.IsSet()) {
        pollfd waiting[2] = {{stop.Descriptor(), POLLIN, 0}, {notices.Descriptor(), POLLIN, 0}};
        const int ready = poll(waiting, notices.Descriptor() >= 0 ? 2 : 1, StopLookMilliseconds);
        const Clock::time_point now = Clock::now();
        if (ready > 0 && waiting[1].revents) {
            notices.Read();
            noticed = std::min(noticed, now);
        }
        if (now - noticed >= reportDelay) {
            noticed = Clock::time_point::max();
            ReadTouched(files, notices.Take(), touched.Changes(), watch);
        }
        if (now - lastPoll >= pollDelay) {
            lastPoll = now;
            for (const std::string& folder : notices.Unwatched()) {
                files.RelistFolder(folder, touched.Changes(), watch);
                files.RefreshFolder(folder, touched.Changes());
            }
        }
        if (now - lastTick >= std::chrono::seconds(1)) {
            lastTick = now;
            const RowChanges tell = touched.Changes();
            for (size_t row : files.RefreshAgedLockFiles(time(nullptr)))
                tell.changed(row);
        }
        touched.Send(send);
    }
}

void ListUnwatched(const List& request, const Stop& stop, Listed& end, const SendMessage& send)
{
    Batches<Rows> rows(send);
    WalkSteps steps;
    steps.stopped = [&stop] { return stop.IsSet(); };
    steps.subfolders = request.subfolders;
    steps.hand = [&](FolderRows folder) {
        if (folder.unreadable)
            end.unreadable.push_back(folder.folder);
        NoteTags(folder, end);
        for (FileRow& row : folder.rows) {
            row.folder = folder.folder;
            rows.Add(std::move(row));
        }
    };
    WalkTree(request.dir, std::string(), steps);
    if (!stop.IsSet())
        rows.Flush();
}

} // namespace

Stop::Stop() : m_fd(eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK))
{}

Stop::~Stop()
{
    if (m_fd >= 0)
        close(m_fd);
}

void Stop::Set()
{
    m_set = true;
    const uint64_t one = 1;
    if (m_fd >= 0 && write(m_fd, &one, sizeof one) < 0)
        return; // the flag is set; a watch sees it within its next look
}

void ServeListing(const List& request, const Stop& stop, const SendMessage& send)
{
    Listed end;
    if (!request.watch) {
        ListUnwatched(request, stop, end, send);
        send(std::move(end));
        return;
    }
    FolderNotices notices;
    notices.Start(request.dir);
    WorkingDirectory files;
    ListWatched(request, stop, files, notices, end, send);
    send(std::move(end));
    Watch(stop, files, notices, send);
}

void ServeLog(const Log& request, FileWork& work, const Stop& stop, const SendMessage& send)
{
    Logged end;
    Revisions revisions;
    ChangeLogSteps steps;
    steps.stopped = [&stop] { return stop.IsSet(); };
    steps.subfolders = request.subfolders;
    steps.hand = [&](std::vector<LoggedRevision> batch) {
        for (LoggedRevision& revision : batch) {
            revisions.revisions.push_back(std::move(revision));
            if (revisions.revisions.size() >= RowsPerMessage) {
                send(std::move(revisions));
                revisions.revisions.clear();
            }
        }
    };
    steps.unreadableFolder = [&end](const std::string& folder) {
        end.unreadable.push_back(folder);
    };
    steps.unreadableArchive = [&end](const std::string& path, const std::string& archive) {
        end.archives.push_back({path, archive});
    };
    work.ReadLog(request.dir, steps);
    if (!revisions.revisions.empty() && !stop.IsSet())
        send(std::move(revisions));
    send(std::move(end));
}
