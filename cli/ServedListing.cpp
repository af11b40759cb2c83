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

namespace {

using Clock = std::chrono::steady_clock;

// Rows go in messages of at most this many, so that the first arrive soon
// and none is large.
const size_t RowsPerMessage = 1000;

// How long a watch sleeps at most between two looks at whether it is to
// stop.
const int StopLookMilliseconds = 100;

// Gathers rows into messages of one kind and sends each as it fills.
class Batches
{
public:
    Batches(MessageKind kind, uint64_t request, const std::function<void(const Message&)>& send)
        : m_send(send)
    {
        m_message.kind = kind;
        m_message.request = request;
    }

    void Add(FileRow row)
    {
        m_message.rows.push_back(std::move(row));
        if (m_message.rows.size() >= RowsPerMessage)
            Flush();
    }

    void Flush()
    {
        if (!m_message.rows.empty())
            m_send(m_message);
        m_message.rows.clear();
    }

private:
    Message m_message;
    const std::function<void(const Message&)>& m_send;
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

    void Send(uint64_t request, const std::function<void(const Message&)>& send)
    {
        Batches changed(MessageKind::Changed, request, send);
        Batches gone(MessageKind::Gone, request, send);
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
void NoteTags(const FolderRows& folder, Message& end)
{
    for (const std::string& tag : folder.tagNames)
        if (std::find(end.tags.begin(), end.tags.end(), tag) == end.tags.end())
            end.tags.push_back(tag);
}

// Lists the request's folder into files and sends the rows; the folders
// are watched before they are read.
void ListWatched(const Message& request, const std::atomic<bool>& stop, WorkingDirectory& files,
                 FolderNotices& notices, Message& end,
                 const std::function<void(const Message&)>& send)
{
    Batches rows(MessageKind::Rows, request.request, send);
    const std::string& dir = request.dir;
    files.BeginTree(FromBytes(dir.substr(0, dir.size() > 1 ? dir.size() - 1 : 1).c_str()),
                    request.subfolders);
    const RowChanges none = {[](size_t) {}, [](size_t) {}, [](size_t) {}};
    WalkSteps steps;
    steps.stopped = [&stop] { return stop.load(); };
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

// Sends what changes in files until stop says so.
void Watch(const Message& request, const std::atomic<bool>& stop, WorkingDirectory& files,
           FolderNotices& notices, const std::function<void(const Message&)>& send)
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
    while (!stop.load()) {
        pollfd waiting = {notices.Descriptor(), POLLIN, 0};
        const int ready = poll(&waiting, waiting.fd >= 0 ? 1 : 0, StopLookMilliseconds);
        const Clock::time_point now = Clock::now();
        if (ready > 0) {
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
        touched.Send(request.request, send);
    }
}

void ListUnwatched(const Message& request, const std::atomic<bool>& stop, Message& end,
                   const std::function<void(const Message&)>& send)
{
    Batches rows(MessageKind::Rows, request.request, send);
    WalkSteps steps;
    steps.stopped = [&stop] { return stop.load(); };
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
    if (!stop.load())
        rows.Flush();
}

} // namespace

void ServeListing(const Message& request, const std::atomic<bool>& stop,
                  const std::function<void(const Message&)>& send)
{
    Message end;
    end.kind = MessageKind::End;
    end.request = request.request;
    if (!request.watch) {
        ListUnwatched(request, stop, end, send);
        send(end);
        return;
    }
    FolderNotices notices;
    notices.Start(request.dir);
    WorkingDirectory files;
    ListWatched(request, stop, files, notices, end, send);
    send(end);
    Watch(request, stop, files, notices, send);
}

void ServeLog(const Message& request, const std::atomic<bool>& stop,
              const std::function<void(const Message&)>& send)
{
    Message end;
    end.kind = MessageKind::End;
    end.request = request.request;
    Message revisions;
    revisions.kind = MessageKind::Revisions;
    revisions.request = request.request;
    ChangeLogSteps steps;
    steps.stopped = [&stop] { return stop.load(); };
    steps.subfolders = request.subfolders;
    steps.hand = [&](std::vector<LoggedRevision> batch) {
        for (LoggedRevision& revision : batch) {
            revisions.revisions.push_back(std::move(revision));
            if (revisions.revisions.size() >= RowsPerMessage) {
                send(revisions);
                revisions.revisions.clear();
            }
        }
    };
    steps.unreadableFolder = [&end](const std::string& folder) {
        end.unreadable.push_back(folder);
    };
    steps.unreadableArchive = [&end](const std::string& path, const std::string& archive) {
        end.unreadableArchives.push_back(path);
        end.unreadableArchives.push_back(archive);
    };
    ReadChangeLog(request.dir, steps, LogReaders());
    if (!revisions.revisions.empty() && !stop.load())
        send(revisions);
    send(end);
}
