// The walk of a tree of folders, reading each folder's rows.

#include "TreeWalk.h"

#include "archive_found.h"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>

namespace {

const size_t RowsPerPart = 2000;
// The fewest rows one of the threads that read a folder side by side
// takes: fewer cost more to share than to read.
const size_t RowsPerReader = 250;
// How many rows may be read ahead of the taker.
const size_t RowsAhead = 20000;

} // namespace

bool IsSkippedFolder(const std::string& name)
{
    for (const char* skipped : {ARCHIVE_FOLDER, "CVS", ".git", ".hg", ".svn", ".bzr", "_darcs"})
        if (name == skipped)
            return true;
    return false;
}

namespace {

// The rows of one part of a folder: the names from first, up to size of
// them.
void ReadPart(RowReader& reader, const std::string& bytes, std::vector<std::string>& names,
              size_t first, size_t size, const std::vector<std::string>& lockFiles,
              const WalkSteps& steps, FolderRows& part)
{
    const size_t end = std::min(names.size(), first + size);
    part.rows.reserve(end - first);
    for (size_t i = first; i < end && !steps.stopped(); ++i) {
        part.rows.emplace_back();
        part.rows.back().name = std::move(names[i]);
        if (!steps.namesOnly)
            reader.Read(bytes, part.rows.back(), &part.tagNames, &lockFiles);
    }
}

// Whether a folder of this many rows is read by several threads.
bool ReadSideBySide(const WalkSteps& steps, size_t rows)
{
    return steps.readers > 1 && rows >= 2 * RowsPerReader;
}

// A folder's parts, read side by side by steps.readers threads (each part
// a share of the rows, RowsPerReader to RowsPerPart of them) and handed
// over in their order as each is read; the last part is kept for the
// caller, who hands it over with what it says of the whole folder.
void ReadPartsSideBySide(const std::string& bytes, std::vector<std::string>& names,
                         const std::vector<std::string>& lockFiles, const WalkSteps& steps,
                         FolderRows& last)
{
    const size_t share = (names.size() + steps.readers - 1) / steps.readers;
    const size_t size = std::clamp(share, RowsPerReader, RowsPerPart);
    const size_t count = (names.size() + size - 1) / size;
    // Each part's room is taken here rather than by the thread that reads
    // it: the rows outlive that thread, and the room a thread took in
    // large pieces and another gave up is not all given back to the system.
    std::vector<FolderRows> parts(count);
    for (size_t at = 0; at < count; ++at) {
        parts[at].folder = last.folder;
        parts[at].rows.reserve(std::min(size, names.size() - at * size));
    }
    std::vector<bool> read(count, false);
    std::mutex mutex;
    std::condition_variable came;
    std::atomic<size_t> next{0};
    std::vector<std::thread> readers;
    for (unsigned i = 0; i < std::min<size_t>(steps.readers, count); ++i)
        readers.emplace_back([&] {
            RowReader reader;
            // A part is this thread's alone until it is marked read.
            for (size_t at; (at = next++) < count && !steps.stopped();) {
                ReadPart(reader, bytes, names, at * size, size, lockFiles, steps, parts[at]);
                const std::lock_guard<std::mutex> lock(mutex);
                read[at] = true;
                came.notify_all();
            }
            // A stopped walk's taker may wait for a part no one reads.
            const std::lock_guard<std::mutex> lock(mutex);
            came.notify_all();
        });
    for (size_t at = 0; at + 1 < count && !steps.stopped(); ++at) {
        std::unique_lock<std::mutex> lock(mutex);
        came.wait(lock, [&] { return read[at] || steps.stopped(); });
        if (!read[at] || steps.stopped())
            break;
        FolderRows part = std::move(parts[at]);
        lock.unlock();
        steps.hand(std::move(part));
    }
    for (std::thread& reader : readers)
        reader.join();
    last.rows = std::move(parts.back().rows);
    last.tagNames = std::move(parts.back().tagNames);
}

// Reads one folder of the walk (relative to dir, "" for dir itself): its
// rows, handed over in parts of at most RowsPerPart, the last part with
// the folder's flag of being unreadable; and, when wanted, its sub-folders
// that a walk enters, relative to dir, in name order.
void ReadFolder(RowReader& reader, const std::string& dir, const std::string& name,
                const WalkSteps& steps, std::vector<std::string>* entered)
{
    std::vector<std::string> names, subfolders, lockFiles;
    FolderRows folder;
    folder.folder = name;
    const std::string bytes = name.empty() ? dir : dir + name + "/";
    if (steps.entering)
        steps.entering(name);
    folder.unreadable = !ListFolder(bytes, names, &subfolders, &lockFiles);
    // A large folder goes in parts, so that its first rows show soon.
    if (ReadSideBySide(steps, names.size())) {
        ReadPartsSideBySide(bytes, names, lockFiles, steps, folder);
    } else {
        for (size_t first = 0; first < names.size() && !steps.stopped(); first += RowsPerPart) {
            FolderRows part;
            part.folder = folder.folder;
            ReadPart(reader, bytes, names, first, RowsPerPart, lockFiles, steps, part);
            if (first + RowsPerPart >= names.size()) {
                folder.rows = std::move(part.rows);
                folder.tagNames = std::move(part.tagNames);
            } else {
                steps.hand(std::move(part));
            }
        }
    }
    for (size_t i = 0; entered && steps.subfolders && i < subfolders.size(); ++i)
        if (!IsSkippedFolder(subfolders[i]))
            entered->push_back(name.empty() ? subfolders[i] : name + "/" + subfolders[i]);
    if (!steps.stopped())
        steps.hand(std::move(folder));
}

} // namespace

void WalkTree(const std::string& dir, const std::string& start, const WalkSteps& steps)
{
    RowReader reader;
    // Folders still to walk, the next one last.
    std::vector<std::string> pending = {start};
    std::vector<std::string> entered;
    while (!pending.empty() && !steps.stopped()) {
        const std::string folder = std::move(pending.back());
        pending.pop_back();
        entered.clear();
        ReadFolder(reader, dir, folder, steps, &entered);
        pending.insert(pending.end(), std::make_move_iterator(entered.rbegin()),
                       std::make_move_iterator(entered.rend()));
    }
}

namespace {

// A folder of a walk ahead: read by a reading thread, then handed over by
// the taker, which owns it.
struct FolderTask
{
    std::string folder;
    bool done = false;
    std::vector<FolderRows> parts;
    std::vector<std::unique_ptr<FolderTask>> subfolders; // in the walk's order
};

size_t RowsIn(const std::vector<FolderRows>& parts)
{
    size_t rows = 0;
    for (const FolderRows& part : parts)
        rows += part.rows.size();
    return rows;
}

class AheadWalk
{
public:
    AheadWalk(const std::string& dir, const WalkSteps& steps) : m_dir(dir), m_steps(steps)
    {
        m_local.stopped = [this] { return m_finished.load() || m_steps.stopped(); };
        m_local.entering = steps.entering;
        m_local.subfolders = steps.subfolders;
        m_local.namesOnly = steps.namesOnly;
    }

    void Run(const std::string& start, unsigned readers)
    {
        auto root = std::make_unique<FolderTask>();
        root->folder = start;
        m_todo.push_back(root.get());
        std::vector<std::thread> threads;
        for (unsigned i = 0; i < readers; ++i)
            threads.emplace_back([this] { Read(); });
        HandInOrder(std::move(root));
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_finished = true;
        }
        m_changed.notify_all();
        for (std::thread& thread : threads)
            thread.join();
    }

private:
    // The next folder to read: the nearest in the walk's order, or, while
    // too many rows wait, only the one the taker waits for. Null at the end.
    FolderTask* Next()
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        for (;;) {
            if (m_finished)
                return nullptr;
            auto next = m_todo.end();
            if (!m_todo.empty() && m_heldRows < RowsAhead)
                next = m_todo.end() - 1;
            else if (m_awaited)
                next = std::find(m_todo.begin(), m_todo.end(), m_awaited);
            if (next != m_todo.end()) {
                FolderTask* task = *next;
                m_todo.erase(next);
                return task;
            }
            m_changed.wait(lock);
        }
    }

    void Read()
    {
        RowReader reader;
        std::vector<std::string> entered;
        while (FolderTask* task = Next()) {
            std::vector<FolderRows> parts;
            WalkSteps steps = m_local;
            steps.hand = [&parts](FolderRows part) { parts.push_back(std::move(part)); };
            entered.clear();
            ReadFolder(reader, m_dir, task->folder, steps, &entered);
            std::lock_guard<std::mutex> lock(m_mutex);
            for (std::string& name : entered) {
                task->subfolders.push_back(std::make_unique<FolderTask>());
                task->subfolders.back()->folder = std::move(name);
            }
            for (auto sub = task->subfolders.rbegin(); sub != task->subfolders.rend(); ++sub)
                m_todo.push_back(sub->get());
            m_heldRows += RowsIn(parts);
            task->parts = std::move(parts);
            task->done = true;
            m_changed.notify_all();
        }
    }

    // Takes each folder in the walk's order as soon as it is read.
    void HandInOrder(std::unique_ptr<FolderTask> root)
    {
        m_pending.push_back(std::move(root));
        while (!m_pending.empty() && !m_steps.stopped()) {
            std::unique_ptr<FolderTask> task = std::move(m_pending.back());
            m_pending.pop_back();
            std::vector<FolderRows> parts;
            {
                std::unique_lock<std::mutex> lock(m_mutex);
                m_awaited = task.get();
                m_changed.notify_all();
                m_changed.wait(lock, [&task] { return task->done; });
                m_awaited = nullptr;
                parts = std::move(task->parts);
                m_heldRows -= RowsIn(parts);
            }
            m_changed.notify_all();
            for (FolderRows& part : parts)
                m_steps.hand(std::move(part));
            for (auto sub = task->subfolders.rbegin(); sub != task->subfolders.rend(); ++sub)
                m_pending.push_back(std::move(*sub));
        }
    }

    const std::string& m_dir;
    const WalkSteps& m_steps;
    WalkSteps m_local; // what the reading threads are told and asked
    std::mutex m_mutex;
    std::condition_variable m_changed;
    std::vector<FolderTask*> m_todo; // to be read, the nearest last
    // The folders not yet handed over, the next last: they live until the
    // reading threads have ended, which a stopped walk may leave at work.
    std::vector<std::unique_ptr<FolderTask>> m_pending;
    FolderTask* m_awaited = nullptr;
    size_t m_heldRows = 0;
    std::atomic<bool> m_finished{false};
};

} // namespace

void WalkTreeAhead(const std::string& dir, const std::string& start, const WalkSteps& steps,
                   unsigned readers)
{
    AheadWalk(dir, steps).Run(start, std::max(1u, readers));
}
