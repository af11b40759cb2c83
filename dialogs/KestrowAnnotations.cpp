// The annotate window's behaviour.

#include "KestrowAnnotations.h"

#include "Comparisons.h"
#include "KestrowComparisonWindow.h"
#include "Messages.h"
#include "RcsNames.h"
#include "TextBytes.h"

#include <wx/dcclient.h>
#include <wx/settings.h>

#include <algorithm>

namespace {

// Room the list leaves around a cell's text, and around a heading.
const int TextMargin = 12;
const int HeadingMargin = 24;

// The width of text in the list's font; the columns about the revision
// are measured bold, as the first line of a group shows them.
class CellWidths
{
public:
    explicit CellWidths(wxWindow* list) : m_dc(list)
    {
        m_font = list->GetFont();
        m_headingFont = list->GetParent()->GetFont();
    }

    int Cell(const wxString& text, bool bold)
    {
        m_dc.SetFont(bold ? m_font.Bold() : m_font);
        return m_dc.GetTextExtent(text).GetWidth() + TextMargin;
    }

    int Heading(const wxString& text)
    {
        m_dc.SetFont(m_headingFont);
        return m_dc.GetTextExtent(text).GetWidth() + HeadingMargin;
    }

private:
    wxClientDC m_dc;
    wxFont m_font;
    wxFont m_headingFont;
};

} // namespace

KestrowAnnotations::KestrowAnnotations(wxWindow* parent, const FileTarget& file,
                                       const wxString& revision, const ToolSettings& tools)
    : Annotations(parent), m_file(file), m_revision(revision), m_tools(tools)
{}

int KestrowAnnotations::ShowModal()
{
    if (!ReadAnnotations())
        return wxID_CANCEL;
    m_listLines->AssociateModel(m_model.get());
    SizeColumns();
    if (m_model->Count() > 0)
        m_listLines->Select(m_model->GetItem(0));
    ShowSelectedRevision();
    m_listLines->SetFocus();
    return Annotations::ShowModal();
}

// The window is not on the screen yet: messages go over the parent.
bool KestrowAnnotations::ReadAnnotations()
{
    const wxString archive = ArchivePath(m_file.name, m_file.directory);
    if (archive.empty()) {
        ShowMessage(GetParent(), "The file " + m_file.name + " has no archive to annotate.");
        return false;
    }
    const std::string path(ToBytes(archive));
    std::vector<AnnotatedLine> lines;
    std::string error;
    if (!AnnotateArchive(path, m_revision.ToStdString(), lines, error) ||
        !ReadRevisionNotes(path, m_notes, error)) {
        ShowMessage(GetParent(), FromBytes(error.c_str()));
        return false;
    }
    m_model = new AnnotationModel(lines, wxSystemSettings::GetColour(wxSYS_COLOUR_LISTBOX),
                                  wxSystemSettings::GetColour(wxSYS_COLOUR_HIGHLIGHT));
    m_staticFile->SetLabel(m_file.name);
    m_staticRevision->SetLabel(m_revision.empty() ? wxString(m_notes.checkedOut) : m_revision);
    return true;
}

// Every column fits its texts and its heading; the text column takes the
// room the others leave, or more for long lines.
void KestrowAnnotations::SizeColumns()
{
    CellWidths widths(m_listLines);
    m_othersWidth = 0;
    for (unsigned column = AnnotationModel::ColumnLine; column < AnnotationModel::ColumnText;
         ++column) {
        wxDataViewColumn* shown = m_listLines->GetColumn(column);
        int width = widths.Heading(shown->GetTitle());
        wxString measured;
        for (unsigned row = 0; row < m_model->Count(); ++row) {
            const wxString text = m_model->CellText(row, column);
            if (text.length() > measured.length())
                measured = text;
        }
        width = std::max(width, widths.Cell(measured, column != AnnotationModel::ColumnLine));
        shown->SetWidth(width);
        m_othersWidth += width;
    }
    FitTextColumn();
}

// In the list's fixed-width font the longest line is the widest.
void KestrowAnnotations::FitTextColumn()
{
    if (!m_model)
        return;
    wxString longest;
    for (unsigned row = 0; row < m_model->Count(); ++row) {
        const wxString text = m_model->CellText(row, AnnotationModel::ColumnText);
        if (text.length() > longest.length())
            longest = text;
    }
    CellWidths widths(m_listLines);
    wxDataViewColumn* column = m_listLines->GetColumn(AnnotationModel::ColumnText);
    column->SetWidth(std::max({m_listLines->GetClientSize().GetWidth() - m_othersWidth,
                               widths.Cell(longest, false), widths.Heading(column->GetTitle())}));
}

void KestrowAnnotations::OnListResized(wxSizeEvent& event)
{
    FitTextColumn();
    event.Skip();
}

const RevisionNote* KestrowAnnotations::SelectedNote() const
{
    const wxDataViewItem item = m_listLines->GetSelection();
    if (!item.IsOk() || !m_model)
        return nullptr;
    const auto found = m_notes.revisions.find(m_model->Revision(m_model->GetRow(item)));
    return found == m_notes.revisions.end() ? nullptr : &found->second;
}

void KestrowAnnotations::ShowSelectedRevision()
{
    const RevisionNote* note = SelectedNote();
    wxString log = note ? ShownText(note->log) : wxString();
    if (log.EndsWith("\n"))
        log.RemoveLast();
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
    if (!note || note->predecessor.empty())
        return;
    const wxString revision = m_model->Revision(m_model->GetRow(m_listLines->GetSelection()));
    const Comparison comparison = CompareRevisions(m_tools, m_file, note->predecessor, revision);
    ReportProblems(this, comparison.problems);
    OpenComparison(this, m_file, comparison, note->predecessor, revision, m_tools.diffOrder);
}

void KestrowAnnotations::OnClose(wxCommandEvent&)
{
    EndModal(wxID_CANCEL);
}
