// Kestrow's own comparison window: two texts lined up, tinted, and a
// patch of their differences.

#include "KestrowComparisonWindow.h"

#include "Comparisons.h"
#include "DialogParts.h"
#include "Messages.h"
#include "NativeText.h"
#include "TextBytes.h"

#include <wx/filedlg.h>
#include <wx/intl.h>
#include <wx/settings.h>

#include <fstream>
#include <sstream>

namespace {

// Shown for a carriage return, which the text view would take for a line
// break, and after a last line that has no line feed.
const wchar_t CarriageReturnSymbol = 0x240D;
const wchar_t ParagraphSeparator = 0x2029;
const char* const NoLineEnd = wxTRANSLATE("[no line end]");

// The tints of the panes, drawn from the view's own background so that a
// dark theme stays dark.
struct Tints
{
    Tints()
    {
        const wxColour base = wxSystemSettings::GetColour(wxSYS_COLOUR_WINDOW);
        const wxColour red(220, 50, 50);
        const wxColour green(40, 170, 60);
        removed = Blend(base, red, 0.22);
        added = Blend(base, green, 0.22);
        changed = Blend(base, wxColour(60, 110, 220), 0.18);
        removedWords = Blend(base, red, 0.45);
        addedWords = Blend(base, green, 0.45);
        filler = Blend(base, wxSystemSettings::GetColour(wxSYS_COLOUR_GRAYTEXT), 0.12);
    }

    wxColour removed, added, changed, removedWords, addedWords, filler;
};

// One pane's text, a line per row with its number in front, and the lines
// and characters to tint.
class PaneText
{
public:
    PaneText(const ComparedText& text, bool utf8, int numberWidth)
        : m_source(text), m_utf8(utf8), m_numberWidth(numberWidth)
    {}

    // Appends the line (a filler for -1) and hands back its text.
    std::wstring Append(long line)
    {
        std::wstring content;
        if (line >= 0) {
            content = LineText(static_cast<size_t>(line));
            const std::wstring number = std::to_wstring(line + 1);
            m_text.append(static_cast<size_t>(m_numberWidth) - number.size(), L' ');
            m_text += number;
            m_text += L"  ";
        } else {
            m_text.append(static_cast<size_t>(m_numberWidth), L' ');
        }
        m_contentStart = static_cast<long>(m_text.size());
        m_text += content;
        m_text += L'\n';
        ++m_lines;
        return content;
    }

    // Tints the line just appended; neighbouring lines of one tint go as one.
    void TintLine(const wxColour& colour)
    {
        if (!m_lineTints.empty() && m_lineTints.back().end == m_lines - 1 &&
            m_lineTints.back().colour == colour)
            ++m_lineTints.back().end;
        else
            m_lineTints.push_back({m_lines - 1, m_lines, colour});
    }

    // Marks characters of the line just appended, counted from its text.
    void MarkWords(const std::vector<CharacterSpan>& spans, const wxColour& colour)
    {
        for (const CharacterSpan& span : spans)
            m_marks.push_back({m_contentStart + static_cast<long>(span.begin),
                               m_contentStart + static_cast<long>(span.end), colour});
    }

    void ShowIn(wxTextCtrl* view) const
    {
        view->ChangeValue(wxString(m_text));
        for (const Range& tint : m_lineTints)
            TintLines(view, tint.begin, tint.end, tint.colour);
        for (const Range& mark : m_marks)
            TintCharacters(view, mark.begin, mark.end, mark.colour);
    }

private:
    struct Range
    {
        long begin;
        long end;
        wxColour colour;
    };

    std::wstring LineText(size_t line) const
    {
        const std::string& bytes = m_source.lines[line];
        std::wstring text = DecodeText(bytes.data(), bytes.size(), m_utf8);
        for (wchar_t& c : text)
            if (c == L'\r' || c == ParagraphSeparator)
                c = CarriageReturnSymbol;
        if (line + 1 == m_source.lines.size() && !m_source.finalNewline)
            text += L"  " + wxGetTranslation(NoLineEnd).ToStdWstring();
        return text;
    }

    const ComparedText& m_source;
    bool m_utf8;
    int m_numberWidth;
    std::wstring m_text;
    long m_contentStart = 0;
    long m_lines = 0;
    std::vector<Range> m_lineTints;
    std::vector<Range> m_marks;
};

// A change of more paired lines than this is a rewrite, not an edit: its
// words are not compared, which would take long and mark nearly everything.
const size_t MaxPairedLinesMarked = 1000;

// The changed lines of the change that begins at row.
size_t PairedLines(const std::vector<AlignedRow>& rows, size_t row)
{
    size_t paired = 0;
    for (; row < rows.size() && rows[row].kind != RowKind::Same; ++row)
        paired += rows[row].kind == RowKind::Changed;
    return paired;
}

int DigitsOf(size_t count)
{
    return static_cast<int>(std::to_string(std::max<size_t>(count, 1)).size());
}

} // namespace

KestrowComparisonWindow::KestrowComparisonWindow(wxWindow* parent, const wxString& directory,
                                                 const wxString& fileName, ComparedSide older,
                                                 ComparedSide newer, bool binaryArchive,
                                                 bool olderOnLeft)
    : ComparisonWindow(parent), m_directory(directory), m_fileName(fileName),
      m_older(std::move(older)), m_newer(std::move(newer)), m_olderText(SplitText(m_older.bytes)),
      m_newerText(SplitText(m_newer.bytes)), m_olderOnLeft(olderOnLeft)
{
    SetTitle(wxString::Format(_("%s: %s and %s"), fileName, m_older.label, m_newer.label));
    const ComparedSide& left = olderOnLeft ? m_older : m_newer;
    const ComparedSide& right = olderOnLeft ? m_newer : m_older;
    m_staticLeft->SetLabel(left.label);
    m_staticRight->SetLabel(right.label);
    SetAccessibleName(m_textLeft, left.label);
    SetAccessibleName(m_textRight, right.label);
    m_checkKeywords->SetValue(true);
    m_btnSavePatch->Enable(m_older.bytes != m_newer.bytes);
    if (binaryArchive || m_olderText.binary || m_newerText.binary)
        ShowBinaryVerdict();
    else
        ShowDifferences();
    Layout();
    m_textLeft->SetFocus();
}

// Binary files have no lines to line up: the window says whether they are
// the same, and offers nothing else.
void KestrowComparisonWindow::ShowBinaryVerdict()
{
    m_staticChanges->SetLabel(m_older.bytes == m_newer.bytes ? _("The binary files are identical.")
                                                             : _("The binary files differ."));
    for (wxWindow* control :
         {static_cast<wxWindow*>(m_btnPrevious), static_cast<wxWindow*>(m_btnNext),
          static_cast<wxWindow*>(m_checkKeywords), static_cast<wxWindow*>(m_checkWhiteSpace),
          static_cast<wxWindow*>(m_btnSavePatch)})
        control->Disable();
}

void KestrowComparisonWindow::ShowDifferences()
{
    const ComparisonOptions options = {m_checkKeywords->GetValue(), m_checkWhiteSpace->GetValue()};
    m_alignment = AlignTexts(Left(), Right(), options);
    const ComparedSide& leftSide = m_olderOnLeft ? m_older : m_newer;
    const ComparedSide& rightSide = m_olderOnLeft ? m_newer : m_older;
    const int width = DigitsOf(std::max(Left().lines.size(), Right().lines.size()));
    PaneText left(Left(), IsUtf8(leftSide.bytes.data(), leftSide.bytes.size()), width);
    PaneText right(Right(), IsUtf8(rightSide.bytes.data(), rightSide.bytes.size()), width);

    const Tints tints;
    const wxColour& onlyLeft = m_olderOnLeft ? tints.removed : tints.added;
    const wxColour& onlyRight = m_olderOnLeft ? tints.added : tints.removed;
    const wxColour& leftWords = m_olderOnLeft ? tints.removedWords : tints.addedWords;
    const wxColour& rightWords = m_olderOnLeft ? tints.addedWords : tints.removedWords;
    const std::vector<AlignedRow>& rows = m_alignment.rows;
    size_t nextChange = 0;
    bool markWords = false;
    for (size_t index = 0; index < rows.size(); ++index) {
        const AlignedRow& row = rows[index];
        if (nextChange < m_alignment.changes.size() && m_alignment.changes[nextChange] == index) {
            markWords = PairedLines(rows, index) <= MaxPairedLinesMarked;
            ++nextChange;
        }
        const std::wstring leftLine = left.Append(row.left);
        const std::wstring rightLine = right.Append(row.right);
        switch (row.kind) {
        case RowKind::Same:
            break;
        case RowKind::Removed:
            left.TintLine(onlyLeft);
            right.TintLine(tints.filler);
            break;
        case RowKind::Added:
            left.TintLine(tints.filler);
            right.TintLine(onlyRight);
            break;
        case RowKind::Changed: {
            left.TintLine(tints.changed);
            right.TintLine(tints.changed);
            if (!markWords)
                break;
            const ChangedWords words = FindChangedWords(leftLine, rightLine);
            left.MarkWords(words.left, leftWords);
            right.MarkWords(words.right, rightWords);
            break;
        }
        }
    }
    left.ShowIn(m_textLeft);
    right.ShowIn(m_textRight);
    m_staticChanges->SetLabel(
        CountText(m_alignment.changes.size(), _("No changes"),
                  wxPLURAL("%zu change", "%zu changes", m_alignment.changes.size())));
    m_current = -1;
    if (!m_alignment.changes.empty())
        GoToChange(0);
    EnableNavigation();
}

// The caret goes to the change's first line in both panes, so that a
// screen reader reads it in the pane that has the focus.
void KestrowComparisonWindow::GoToChange(size_t change)
{
    m_current = static_cast<long>(change);
    const long row = static_cast<long>(m_alignment.changes[change]);
    m_textLeft->SetInsertionPoint(m_textLeft->XYToPosition(0, row));
    m_textRight->SetInsertionPoint(m_textRight->XYToPosition(0, row));
    ScrollLineIntoView(m_textLeft, row);
    EnableNavigation();
}

void KestrowComparisonWindow::EnableNavigation()
{
    const long count = static_cast<long>(m_alignment.changes.size());
    m_btnPrevious->Enable(m_current > 0);
    m_btnNext->Enable(m_current + 1 < count);
}

void KestrowComparisonWindow::OnPrevious(wxCommandEvent&)
{
    if (m_current > 0)
        GoToChange(static_cast<size_t>(m_current - 1));
}

void KestrowComparisonWindow::OnNext(wxCommandEvent&)
{
    if (m_current + 1 < static_cast<long>(m_alignment.changes.size()))
        GoToChange(static_cast<size_t>(m_current + 1));
}

void KestrowComparisonWindow::OnOptions(wxCommandEvent&)
{
    ShowDifferences();
}

// The patch is of the exact texts, whatever the options hide, so that it
// gives the newer file exactly.
void KestrowComparisonWindow::OnSavePatch(wxCommandEvent&)
{
    wxFileDialog chooser(this, _("Save as patch"), m_directory, m_fileName + ".patch",
                         _("Patches (*.patch;*.diff)|*.patch;*.diff|All files|*"),
                         wxFD_SAVE | wxFD_OVERWRITE_PROMPT);
    if (chooser.ShowModal() != wxID_OK)
        return;
    const wxString path = chooser.GetPath();
    std::ofstream out(ToBytes(path).data(), std::ios::binary | std::ios::trunc);
    out << UnifiedDiff(m_olderText, m_newerText, m_older.patchHeader, m_newer.patchHeader);
    out.close();
    if (!out)
        ShowMessage(this, wxString::Format(_("The patch could not be written to %s."), path));
}

void KestrowComparisonWindow::OnClose(wxCommandEvent&)
{
    Close();
}

void OpenComparison(wxWindow* parent, const FileTarget& file, const Comparison& comparison,
                    const wxString& olderLabel, const wxString& newerLabel, bool olderOnLeft)
{
    if (comparison.programMissing)
        ReportComparisonFailure(parent);
    if (!comparison.builtIn)
        return;
    ComparedFile older;
    ComparedFile newer;
    if (!TakeComparedFiles(comparison, std::string(ToBytes(file.name)), older, newer)) {
        // A refused check-out is told by the caller.
        if (!comparison.problems.Any())
            ShowMessage(parent, _("The files to compare could not be read."));
        return;
    }
    // The window the dialogs were opened from owns it, so that it outlives
    // the dialog it was opened from.
    wxWindow* owner = parent;
    while (owner && owner->GetParent())
        owner = owner->GetParent();
    (new KestrowComparisonWindow(owner, file.directory, file.name,
                                 {olderLabel, std::move(older.bytes), older.patchHeader},
                                 {newerLabel, std::move(newer.bytes), newer.patchHeader},
                                 comparison.binaryArchive, olderOnLeft))
        ->Show();
}
