// The tree below the listed folder, read in the background.

#include "TreeScanner.h"

#include "TextBytes.h"
#include "TreeWalk.h"

#include <wx/intl.h>
#include <wx/numformatter.h>
#include <wx/window.h>

namespace {

// Folders taken into the list in one go: a few thousand rows, quick enough
// for the window to answer between them.
// How long the window may be held by one slice of a tree's folders, on
// any machine: well within the pause a user notices, with room for the
// list to draw in the same turn.
const std::chrono::milliseconds SliceTime(15);

wxString Number(size_t count)
{
    return wxNumberFormatter::ToString(static_cast<long>(count), 0,
                                       wxNumberFormatter::Style_WithThousandsSep);
}

} // namespace

TreeScanner::TreeScanner(WorkingDirectory& files, FileListView& view, wxStaticText* progress,
                         wxButton* stop, wxStaticText* unreadable, std::function<void()> rowsCame,
                         std::function<void(const std::string&)> listedTwice)
    : m_files(files), m_view(view), m_progress(progress), m_stop(stop), m_unreadable(unreadable),
      m_rowsCame(std::move(rowsCame)), m_listedTwice(std::move(listedTwice)),
      m_work({[this](std::vector<FolderRows>& folders) { TakeFolders(folders); },
              [this] { Ended(); }, [this] { RowsTaken(); },
              [](const FolderRows& folder) { return folder.rows.size() + 1; }},
             SliceTime)
{}

void TreeScanner::Start(std::shared_ptr<Place> place, const wxString& dir, bool subfolders,
                        std::function<void(const std::string&)> entering, RowUpdates updates)
{
    m_work.Stop();
    m_files.BeginTree(dir, subfolders);
    m_view.RowsListed();
    m_folders = 0;
    m_failure.clear();
    m_brokeOff = std::make_shared<std::string>();
    const std::string root = std::string(ToBytes(dir)) + "/";
    m_work.Start([place, root, subfolders, entering, updates,
                  brokeOff = m_brokeOff](BackgroundWork<FolderRows>::Channel& channel) {
        WalkSteps steps;
        steps.stopped = [&channel] { return channel.Stopped(); };
        // A stopped walk watches nothing more: another tree may be watched.
        steps.entering = [&channel, &entering](const std::string& folder) {
            if (!channel.Stopped())
                entering(folder);
        };
        steps.hand = [&channel](FolderRows folder) { channel.Hand(std::move(folder)); };
        steps.subfolders = subfolders;
        *brokeOff = place->List(root, steps, updates);
    });
    ShowProgress();
    ShowUnreadable();
}

void TreeScanner::Stop()
{
    if (!m_work.Running())
        return;
    m_work.Stop();
    Finished();
}

void TreeScanner::Hide()
{
    m_work.Stop();
    m_failure.clear();
    m_progress->Hide();
    m_stop->Hide();
    m_unreadable->Hide();
    Relayout();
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
    m_failure = *m_brokeOff;
    Finished();
}

// Rows read again while the tree was read may have changed anywhere: the
// columns are fitted to every row once.
void TreeScanner::Finished()
{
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
