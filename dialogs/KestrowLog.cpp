// The log window's behaviour.

#include "KestrowLog.h"

#include "ChangeSetPatch.h"
#include "ColumnFitter.h"
#include "Comparisons.h"
#include "DialogParts.h"
#include "KestrowComparisonWindow.h"
#include "KestrowHistory.h"
#include "Messages.h"
#include "TextBytes.h"

#include <wx/filedlg.h>
#include <wx/intl.h>

#include <algorithm>
#include <optional>
#include <thread>

// Nothing is read yet: the constructor only wires up the two callbacks, TakeSnapshots for batches
// of results and ReadingEnded for the end. OnInitDialog starts the reading.
KestrowLog::KestrowLog(wxWindow* parent, const wxString& dir, bool subfolders,
                       std::shared_ptr<FileWork> work, int& comparisonFilesWidth)
    : LogWindow(parent), m_dir(dir), m_subfolders(subfolders), m_work(std::move(work)),
      m_comparisonFilesWidth(comparisonFilesWidth), m_sets(new ChangeSetListModel),
      m_files(new SetFilesModel),
      m_reading({[this](std::vector<Snapshot>& snapshots) { TakeSnapshots(snapshots); },
                 [this] { ReadingEnded(); }})
{
    m_listSets->AssociateModel(m_sets.get());
    m_listFiles->AssociateModel(m_files.get());
}

KestrowLog::~KestrowLog()
{
    // Stopped before anything is taken apart, because the callbacks given to m_reading use this
    // window's lists, models and labels.
    m_reading.Stop();
    // The models read the log, which goes before the lists do.
    m_listFiles->AssociateModel(nullptr);
    m_listSets->AssociateModel(nullptr);
}

void KestrowLog::OnInitDialog(wxInitDialogEvent&)
{
    SetTitle(TitleAt(wxString::Format(_("Log of %s"), m_dir), m_work->PlaceName()));
    // The folder goes to ReadLog as a prefix ending in a slash; OnSavePatch builds the same form
    // for the patch.
    const std::string dir = std::string(ToBytes(m_dir)) + "/";
    // The task captures copies and not this, so it needs no member of the window while it runs,
    // and its own shared pointer keeps the FileWork alive. Results come back only through the
    // channel.
    const bool subfolders = m_subfolders;
    const std::shared_ptr<FileWork> work = m_work;
    m_reading.Start([dir, subfolders, work](BackgroundWork<Snapshot>::Channel& channel) {
        ReadChangeSets([&work, &dir](const ChangeLogSteps& steps) { work->ReadLog(dir, steps); },
                       subfolders, [&channel] { return channel.Stopped(); },
                       [&channel](Snapshot snapshot) { channel.Hand(std::move(snapshot)); });
    });
    ShowProgress();
    EnableButtons();
    m_listSets->SetFocus();
}

// Only the newest snapshot counts: each holds every set read so far.
void KestrowLog::TakeSnapshots(std::vector<Snapshot>& snapshots)
{
    // An empty batch leaves the log shown as it is; back() below needs at least one element.
    if (snapshots.empty())
        return;
    m_log = snapshots.back();
    snapshots.clear();
    ShowSets();
    ShowProgress();
}

void KestrowLog::ReadingEnded()
{
    ShowProgress();
}

void KestrowLog::OnStop(wxCommandEvent&)
{
    // What was read so far stays in m_log and on show. m_stopped only changes the wording of the
    // progress line.
    m_reading.Stop();
    m_stopped = true;
    ShowProgress();
}

// The sets again, the one selected kept selected while it is shown.
void KestrowLog::ShowSets()
{
    // The selection is remembered by the set's name and not by its row, as a new snapshot or a
    // narrower search can move the set to another row.
    const ChangeSet* selected = SelectedSet();
    const std::optional<ChangeSetName> name =
        selected ? std::optional<ChangeSetName>(*selected) : std::nullopt;
    // Text that ParseUtcTime does not accept leaves limited false, and the sets are then shown
    // without a date limit.
    int64_t since = 0;
    const bool limited = ParseUtcTime(std::string(m_textSince->GetValue().utf8_str()), since);
    m_sets->Show(m_log, m_searchSets->GetValue().Lower(), limited, since);
    // The newest set is selected when the first come, so that its files
    // show at once.
    const int row = !name ? (m_selectedOnce ? -1 : 0) : m_sets->RowOf(*name);
    // With no set selected, row is 0 until a first selection has been made and -1 afterwards, so a
    // later snapshot does not force a selection back. If the first snapshot shows no sets, row 0
    // fails the count check, m_selectedOnce stays false and the next snapshot tries again.
    if (row >= 0 && static_cast<unsigned>(row) < m_sets->Count()) {
        m_listSets->Select(m_sets->GetItem(static_cast<unsigned>(row)));
        m_selectedOnce = true;
    }
    // Measured when the first sets come and once all are read, not at
    // every step between.
    if (!m_fitted || (m_log && m_log->complete && m_fitted != m_log.get())) {
        FitColumns(m_listSets, m_sets->Count(), ChangeSetListModel::ColumnMessage,
                   [this](unsigned row, unsigned column) { return m_sets->CellText(row, column); });
        // Staying null while no rows are shown makes the next call measure again. Once the
        // complete log has been measured with rows, its own address is kept here, so later
        // searches leave the widths alone.
        m_fitted = m_sets->Count() > 0 ? m_log.get() : nullptr;
    }
    // Called whatever happened to the selection, so that the message, files and buttons also
    // follow when the selected set has been filtered out.
    ShowFiles();
}

// Every column fits its texts (the ones shown) and its heading; the
// stretching one takes the room the others leave.
void KestrowLog::FitColumns(wxDataViewCtrl* list, unsigned rows, unsigned stretching,
                            const std::function<wxString(unsigned, unsigned)>& text)
{
    ColumnFitter fitter(list);
    int others = 0;
    int needed = 0;
    for (unsigned column = 0; column < list->GetColumnCount(); ++column) {
        wxDataViewColumn* shown = list->GetColumn(column);
        // The text callback expects the model's column number, which is not the loop's position in
        // the list.
        const unsigned model = shown->GetModelColumn();
        const int width =
            std::max(fitter.Heading(shown->GetTitle()), fitter.WidestCell(rows, [&](size_t row) {
                return text(static_cast<unsigned>(row), model);
            }));
        if (model == stretching) {
            needed = width;
            continue;
        }
        shown->SetWidth(width);
        others += width;
    }
    // Here stretching serves as a position in the list, while the loop compares it with model
    // columns, so the two numbers must agree for that column.
    list->GetColumn(stretching)
        ->SetWidth(ColumnFitter::Stretching(list->GetClientSize().GetWidth(), others, needed));
}

void KestrowLog::ShowFiles()
{
    const ChangeSet* set = SelectedSet();
    // ChangeValue, unlike SetValue, sends no text event. Without a set the message is emptied.
    m_textMessage->ChangeValue(set ? ShownText(set->message) : wxString());
    m_files->Show(set);
    FitColumns(m_listFiles, m_files->Count(), SetFilesModel::ColumnFrom,
               [this](unsigned row, unsigned column) { return m_files->CellText(row, column); });
    EnableButtons();
}

void KestrowLog::ShowProgress()
{
    const size_t sets = m_log ? m_log->sets.size() : 0;
    const size_t revisions = m_log ? m_log->revisions : 0;
    const wxString counts =
        wxString::Format(wxPLURAL("%zu change", "%zu changes", sets), sets) + ", " +
        wxString::Format(wxPLURAL("%zu revision", "%zu revisions", revisions), revisions);
    wxString line;
    // Running is asked first, so "Stopped" appears only once the reading has ended. One set of
    // three revisions reads "Reading the archives: 1 change, 3 revisions so far", and later just
    // "1 change, 3 revisions".
    if (m_reading.Running())
        line = wxString::Format(_("Reading the archives: %s so far"), counts);
    else if (m_stopped)
        line = wxString::Format(_("Stopped: %s"), counts);
    else
        line = counts;
    const size_t unreadable = m_log ? m_log->unreadable.size() : 0;
    if (unreadable > 0)
        line +=
            "; " + wxString::Format(wxPLURAL("%zu archive or folder cannot be read",
                                             "%zu archives or folders cannot be read", unreadable),
                                    unreadable);
    m_staticProgress->SetLabel(line);
    m_btnStop->Show(m_reading.Running());
    // The label's length and the button's presence have both changed, so the row is laid out
    // again.
    m_staticProgress->GetContainingSizer()->Layout();
}

void KestrowLog::OnSearch(wxCommandEvent&)
{
    // Filters the log already in memory without reading again; m_log can still be null if the user
    // types before the first snapshot.
    ShowSets();
}

void KestrowLog::OnSince(wxCommandEvent&)
{
    ShowSets();
}

void KestrowLog::OnSetSelected(wxDataViewEvent&)
{
    ShowFiles();
}

void KestrowLog::OnFileSelected(wxDataViewEvent&)
{
    EnableButtons();
}

const ChangeSet* KestrowLog::SelectedSet() const
{
    const wxDataViewItem item = m_listSets->GetSelection();
    if (!item.IsOk())
        return nullptr;
    const unsigned row = m_sets->GetRow(item);
    return row < m_sets->Count() ? &m_sets->Set(row) : nullptr;
}

// The selected file; a set of one file has it selected without a choice.
const LoggedRevision* KestrowLog::SelectedFile() const
{
    const wxDataViewItem item = m_listFiles->GetSelection();
    // Row 0 stands in when nothing is selected, and the test below accepts it only for a set of
    // exactly one file. With three files and no selection the result is null.
    const unsigned row = item.IsOk() ? m_files->GetRow(item) : 0;
    if (row < m_files->Count() && (item.IsOk() || m_files->Count() == 1))
        return &m_files->File(row);
    return nullptr;
}

void KestrowLog::EnableButtons()
{
    const LoggedRevision* file = SelectedFile();
    m_btnSavePatch->Enable(SelectedSet() != nullptr);
    m_btnHistory->Enable(file != nullptr);
    // The built-in window shows a whole set, so a selected set is enough; a comparison program
    // needs one file with an earlier revision to compare from.
    m_btnChanges->Enable(UsesBuiltInComparison(m_work->Tools()) ? SelectedSet() != nullptr
                                                                : file && !file->from.empty());
}

FileTarget KestrowLog::TargetOf(const LoggedRevision& file) const
{
    // With m_dir "/w", folder "src" and name "a.c" give the folder "/w/src"; an empty folder gives
    // "/w" without a trailing slash.
    return {file.folder.empty() ? m_dir : m_dir + "/" + FromBytes(file.folder.c_str()),
            FromBytes(file.name.c_str())};
}

// In the built-in window, every file of the set, from the selected one
// on; a comparison program gets the selected file.
void KestrowLog::OnChanges(wxCommandEvent&)
{
    const ChangeSet* set = SelectedSet();
    const LoggedRevision* file = SelectedFile();
    if (set && UsesBuiltInComparison(m_work->Tools())) {
        std::vector<ComparisonRequest> requests;
        size_t first = 0;
        // Each file adds one request, so first is the selected file's index: 1 for the second of
        // three. It stays 0 when no file is selected.
        for (const LoggedRevision& each : set->files) {
            if (file && each.Path() == file->Path())
                first = requests.size();
            requests.push_back({TargetOf(each), each.Path(), FromBytes(each.from.c_str()),
                                FromBytes(each.revision.c_str())});
        }
        OpenComparisons(this, m_work, m_dir, std::move(requests), first, m_work->Tools().diffOrder,
                        m_comparisonFilesWidth);
        return;
    }
    if (!file || file->from.empty())
        return;
    const FileTarget target = TargetOf(*file);
    const Comparison comparison =
        m_work->CompareRevisions(target, file->from, wxString(file->revision));
    // Problems are reported first, and the comparison is opened all the same.
    ReportProblems(this, comparison.problems);
    OpenComparison(this, target, comparison, file->from, file->revision, m_work->Tools().diffOrder,
                   m_work->PlaceName());
}

void KestrowLog::OnSavePatch(wxCommandEvent&)
{
    const ChangeSet* set = SelectedSet();
    if (!set)
        return;
    wxFileDialog chooser(this, _("Save as patch"), m_dir, "changes.patch",
                         _("Patches (*.patch;*.diff)|*.patch;*.diff|All files (*)|*"),
                         wxFD_SAVE | wxFD_OVERWRITE_PROMPT);
    if (chooser.ShowModal() != wxID_OK)
        return;
    const ChangeSetPatch patch =
        MakeChangeSetPatch(*m_work, std::string(ToBytes(m_dir)) + "/", *set);
    // Problems met while making the patch do not keep it from being saved.
    ReportProblems(this, patch.problems);
    if (!SaveTextAs(patch.text, chooser.GetPath()).failure.empty())
        ShowMessage(this,
                    wxString::Format(_("The patch could not be saved as %s."), chooser.GetPath()));
}

void KestrowLog::OnHistory(wxCommandEvent&)
{
    const LoggedRevision* file = SelectedFile();
    if (!file)
        return;
    // No graph width is passed, so the history dialog gets 0 and fits the column itself.
    KestrowHistory history(this, TargetOf(*file), m_work);
    history.ShowModal();
}

void KestrowLog::OnClose(wxCommandEvent&)
{
    // The destructor calls Stop again, and OnStop may have called it before, so Stop has to bear
    // repeated calls.
    m_reading.Stop();
    EndModal(wxID_CANCEL);
}
