// The listed folder or tree, read in the background, and its updates.

#include "TreeScanner.h"

#include "TextBytes.h"
#include "TreeWalk.h"

#include <wx/app.h>
#include <wx/intl.h>
#include <wx/numformatter.h>
#include <wx/window.h>

#include <mutex>

#include <malloc.h>

namespace {

// Folders taken into the list in one go: a few thousand rows, quick enough
// for the window to answer between them.
// How long the window may be held by one slice of a tree's folders, on
// any machine: well within the pause a user notices, with room for the
// list to draw in the same turn.
const std::chrono::milliseconds SliceTime(15);

// The place reads rows on threads of its own, and their batches are freed
// here once taken: what they held stays with those threads' memory, among
// rows that live on, until it is given back to the system.
void GiveBackFreedMemory()
{
    malloc_trim(0);
}

wxString Number(size_t count)
{
    return wxNumberFormatter::ToString(static_cast<long>(count), 0,
                                       wxNumberFormatter::Style_WithThousandsSep);
}

// An update told: rows read again or come, rows that went, or the
// symbolic names met in archives read again.
struct ToldUpdate
{
    std::vector<FileRow> rows;
    bool gone = false;
    std::vector<std::string> tags;
};

} // namespace

struct TreeScanner::Inbox
{
    std::mutex mutex; // guards what follows
    TreeScanner* scanner = nullptr;
    unsigned listing = 0; // the one whose updates are taken
    std::vector<ToldUpdate> updates;
    bool woken = false; // the window's thread is to take them

    // From any thread: the window's thread takes the updates at its next
    // turn.
    void Post(unsigned of, ToldUpdate update, const std::shared_ptr<Inbox>& self)
    {
        const std::lock_guard<std::mutex> lock(mutex);
        if (of != listing || !scanner)
            return;
        updates.push_back(std::move(update));
        if (woken)
            return;
        woken = true;
        wxTheApp->CallAfter([self] { self->Woken(); });
    }

    void Woken()
    {
        TreeScanner* taker;
        {
            const std::lock_guard<std::mutex> lock(mutex);
            woken = false;
            taker = scanner;
        }
        if (taker && taker->TakeUpdates())
            taker->m_rowsUpdated();
    }
};

TreeScanner::TreeScanner(WorkingDirectory& files, FileListView& view, wxStaticText* progress,
                         wxButton* stop, wxStaticText* unreadable, std::function<void()> rowsCame,
                         std::function<void()> rowsUpdated,
                         std::function<void(const std::string&)> listedTwice)
    : m_files(files), m_view(view), m_progress(progress), m_stop(stop), m_unreadable(unreadable),
      m_rowsCame(std::move(rowsCame)), m_rowsUpdated(std::move(rowsUpdated)),
      m_listedTwice(std::move(listedTwice)), m_inbox(std::make_shared<Inbox>()),
      m_work({[this](std::vector<FolderRows>& folders) { TakeFolders(folders); },
              [this] { Ended(); }, [this] { RowsTaken(); },
              [](const FolderRows& folder) { return folder.rows.size() + 1; }},
             SliceTime)
{
    m_inbox->scanner = this;
}

TreeScanner::~TreeScanner()
{
    const std::lock_guard<std::mutex> lock(m_inbox->mutex);
    m_inbox->scanner = nullptr;
}

void TreeScanner::Start(std::shared_ptr<Place> place, const wxString& dir, bool subfolders)
{
    m_work.Stop();
    m_files.BeginTree(dir, subfolders, place->Id());
    m_view.RowsListed();
    m_folders = 0;
    m_failure.clear();
    m_brokeOff = std::make_shared<std::string>();
    const std::string root = std::string(ToBytes(dir)) + "/";
    const RowUpdates updates = UpdatesOfListing();
    m_work.Start([place, root, subfolders, updates,
                  brokeOff = m_brokeOff](BackgroundWork<FolderRows>::Channel& channel) {
        WalkSteps steps;
        steps.stopped = [&channel] { return channel.Stopped(); };
        steps.hand = [&channel](FolderRows folder) { channel.Hand(std::move(folder)); };
        steps.subfolders = subfolders;
        *brokeOff = place->List(root, steps, updates);
    });
    ShowProgress();
    ShowUnreadable();
}

// The updates of the listing before are dropped.
RowUpdates TreeScanner::UpdatesOfListing()
{
    unsigned listing;
    {
        const std::lock_guard<std::mutex> lock(m_inbox->mutex);
        listing = ++m_inbox->listing;
        m_inbox->updates.clear();
    }
    const std::shared_ptr<Inbox> inbox = m_inbox;
    const auto rows = [inbox, listing](std::vector<FileRow> told, bool gone) {
        inbox->Post(listing, {std::move(told), gone, {}}, inbox);
    };
    return {[rows](std::vector<FileRow> told) { rows(std::move(told), false); },
            [rows](std::vector<FileRow> told) { rows(std::move(told), true); },
            [inbox, listing](std::vector<std::string> tags) {
                inbox->Post(listing, {{}, false, std::move(tags)}, inbox);
            }};
}

bool TreeScanner::TakeUpdates()
{
    if (Running())
        return false;
    std::vector<ToldUpdate> taken;
    {
        const std::lock_guard<std::mutex> lock(m_inbox->mutex);
        std::swap(taken, m_inbox->updates);
    }
    if (taken.empty())
        return false;
    const RowChanges tell = m_view.Changes();
    m_view.HoldNewRows();
    for (ToldUpdate& update : taken) {
        for (const std::string& tag : update.tags)
            m_files.AddTagName(FromBytes(tag.c_str()));
        for (FileRow& row : update.rows) {
            if (update.gone)
                m_files.DropRow(row.folder, row.name, tell);
            else
                m_files.PutRow(std::move(row), tell);
        }
    }
    m_view.PlaceNewRows();
    m_view.FitColumns();
    return true;
}

void TreeScanner::Stop()
{
    if (!m_work.Running())
        return;
    m_work.Stop();
    Finished();
}

void TreeScanner::TakeFolders(std::vector<FolderRows>& folders)
{
    const RowChanges tell = m_view.Changes();
    m_view.HoldNewRows();
    for (FolderRows& folder : folders)
        for (const std::string& path : m_files.AddFolder(std::move(folder), tell))
            m_listedTwice(path);
    m_view.PlaceNewRows();
    m_folders += folders.size();
}

// Once a batch is in, the columns, the lines below the list and the
// commands follow it.
void TreeScanner::RowsTaken()
{
    m_view.FitColumnsToNewRows();
    ShowProgress();
    ShowUnreadable();
    m_rowsCame();
}

// The listing ended by itself, whole or broken off.
void TreeScanner::Ended()
{
    GiveBackFreedMemory();
    m_failure = *m_brokeOff;
    Finished();
}

// Rows read again while the tree was read may have changed anywhere: the
// columns are fitted to every row once, after the updates that waited.
void TreeScanner::Finished()
{
    TakeUpdates();
    m_view.FitColumns();
    RowsTaken();
}

void TreeScanner::ShowProgress()
{
    const bool running = m_work.Running();
    if (running)
        m_progress->SetLabel(wxString::Format(
            _("Reading... %s in %s"),
            wxString::Format(wxPLURAL("%s file", "%s files", m_files.Count()),
                             Number(m_files.Count())),
            wxString::Format(wxPLURAL("%s folder", "%s folders", m_folders), Number(m_folders))));
    else if (!m_failure.empty())
        m_progress->SetLabel(
            wxString::Format(_("The listing broke off: %s"), ShownText(m_failure)));
    m_progress->Show(running || !m_failure.empty());
    m_stop->Show(running);
    Relayout();
}

void TreeScanner::ShowUnreadable()
{
    const std::vector<std::string>& folders = m_files.UnreadableFolders();
    m_unreadable->Show(!folders.empty());
    if (folders.empty())
        return;
    m_unreadable->SetLabel(wxString::Format(
        wxPLURAL("%zu folder could not be read", "%zu folders could not be read", folders.size()),
        folders.size()));
    wxString names;
    for (const std::string& folder : folders)
        names += (names.empty() ? "" : "\n") + ShownText(folder);
    m_unreadable->SetToolTip(names);
    Relayout();
}

void TreeScanner::Relayout()
{
    m_progress->GetParent()->Layout();
}
