// The agent's listings and the watching that follows them.

#include "ServedListing.h"

#include "ChangeLog.h"
#include "TreeWalk.h"

#include <algorithm>
#include <utility>

using namespace protocol;

namespace {

// Rows go in messages of at most this many, so that the first arrive soon
// and none is large.
const size_t RowsPerMessage = 1000;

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

// The folder's symbolic names go with the End, each once.
void NoteTags(const FolderRows& folder, Listed& end)
{
    for (const std::string& tag : folder.tagNames)
        if (std::find(end.tags.begin(), end.tags.end(), tag) == end.tags.end())
            end.tags.push_back(tag);
}

// The steps of a walk that sends its rows and notes its end.
WalkSteps SendingSteps(const List& request, const Stop& stop, Batches<Rows>& rows, Listed& end)
{
    WalkSteps steps;
    steps.stopped = [&stop] { return stop.IsSet(); };
    steps.subfolders = request.subfolders;
    steps.hand = [&rows, &end](FolderRows folder) {
        if (folder.unreadable)
            end.unreadable.push_back(folder.folder);
        NoteTags(folder, end);
        for (FileRow& row : folder.rows) {
            row.folder = folder.folder;
            rows.Add(std::move(row));
        }
    };
    return steps;
}

// Rows told in one go are sent in messages of one kind, as many as they
// take.
template <typename Kind> std::function<void(std::vector<FileRow>)> Sending(const SendMessage& send)
{
    return [send](std::vector<FileRow> told) {
        Batches<Kind> batches(send);
        for (FileRow& row : told)
            batches.Add(std::move(row));
        batches.Flush();
    };
}

void ListUnwatched(const List& request, const Stop& stop, Listed& end, const SendMessage& send)
{
    Batches<Rows> rows(send);
    WalkTree(request.dir, std::string(), SendingSteps(request, stop, rows, end));
    if (!stop.IsSet())
        rows.Flush();
}

} // namespace

void ServeListing(const List& request, const Stop& stop, const SendMessage& send)
{
    Listed end;
    ListUnwatched(request, stop, end, send);
    send(std::move(end));
}

std::shared_ptr<LiveListing> WatchedListing(const List& request, const SendMessage& send)
{
    return std::make_shared<LiveListing>(request.dir, request.subfolders,
                                         RowUpdates{Sending<Changed>(send), Sending<Gone>(send)});
}

void ServeWatchedListing(const List& request, LiveListing& live, const Stop& stop,
                         const SendMessage& send)
{
    Listed end;
    {
        Batches<Rows> rows(send);
        live.List(SendingSteps(request, stop, rows, end));
        rows.Flush();
    }
    send(std::move(end));
    if (!stop.IsSet())
        live.Watch();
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
