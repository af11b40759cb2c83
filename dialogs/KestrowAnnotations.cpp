// The annotate window's behaviour.

#include "KestrowAnnotations.h"

#include "ColumnFitter.h"
#include "Comparisons.h"
#include "DialogParts.h"
#include "KestrowComparisonWindow.h"
#include "Messages.h"
#include "RcsNames.h"
#include "TemporaryFiles.h"
#include "TextBytes.h"

#include <wx/settings.h>

#include <algorithm>

KestrowAnnotations::KestrowAnnotations(wxWindow* parent, const FileTarget& file,
                                       const wxString& revision, std::shared_ptr<FileWork> work)
    : Annotations(parent), m_file(file), m_revision(revision), m_work(std::move(work))
{
    SetTitle(TitleAt(GetTitle(), m_work->PlaceName()));
}

int KestrowAnnotations::ShowModal()
{
    // A failed read has already shown its message, and the window never appears; the caller gets
    // the same wxID_CANCEL as from a window that was closed.
    if (!ReadAnnotations())
        return wxID_CANCEL;
    m_listLines->AssociateModel(m_model.get());
    SizeColumns();
    // An empty revision has no row to select. The call below then finds no note, empties the log
    // text and disables the changes button.
    if (m_model->Count() > 0)
        m_listLines->Select(m_model->GetItem(0));
    ShowSelectedRevision();
    m_listLines->SetFocus();
    return Annotations::ShowModal();
}

// The window is not on the screen yet: messages go over the parent.
bool KestrowAnnotations::ReadAnnotations()
{
    wxString copyFolder;
    wxString problem;
    // An empty result means there is nothing to read, with the reason in problem. A name left in
    // copyFolder is a folder this method has to remove.
    const wxString archive = m_work->ArchiveToRead(m_file, copyFolder, problem);
    if (archive.empty()) {
        ShowMessage(GetParent(), problem);
        return false;
    }
    const std::string path(ToBytes(archive));
    std::vector<AnnotatedLine> lines;
    std::string error;
    // The notes are read only when the annotating succeeded, so error still tells of the first
    // step that failed. Both read the same archive, so that the revisions of the lines can be
    // looked up in m_notes.
    const bool read = AnnotateArchive(path, m_revision.ToStdString(), lines, error) &&
                      ReadRevisionNotes(path, m_notes, error);
    // Removed before the result is looked at, so that the folder goes after a failed read as well.
    // Nothing below needs the archive: lines and m_notes hold what was read.
    if (!copyFolder.empty())
        RemoveCopyFolder(copyFolder);
    if (!read) {
        ShowMessage(GetParent(), FromBytes(error.c_str()));
        return false;
    }
    m_model = new AnnotationModel(lines, wxSystemSettings::GetColour(wxSYS_COLOUR_LISTBOX),
                                  wxSystemSettings::GetColour(wxSYS_COLOUR_HIGHLIGHT));
    m_staticFile->SetLabel(VisibleText(m_file.name));
    // With no revision asked for, the label shows the one the notes give as checked out, which is
    // why m_notes must be filled first.
    m_staticRevision->SetLabel(
        VisibleText(m_revision.empty() ? wxString(m_notes.checkedOut) : m_revision));
    return true;
}

// Every column fits its texts and its heading; the text column takes the
// room the others leave, or more for long lines.
void KestrowAnnotations::SizeColumns()
{
    ColumnFitter fitter(m_listLines);
    m_othersWidth = 0;
    for (unsigned column = AnnotationModel::ColumnLine; column < AnnotationModel::ColumnText;
         ++column) {
        wxDataViewColumn* shown = m_listLines->GetColumn(column);
        // The model shows the revision, author and date in bold where a group starts, so these are
        // measured in bold; line numbers are not.
        const bool bold = column != AnnotationModel::ColumnLine;
        const int width =
            std::max(fitter.Heading(shown->GetTitle()), fitter.Cell(LongestText(column), bold));
        shown->SetWidth(width);
        // FitTextColumn takes this sum as the room already used, so it runs after the loop: widths
        // of 40, 60, 90 and 110 leave the text column what is beyond 300.
        m_othersWidth += width;
    }
    FitTextColumn();
}

// The longest text of a column; the list's font is fixed-width.
wxString KestrowAnnotations::LongestText(unsigned column) const
{
    wxString longest;
    for (unsigned row = 0; row < m_model->Count(); ++row) {
        const wxString text = m_model->CellText(row, column);
        // Counting characters finds the widest text only because the font is fixed-width. Of
        // equally long texts the first is kept, and a list without rows gives an empty text.
        if (text.length() > longest.length())
            longest = text;
    }
    return longest;
}

void KestrowAnnotations::FitTextColumn()
{
    // A size event can arrive before ShowModal has read the annotations, and LongestText below
    // needs the model.
    if (!m_model)
        return;
    ColumnFitter fitter(m_listLines);
    wxDataViewColumn* column = m_listLines->GetColumn(AnnotationModel::ColumnText);
    column->SetWidth(
        ColumnFitter::Stretching(m_listLines->GetClientSize().GetWidth(), m_othersWidth,
                                 std::max(fitter.Cell(LongestText(AnnotationModel::ColumnText)),
                                          fitter.Heading(column->GetTitle()))));
}

void KestrowAnnotations::OnListResized(wxSizeEvent& event)
{
    FitTextColumn();
    // Skipping the event lets the list handle its new size itself.
    event.Skip();
}

const RevisionNote* KestrowAnnotations::SelectedNote() const
{
    const wxDataViewItem item = m_listLines->GetSelection();
    if (!item.IsOk() || !m_model)
        return nullptr;
    // The row only gives a revision number; its note is looked up in the map. The pointer returned
    // leads into m_notes and holds as long as that entry stays there.
    const auto found = m_notes.revisions.find(m_model->Revision(m_model->GetRow(item)));
    return found == m_notes.revisions.end() ? nullptr : &found->second;
}

void KestrowAnnotations::ShowSelectedRevision()
{
    const RevisionNote* note = SelectedNote();
    wxString log = note ? ShownText(note->log) : wxString();
    // Only one newline is taken off the end: "Fix\n\n" still ends in one.
    if (log.EndsWith("\n"))
        log.RemoveLast();
    // ChangeValue, unlike SetValue, sends no text event.
    m_textLog->ChangeValue(log);
    m_btnChanges->Enable(note && !note->predecessor.empty());
}

void KestrowAnnotations::OnLineSelected(wxDataViewEvent&)
{
    ShowSelectedRevision();
}

void KestrowAnnotations::OnChanges(wxCommandEvent&)
{
    const RevisionNote* note = SelectedNote();
    // A note is found only for a selected row, so past this check the selection can be turned into
    // a row below.
    if (!note || note->predecessor.empty())
        return;
    const wxString revision = m_model->Revision(m_model->GetRow(m_listLines->GetSelection()));
    const Comparison comparison = m_work->CompareRevisions(m_file, note->predecessor, revision);
    // Problems are shown first, over this window; the comparison is opened afterwards whether
    // there were any or not.
    ReportProblems(this, comparison.problems);
    OpenComparison(this, m_file, comparison, note->predecessor, revision,
                   m_work->Tools().diffOrder, m_work->PlaceName());
}

void KestrowAnnotations::OnClose(wxCommandEvent&)
{
    EndModal(wxID_CANCEL);
}
