// A place's commands run on a worker, the window that asked waiting.

#include "WaitedWork.h"

#include "KestrowWaiting.h"

#include <wx/dialog.h>
#include <wx/intl.h>
#include <wx/thread.h>
#include <wx/toplevel.h>

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <thread>

namespace {

// How long a call may hold the window before the program's loop runs on
// while it waits.
const std::chrono::milliseconds UnnoticedPause(40);

// The window a wait shows over: the innermost dialog in its loop, else the
// window the work belongs to.
wxWindow* WaitingParent(wxWindow* owner)
{
    // The loop runs on past a match, so the last modal dialog in the list wins. wxWidgets appends
    // top-level windows as they are created, which puts a dialog opened from another one after it.
    wxWindow* parent = owner;
    for (wxWindow* window : wxTopLevelWindows)
        if (auto* dialog = dynamic_cast<wxDialog*>(window); dialog && dialog->IsModal())
            parent = dialog;
    return parent;
}

// The files of an order that was not seen to finish.
ToolProblems NotFinished(const std::vector<FileTarget>& files)
{
    // Built before the work starts, as a fallback that is dropped when the call ends in time, so
    // it names every file of the order and not just those left undone.
    ToolProblems problems;
    problems.Refuse(_("The wait was ended. The command may not have finished for:"));
    for (const FileTarget& file : files)
        problems.Refuse(file.Path());
    return problems;
}

} // namespace

// The base class is initialised before the members, so inner->Tools() is read before inner is
// moved away.
WaitedWork::WaitedWork(std::shared_ptr<FileWork> inner, wxWindow* owner)
    : FileWork(inner->Tools()), m_inner(std::move(inner)), m_owner(owner)
{}

std::shared_ptr<FileWork> WaitedWork::Around(std::shared_ptr<FileWork> inner, wxWindow* owner)
{
    return std::make_shared<WaitedWork>(std::move(inner), owner);
}

// On the main thread this starts a worker, blocks for at most about 40 ms, then shows a modal
// KestrowWaiting. After fallback is returned the worker may still run while the caller's arguments
// are gone, so call must capture by value. Result must be default-constructible, as Shared holds
// one.
template <typename Result>
Result WaitedWork::Waited(std::function<Result(FileWork&)> call, Result fallback)
{
    // A worker may block without stopping the program's loop, and must not open windows, so it
    // makes the call directly.
    if (!wxIsMainThread())
        return call(*m_inner);
    struct Shared
    {
        std::mutex mutex;
        std::condition_variable ended;
        // Atomic although it is set under the mutex, because the function given to KestrowWaiting
        // reads it without locking.
        std::atomic<bool> done{false};
        std::atomic<bool> givenUp{false};
        Result result;
    };
    auto shared = std::make_shared<Shared>();
    std::thread worker([shared, inner = m_inner, call = std::move(call)] {
        WatchForGivingUp(&shared->givenUp);
        Result result = call(*inner);
        // The call itself runs unlocked. Setting done under the lock keeps the notification from
        // falling between the waiting thread's check and its sleep, which would cost the whole
        // pause.
        const std::lock_guard<std::mutex> lock(shared->mutex);
        shared->result = std::move(result);
        shared->done = true;
        shared->ended.notify_all();
    });
    // Most calls end sooner than a pause anyone notices: then no loop runs
    // in between, and the window goes on as if it had made the call itself.
    {
        std::unique_lock<std::mutex> lock(shared->mutex);
        if (shared->ended.wait_for(lock, UnnoticedPause,
                                   [&shared] { return shared->done.load(); })) {
            lock.unlock();
            worker.join();
            return std::move(shared->result);
        }
    }
    const wxString name = m_inner->PlaceName();
    const wxString what =
        name.empty() ? _("Working...") : wxString::Format(_("Waiting for %s..."), name);
    KestrowWaiting waiting(
        WaitingParent(m_owner), what, [shared] { return shared->done.load(); }, shared->givenUp);
    if (waiting.ShowModal() == wxID_OK) {
        // After the join nothing else touches the result, so it can be moved out.
        worker.join();
        return std::move(shared->result);
    }
    // The session ends: the work is left to stop by itself.
    shared->givenUp = true;
    // Destroying a joinable std::thread terminates the program, so it is detached. The worker
    // holds its own pointers to Shared and the inner work, and its late result goes unread.
    worker.detach();
    return fallback;
}

ToolProblems WaitedWork::Run(const WorkOrder& order)
{
    return Waited<ToolProblems>([order](FileWork& work) { return work.Run(order); },
                                NotFinished(order.files));
}

std::vector<FileLook> WaitedWork::Look(const std::vector<FileTarget>& files, uint32_t lookFor,
                                       ToolProblems& problems, const wxString& tag)
{
    struct Looked
    {
        std::vector<FileLook> looks;
        ToolProblems problems;
    };
    // The fallback holds one default FileLook per file because callers index by target:
    // FileCommands::Revert reads looks[i] for targets[i].
    Looked looked = Waited<Looked>(
        [files, lookFor, tag](FileWork& work) {
            Looked result;
            result.looks = work.Look(files, lookFor, result.problems, tag);
            return result;
        },
        {std::vector<FileLook>(files.size()), ToolProblems()});
    problems.Include(looked.problems);
    return looked.looks;
}

bool WaitedWork::ReadPair(const ComparisonRequest& request, ComparedPair& pair,
                          ToolProblems& problems)
{
    struct Read
    {
        bool read = false;
        ComparedPair pair;
        ToolProblems problems;
    };
    // The worker fills this struct and not the caller's pair and problems, whose references could
    // dangle once a wait is ended. They are written below, on the calling thread, and pair is
    // replaced even when nothing was read.
    Read read = Waited<Read>(
        [request](FileWork& work) {
            Read result;
            result.read = work.ReadPair(request, result.pair, result.problems);
            return result;
        },
        Read());
    pair = std::move(read.pair);
    problems.Include(read.problems);
    return read.read;
}

Comparison WaitedWork::CompareWithHead(const FileTarget& file)
{
    return Waited<Comparison>([file](FileWork& work) { return work.CompareWithHead(file); },
                              Comparison());
}

Comparison WaitedWork::CompareRevisions(const FileTarget& file, const wxString& older,
                                        const wxString& newer)
{
    return Waited<Comparison>(
        [file, older, newer](FileWork& work) { return work.CompareRevisions(file, older, newer); },
        Comparison());
}

FileHistory WaitedWork::ReadHistory(const FileTarget& file)
{
    return Waited<FileHistory>([file](FileWork& work) { return work.ReadHistory(file); },
                               FileHistory());
}

SavedRevision WaitedWork::SaveRevision(const FileTarget& file, const wxString& revision,
                                       const wxString& destination)
{
    return Waited<SavedRevision>(
        [file, revision, destination](FileWork& work) {
            return work.SaveRevision(file, revision, destination);
        },
        SavedRevision());
}

MergeResult WaitedWork::Merge(const FileTarget& file, const wxString& older, const wxString& newer)
{
    return Waited<MergeResult>(
        [file, older, newer](FileWork& work) { return work.Merge(file, older, newer); },
        MergeResult());
}

wxString WaitedWork::ArchiveToRead(const FileTarget& file, wxString& copyFolder, wxString& problem)
{
    struct Found
    {
        wxString archive;
        wxString copyFolder;
        wxString problem;
    };
    const Found found = Waited<Found>(
        [file](FileWork& work) {
            Found result;
            result.archive = work.ArchiveToRead(file, result.copyFolder, result.problem);
            return result;
        },
        Found());
    copyFolder = found.copyFolder;
    problem = found.problem;
    return found.archive;
}

void WaitedWork::ExportTag(const std::vector<TagFile>& files, const wxString& tag,
                           ToolProblems& problems)
{
    problems.Include(Waited<ToolProblems>(
        [files, tag](FileWork& work) {
            ToolProblems result;
            work.ExportTag(files, tag, result);
            return result;
        },
        ToolProblems()));
}

void WaitedWork::ReadLog(const std::string& dir, const ChangeLogSteps& steps)
{
    // This call gets no worker and no waiting window: it holds the calling thread until the inner
    // ReadLog returns, so a caller whose loop must go on has to be on a worker already.
    m_inner->ReadLog(dir, steps);
}

bool WaitedWork::RunTaking(const WorkOrder& order, ToolProblems& problems)
{
    struct Taken
    {
        bool took = false;
        ToolProblems problems;
    };
    // The fallback also has took as false, so false together with NotFinished's entries does not
    // prove that nothing was taken.
    const Taken taken = Waited<Taken>(
        [order](FileWork& work) {
            Taken result;
            result.took = work.RunTaking(order, result.problems);
            return result;
        },
        {false, NotFinished(order.files)});
    problems.Include(taken.problems);
    return taken.took;
}
