// Kestrow's own comparison window: two texts lined up, tinted, and a
// patch of their differences.

#include "KestrowComparisonWindow.h"

#include "ColumnFitter.h"
#include "Comparisons.h"
#include "DialogParts.h"
#include "Messages.h"
#include "NativeText.h"
#include "RevisionCopies.h"
#include "TextBytes.h"

#include <wx/filedlg.h>
#include <wx/intl.h>
#include <wx/settings.h>

#include <sstream>

namespace {

// Shown for a carriage return, which the text view would take for a line
// break, and after a last line that has no line feed.
const wchar_t CarriageReturnSymbol = 0x240D;
// LineText replaces this character as well: a row that the view broke in two would shift the rows
// below it, and with them the tints and the caret.
const wchar_t ParagraphSeparator = 0x2029;
// wxTRANSLATE only marks the text for the catalogue; LineText looks the translation up when it
// needs it, because no language is loaded yet when constants are initialised.
const char* const NoLineEnd = wxTRANSLATE("[no line end]");
// The count of a file whose texts are still being read.
const wchar_t* const NotYetRead = L"\u2026";
// The file list takes at most this share of the window's width unless the
// user drags it wider.
const int MostOfWidthForFiles = 3;
// The widest count the list makes room for before the user widens it.
const char* const WidestCountFitted = "99999";

// The tints of the panes, drawn from the view's own background so that a
// dark theme stays dark.
struct Tints
{
    // The colours are read when the object is made, and ShowDifferences makes a new one each time,
    // so a changed theme takes effect the next time a file is shown. Words get a share of 0.45
    // against 0.18 for the changed line around them, so that they stand out from it.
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
    // Keeps a reference to text, which must outlive this object. numberWidth must be at least the
    // digits of the text's last line number, or the padding in Append would wrap to a huge size.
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
        // The offset counts from the start of the whole pane, not of the line; MarkWords adds it
        // to its spans, so it must be called before the next Append.
        m_contentStart = static_cast<long>(m_text.size());
        m_text += content;
        m_text += L'\n';
        ++m_lines;
        // The text goes back without its number, so that positions found in it count from the text
        // alone.
        return content;
    }

    // Tints the line just appended; neighbouring lines of one tint go as one.
    void TintLine(const wxColour& colour)
    {
        // Ranges are half open. Tinting row 4 stores 4 to 5; if row 5 then gets the same colour,
        // the stored end equals m_lines - 1 and the range grows to 4 to 6. Another colour, or an
        // untinted row between, starts a new range.
        if (!m_lineTints.empty() && m_lineTints.back().end == m_lines - 1 &&
            m_lineTints.back().colour == colour)
            ++m_lineTints.back().end;
        else
            m_lineTints.push_back({m_lines - 1, m_lines, colour});
    }

    // Marks characters of the line just appended, counted from its text.
    void MarkWords(const std::vector<CharacterSpan>& spans, const wxColour& colour)
    {
        // A span from 3 to 7 in a line whose text starts at 120 becomes 123 to 127 in the pane.
        for (const CharacterSpan& span : spans)
            m_marks.push_back({m_contentStart + static_cast<long>(span.begin),
                               m_contentStart + static_cast<long>(span.end), colour});
    }

    void ShowIn(wxTextCtrl* view) const
    {
        // The text goes in first, since the ranges are positions in it. Lines are tinted before
        // words, so that a word's mark comes after the tint of the line it lies in.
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
        // Whether the bytes are UTF-8 was decided for the whole text, not for this line, so one
        // pane is decoded in one way throughout.
        const std::string& bytes = m_source.lines[line];
        std::wstring text = DecodeText(bytes.data(), bytes.size(), m_utf8);
        // One character replaces one character, so the length and the positions in the line stay
        // the same.
        for (wchar_t& c : text)
            if (c == L'\r' || c == ParagraphSeparator)
                c = CarriageReturnSymbol;
        // The note becomes part of the line handed to the word comparison, so a last line that
        // differs only in its line feed still shows a difference. It exists in the pane only: the
        // patch is made from the source text.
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
    // The change ends at the next row that is the same on both sides. Rows with a line on one side
    // only belong to it but are not counted: two changed rows, a removed one and then a same one
    // give 2.
    size_t paired = 0;
    for (; row < rows.size() && rows[row].kind != RowKind::Same; ++row)
        paired += rows[row].kind == RowKind::Changed;
    return paired;
}

int DigitsOf(size_t count)
{
    return static_cast<int>(std::to_string(std::max<size_t>(count, 1)).size());
}

// The window the dialogs were opened from, which owns the comparison
// windows, so that they outlive the dialog they were opened from.
wxWindow* TopWindowOf(wxWindow* window)
{
    // A null window is handed back as null.
    while (window && window->GetParent())
        window = window->GetParent();
    return window;
}

} // namespace

// Both other constructors delegate here for the names and the list; no text is read or shown yet.
// filesWidth is null for a window of one pair, so code that follows the pointer must check
// Several() first.
KestrowComparisonWindow::KestrowComparisonWindow(wxWindow* parent, const wxString& directory,
                                                 std::vector<ComparedFileNames> files,
                                                 bool olderOnLeft, int* filesWidth)
    : ComparisonWindow(parent), m_directory(directory), m_olderOnLeft(olderOnLeft),
      m_filesWidth(filesWidth),
      m_reading(
          {[this](std::vector<ReadPair>& pairs) { TakePairs(pairs); }, [this] { ReadingEnded(); }})
{
    for (ComparedFileNames& names : files) {
        m_files.emplace_back();
        m_files.back().names = std::move(names);
    }
    // Setting the box from code sends no event, so OnOptions does not run here.
    m_checkKeywords->SetValue(true);
    if (Several()) {
        // Rows are added in the order of m_files: ShowCount and OnFileSelected use the row number
        // as the file's index.
        for (const ShownFile& file : m_files) {
            wxVector<wxVariant> row;
            row.push_back(VisibleText(file.names.name));
            row.push_back(wxString(NotYetRead));
            m_listFiles->AppendItem(row);
        }
    }
}

KestrowComparisonWindow::KestrowComparisonWindow(wxWindow* parent, const wxString& directory,
                                                 const wxString& fileName, ComparedSide older,
                                                 ComparedSide newer, bool binaryArchive,
                                                 bool olderOnLeft)
    : KestrowComparisonWindow(parent, directory, {{fileName, older.label, newer.label}},
                              olderOnLeft, nullptr)
{
    // The texts must be stored before ShowFile, which chooses what to show by the file's state and
    // would otherwise treat the file as unread.
    TakeTexts(m_files[0], {{std::move(older.bytes), std::move(older.patchHeader)},
                           {std::move(newer.bytes), std::move(newer.patchHeader)},
                           binaryArchive});
    ShowFile(0);
    Layout();
    m_textLeft->SetFocus();
}

KestrowComparisonWindow::KestrowComparisonWindow(wxWindow* parent, const wxString& directory,
                                                 std::vector<ComparedFileNames> files, size_t first,
                                                 PairReader read, bool olderOnLeft, int& filesWidth)
    : KestrowComparisonWindow(parent, directory, std::move(files), olderOnLeft, &filesWidth)
{
    // A first beyond the end falls back to the last file. There must be at least one file, as
    // size() - 1 of an empty list would wrap round.
    m_shown = std::min(first, m_files.size() - 1);
    const size_t count = m_files.size();
    // The reading function gets copies and touches no member of the window, since m_shown changes
    // as the user moves between files.
    const size_t start = m_shown;
    m_reading.Start([read, count, start](BackgroundWork<ReadPair>::Channel& channel) {
        // The file shown first is read first, then those after it, then round to the beginning:
        // with 5 files and a start of 3 the order is 3, 4, 0, 1, 2. A stop is noticed between two
        // files, so a read already begun is finished.
        for (size_t step = 0; step < count && !channel.Stopped(); ++step) {
            ReadPair result;
            result.file = (start + step) % count;
            result.read = read(result.file, result.pair, result.problems);
            // A failed read is handed over too, with its problems, so that TakePairs can mark the
            // file as not read instead of leaving it waiting.
            channel.Hand(std::move(result));
        }
    });
    // Until TakePairs has stored this file's pair, a placeholder stands in the window; TakePairs
    // then shows the file again.
    ShowFile(m_shown);
    // The size is set before the list is placed, because the list's fitted width is limited by a
    // share of the window's width.
    SetSize(FromDIP(wxSize(1200, 700)));
    PlaceFileList();
    Layout();
    m_textLeft->SetFocus();
}

KestrowComparisonWindow::~KestrowComparisonWindow()
{
    // The reading's callbacks reach the members through this window, so it is stopped while they
    // all still exist.
    m_reading.Stop();
}

// The names are cut only where a third of the window cannot hold them; the
// counts' column holds each word a count can be.
int KestrowComparisonWindow::FittedFileListWidth()
{
    ColumnFitter fitter(m_listFiles);
    const int names = std::max(fitter.Heading(m_listFiles->GetColumn(0)->GetTitle()),
                               fitter.WidestCell(m_files.size(), [this](size_t file) {
                                   return VisibleText(m_files[file].names.name);
                               }));
    int counts = fitter.Heading(m_listFiles->GetColumn(1)->GetTitle());
    for (const wxString& count :
         {_("not read"), _("identical"), _("binary"), wxString(WidestCountFitted)})
        counts = std::max(counts, fitter.Cell(count));
    m_listFiles->GetColumn(0)->SetWidth(names);
    m_listFiles->GetColumn(1)->SetWidth(counts);
    // The difference between the outer and the inner size is what the list's border takes. Both
    // this and the scroll bar's metric are kept from going below 0, since the metric is -1 where
    // the platform has none.
    const int frame = m_listFiles->GetSize().x - m_listFiles->GetClientSize().x;
    const int scrollBar = wxSystemSettings::GetMetric(wxSYS_VSCROLL_X, m_listFiles);
    const int needed = names + counts + std::max(frame, 0) + std::max(scrollBar, 0);
    // Names of 180, counts of 70, a frame of 2 and a scroll bar of 15 need 267. A window 1200 wide
    // allows 400, so the list gets 267; one 600 wide allows 200, and the list is cut to that.
    return std::min(needed, GetClientSize().x / MostOfWidthForFiles);
}

// The width the user dragged the list to stands; until then the list is
// fitted again as the window changes size.
void KestrowComparisonWindow::PlaceFileList()
{
    if (!Several())
        return;
    // A stored width of 0 means that the user has not dragged the list yet.
    ShowFileList(*m_filesWidth > 0 ? *m_filesWidth : FittedFileListWidth());
}

void KestrowComparisonWindow::OnResized(wxSizeEvent& event)
{
    event.Skip();
    // Skip() leaves the resizing itself to the window's normal handling; the list is fitted
    // afterwards, when the new size is in place.
    if (Several() && *m_filesWidth == 0)
        CallAfter([this] { PlaceFileList(); });
}

void KestrowComparisonWindow::OnFileListDragged(wxSplitterEvent& event)
{
    event.Skip();
    // The width is stored in the caller's variable, not in the window, so other windows given the
    // same variable start with it. That variable must outlive the window.
    if (Several())
        *m_filesWidth = event.GetSashPosition();
}

void KestrowComparisonWindow::TakePairs(std::vector<ReadPair>& pairs)
{
    for (ReadPair& result : pairs) {
        ShownFile& file = m_files[result.file];
        // Problems are collected here and told once, in ReadingEnded, rather than in a message for
        // each file.
        m_problems.Include(result.problems);
        if (result.read)
            TakeTexts(file, std::move(result.pair));
        else
            file.state = FileState::Unreadable;
        ShowCount(result.file);
        // Only a result for the shown file redraws the panes; any other leaves the user's place in
        // the text alone.
        if (result.file == m_shown)
            ShowFile(m_shown);
    }
    pairs.clear();
    // A count that arrived for another file may give Previous or Next somewhere to go, even if the
    // shown file has not changed.
    EnableNavigation();
    EnableControls();
}

void KestrowComparisonWindow::ReadingEnded()
{
    EnableControls();
    ReportProblems(this, m_problems);
}

void KestrowComparisonWindow::TakeTexts(ShownFile& file, ComparedPair pair)
{
    file.older = {file.names.olderLabel, std::move(pair.older.bytes),
                  std::move(pair.older.patchHeader)};
    file.newer = {file.names.newerLabel, std::move(pair.newer.bytes),
                  std::move(pair.newer.patchHeader)};
    file.olderText = SplitText(file.older.bytes);
    file.newerText = SplitText(file.newer.bytes);
    // One binary side is enough to treat the pair as binary, and so is the archive's own mark,
    // whatever the texts look like.
    file.binary = pair.binaryArchive || file.olderText.binary || file.newerText.binary;
    // The state must be set before the count, because CountChanges gives 0 for a file that is not
    // marked as read.
    file.state = FileState::Read;
    CountChanges(file);
}

ComparisonOptions KestrowComparisonWindow::Options() const
{
    return {m_checkKeywords->GetValue(), m_checkWhiteSpace->GetValue()};
}

// Binary files count no changes: there is nothing to go to in them.
void KestrowComparisonWindow::CountChanges(ShownFile& file) const
{
    // Only the number is kept, for the list and for FileWithChanges; ShowDifferences aligns the
    // texts again for the one file it shows.
    file.changes = file.state != FileState::Read || file.binary
                       ? 0
                       : AlignTexts(file.olderText, file.newerText, Options()).changes.size();
}

// The file's row in the list says how many changes it has, or what keeps
// it from having a count.
void KestrowComparisonWindow::ShowCount(size_t index)
{
    if (!Several())
        return;
    const ShownFile& file = m_files[index];
    wxString count;
    if (file.state == FileState::Unreadable)
        count = _("not read");
    else if (file.state == FileState::Read && file.binary)
        count = file.older.bytes == file.newer.bytes ? _("identical") : _("binary");
    else if (file.state == FileState::Read)
        count = wxString::Format("%zu", file.changes);
    else
        count = NotYetRead;
    m_listFiles->SetTextValue(count, static_cast<unsigned>(index), 1);
}

void KestrowComparisonWindow::ShowFile(size_t index)
{
    // Set before anything else, since the title, the labels and the texts below are taken from the
    // shown file.
    m_shown = index;
    const ShownFile& file = Shown();
    ShowTitle();
    const wxString left =
        VisibleText(m_olderOnLeft ? file.names.olderLabel : file.names.newerLabel);
    const wxString right =
        VisibleText(m_olderOnLeft ? file.names.newerLabel : file.names.olderLabel);
    m_staticLeft->SetLabel(left);
    m_staticRight->SetLabel(right);
    SetAccessibleName(m_textLeft, left);
    SetAccessibleName(m_textRight, right);
    if (Several() && m_listFiles->GetSelectedRow() != static_cast<int>(index)) {
        // Selecting a row from code may raise the same event as a click; the flag keeps
        // OnFileSelected from calling ShowFile again in the middle of this one.
        m_selecting = true;
        m_listFiles->SelectRow(static_cast<unsigned>(index));
        m_listFiles->EnsureVisible(m_listFiles->RowToItem(static_cast<int>(index)));
        m_selecting = false;
    }
    // The last file's alignment is dropped first: a placeholder or a binary file makes none of its
    // own, and the buttons would otherwise lead to changes of the file shown before. A current
    // change of -1 means there is none.
    m_alignment = Alignment();
    m_current = -1;
    if (file.state == FileState::Waiting)
        ShowPlaceholder(_("Reading the file's revisions..."));
    else if (file.state == FileState::Unreadable)
        ShowPlaceholder(_("The files to compare could not be read."));
    else if (file.binary)
        ShowBinaryVerdict();
    else
        ShowDifferences();
    EnableControls();
    EnableNavigation();
}

void KestrowComparisonWindow::ShowPlaceholder(const wxString& text)
{
    m_textLeft->ChangeValue(wxString());
    m_textRight->ChangeValue(wxString());
    m_staticChanges->SetLabel(text);
}

// Binary files have no lines to line up: the window says whether they are
// the same, and offers nothing else.
void KestrowComparisonWindow::ShowBinaryVerdict()
{
    m_textLeft->ChangeValue(wxString());
    m_textRight->ChangeValue(wxString());
    m_staticChanges->SetLabel(Shown().older.bytes == Shown().newer.bytes
                                  ? _("The binary files are identical.")
                                  : _("The binary files differ."));
}

// The options and the patch are for texts that are read; with several
// files, the patch is of them all, once all are read.
void KestrowComparisonWindow::EnableControls()
{
    const ShownFile& file = Shown();
    const bool text = file.state == FileState::Read && !file.binary;
    m_checkKeywords->Enable(text);
    m_checkWhiteSpace->Enable(text);
    bool differs = false;
    // Judged by the bytes, not by the counted changes: a difference that the options hide may
    // count as 0 changes but still belongs in the patch.
    for (const ShownFile& each : m_files)
        differs = differs || (each.state == FileState::Read && !each.binary &&
                              each.older.bytes != each.newer.bytes);
    // With several files the shown one may be binary or unread; one differing text among them all
    // is enough.
    m_btnSavePatch->Enable(Several() ? differs && !Reading() : text && differs);
}

void KestrowComparisonWindow::ShowDifferences()
{
    m_alignment = AlignTexts(Left(), Right(), Options());
    const ComparedSide& leftSide = m_olderOnLeft ? Shown().older : Shown().newer;
    const ComparedSide& rightSide = m_olderOnLeft ? Shown().newer : Shown().older;
    // Both panes use the width of the longer text, so that their lines start in the same column:
    // 950 and 1200 lines give 4 digits on both sides.
    const int width = DigitsOf(std::max(Left().lines.size(), Right().lines.size()));
    // Each side is examined by itself, since the two revisions may be in different encodings.
    PaneText left(Left(), IsUtf8(leftSide.bytes.data(), leftSide.bytes.size()), width);
    PaneText right(Right(), IsUtf8(rightSide.bytes.data(), rightSide.bytes.size()), width);

    const Tints tints;
    // A removed row is one that only the left pane has. With the newer text on the left that line
    // was in fact added, so the colours change sides with the texts.
    const wxColour& onlyLeft = m_olderOnLeft ? tints.removed : tints.added;
    const wxColour& onlyRight = m_olderOnLeft ? tints.added : tints.removed;
    const wxColour& leftWords = m_olderOnLeft ? tints.removedWords : tints.addedWords;
    const wxColour& rightWords = m_olderOnLeft ? tints.addedWords : tints.removedWords;
    const std::vector<AlignedRow>& rows = m_alignment.rows;
    size_t nextChange = 0;
    bool markWords = false;
    for (size_t index = 0; index < rows.size(); ++index) {
        const AlignedRow& row = rows[index];
        // The list of changes holds the row where each one begins, in rising order, so one index
        // can follow the rows. Whether words are marked is decided at a change's first row and
        // holds until the next change begins.
        if (nextChange < m_alignment.changes.size() && m_alignment.changes[nextChange] == index) {
            markWords = PairedLines(rows, index) <= MaxPairedLinesMarked;
            ++nextChange;
        }
        // Both panes are appended to before any tinting, because TintLine and MarkWords work on
        // the line added last.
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
            // The rows of a large rewrite keep their line tint and get no word marks.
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
    // GoToChange needs an existing change; without one, m_current stays at -1.
    if (!m_alignment.changes.empty())
        GoToChange(0);
}

// The caret goes to the change's first line in both panes, so that a
// screen reader reads it in the pane that has the focus.
void KestrowComparisonWindow::GoToChange(size_t change)
{
    // change must be an index into the current alignment's changes.
    m_current = static_cast<long>(change);
    const long row = static_cast<long>(m_alignment.changes[change]);
    // The alignment's row serves directly as the view's line, since each row put one line into
    // each pane.
    m_textLeft->SetInsertionPoint(m_textLeft->XYToPosition(0, row));
    m_textRight->SetInsertionPoint(m_textRight->XYToPosition(0, row));
    ScrollLineIntoView(m_textLeft, row);
    EnableNavigation();
}

// The next file (or the one before) from from that has a change to go to;
// npos when none has.
size_t KestrowComparisonWindow::FileWithChanges(size_t from, bool forward) const
{
    // The file at from is not looked at itself. With counts of 2, 0, 0 and 3, going forward from 0
    // gives 3, and going back from 0 gives npos. The bounds are tested before each step, so the
    // unsigned index cannot pass below 0.
    for (size_t index = from; forward ? index + 1 < m_files.size() : index > 0;) {
        index = forward ? index + 1 : index - 1;
        if (m_files[index].changes > 0)
            return index;
    }
    return std::string::npos;
}

void KestrowComparisonWindow::EnableNavigation()
{
    // Compared as signed numbers, because m_current may be -1: a file without changes gives 0 < 0,
    // which leaves Next to the other files.
    const long count = static_cast<long>(m_alignment.changes.size());
    m_btnPrevious->Enable(m_current > 0 || FileWithChanges(m_shown, false) != std::string::npos);
    m_btnNext->Enable(m_current + 1 < count || FileWithChanges(m_shown, true) != std::string::npos);
}

void KestrowComparisonWindow::OnPrevious(wxCommandEvent&)
{
    // Both 0, the first change, and -1, no change, lead on to an earlier file.
    if (m_current > 0) {
        GoToChange(static_cast<size_t>(m_current - 1));
        return;
    }
    const size_t file = FileWithChanges(m_shown, false);
    if (file == std::string::npos)
        return;
    ShowFile(file);
    // ShowFile has gone to the file's first change; coming from behind, the user enters it at the
    // last one instead.
    if (!m_alignment.changes.empty())
        GoToChange(m_alignment.changes.size() - 1);
}

void KestrowComparisonWindow::OnNext(wxCommandEvent&)
{
    if (m_current + 1 < static_cast<long>(m_alignment.changes.size())) {
        GoToChange(static_cast<size_t>(m_current + 1));
        return;
    }
    const size_t file = FileWithChanges(m_shown, true);
    // Showing the file also goes to its first change.
    if (file != std::string::npos)
        ShowFile(file);
}

void KestrowComparisonWindow::OnNextFile(wxCommandEvent&)
{
    // Goes to the neighbouring file whether or not it has changes, unlike OnNext, which passes
    // over those with none.
    if (m_shown + 1 < m_files.size())
        ShowFile(m_shown + 1);
}

void KestrowComparisonWindow::OnPreviousFile(wxCommandEvent&)
{
    if (m_shown > 0)
        ShowFile(m_shown - 1);
}

void KestrowComparisonWindow::OnFileSelected(wxDataViewEvent&)
{
    const int row = m_listFiles->GetSelectedRow();
    // The event may also come when no row is selected. A selection of the file already shown is
    // ignored, so that the user's place in it is kept.
    if (!m_selecting && row != wxNOT_FOUND && static_cast<size_t>(row) != m_shown)
        ShowFile(static_cast<size_t>(row));
}

// The counts follow the options, in every file.
void KestrowComparisonWindow::OnOptions(wxCommandEvent&)
{
    // Every count is renewed before the file is shown again, because ShowFile sets the Previous
    // and Next buttons by the counts of the other files.
    for (size_t index = 0; index < m_files.size(); ++index) {
        CountChanges(m_files[index]);
        ShowCount(index);
    }
    ShowFile(m_shown);
}

// The patch is of the exact texts, whatever the options hide, so that it
// gives the newer files exactly.
std::string KestrowComparisonWindow::Patch() const
{
    std::string patch;
    for (const ShownFile& file : m_files)
        if (file.state == FileState::Read && !file.binary)
            patch += UnifiedDiff(file.olderText, file.newerText, file.older.patchHeader,
                                 file.newer.patchHeader);
    return patch;
}

void KestrowComparisonWindow::OnSavePatch(wxCommandEvent&)
{
    const wxString name = Several() ? wxString("changes.patch") : Shown().names.name + ".patch";
    wxFileDialog chooser(this, _("Save as patch"), m_directory, name,
                         _("Patches (*.patch;*.diff)|*.patch;*.diff|All files|*"),
                         wxFD_SAVE | wxFD_OVERWRITE_PROMPT);
    if (chooser.ShowModal() != wxID_OK)
        return;
    const wxString path = chooser.GetPath();
    // The patch is made only once a path is chosen. If writing fails, the window stays open and
    // the user can save again.
    if (!SaveTextAs(Patch(), path).failure.empty())
        ShowMessage(this, wxString::Format(_("The patch could not be written to %s."), path));
}

void KestrowComparisonWindow::OnClose(wxCommandEvent&)
{
    Close();
}

void KestrowComparisonWindow::NamePlace(const wxString& place)
{
    // Kept because the title is built anew for each file that is shown.
    m_place = place;
    ShowTitle();
}

void KestrowComparisonWindow::ShowTitle()
{
    const ComparedFileNames& names = Shown().names;
    SetTitle(TitleAt(VisibleText(wxString::Format(_("%s: %s and %s"), names.name, names.olderLabel,
                                                  names.newerLabel)),
                     m_place));
}

void OpenComparison(wxWindow* parent, const FileTarget& file, const Comparison& comparison,
                    const wxString& olderLabel, const wxString& newerLabel, bool olderOnLeft,
                    const wxString& place)
{
    // This does not return: the failure is told, and where the comparison is also built in, the
    // window still opens.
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
    // Not deleted here: a wxWidgets window belongs to its parent, in this case the top window.
    auto* window = new KestrowComparisonWindow(
        TopWindowOf(parent), file.directory, file.name,
        {olderLabel, std::move(older.bytes), older.patchHeader},
        {newerLabel, std::move(newer.bytes), newer.patchHeader}, comparison.binaryArchive,
        olderOnLeft);
    window->NamePlace(place);
    window->Show();
}

void OpenComparisons(wxWindow* parent, std::shared_ptr<FileWork> work, const wxString& directory,
                     std::vector<ComparisonRequest> requests, size_t first, bool olderOnLeft,
                     int& filesWidth)
{
    std::vector<ComparedFileNames> names;
    // The names must be taken before the requests are moved into the reader below. Both lists keep
    // the same order, so one index means the same file in each. An empty older revision is shown
    // as nothing, an empty newer one as the working file.
    for (const ComparisonRequest& request : requests)
        names.push_back({FromBytes(request.patchName.c_str()),
                         request.older.empty() ? _("nothing") : request.older,
                         request.newer.empty() ? _("working file") : request.newer});
    // The reader owns the requests and shares ownership of work, so both last as long as the
    // reading may need them, after this function has returned.
    auto read = [work, requests = std::move(requests)](size_t file, ComparedPair& pair,
                                                       ToolProblems& problems) {
        return work->ReadPair(requests[file], pair, problems);
    };
    auto* window = new KestrowComparisonWindow(TopWindowOf(parent), directory, std::move(names),
                                               first, read, olderOnLeft, filesWidth);
    window->NamePlace(work->PlaceName());
    window->Show();
}
