// Kestrow's own comparison window: two texts lined up and tinted, edited
// and saved through their place, and a patch of their differences.

#include "KestrowComparisonWindow.h"

#include "ColumnFitter.h"
#include "Comparisons.h"
#include "DialogParts.h"
#include "Messages.h"
#include "NativeText.h"
#include "RevisionCopies.h"
#include "TextBytes.h"
#include "WaitedWork.h"

#include <wx/filedlg.h>
#include <wx/intl.h>
#include <wx/settings.h>
#include <wx/utils.h>

#include <algorithm>
#include <sstream>

namespace {

// Shown for a carriage return, which the text view would take for a line
// break, and after a last line that has no line feed.
const wchar_t CarriageReturnSymbol = 0x240D;
const wchar_t ParagraphSeparator = 0x2029;
const char* const NoLineEnd = wxTRANSLATE("[no line end]");
// The count of a file whose texts are still being read.
const wchar_t* const NotYetRead = L"\u2026";
// The file list takes at most this share of the window's width unless the
// user drags it wider.
const int MostOfWidthForFiles = 3;
// The widest count the list makes room for before the user widens it.
const char* const WidestCountFitted = "99999";
// Between a line's number and its text.
const long NumberGap = 2;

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

// The tints of one pane: its own lines, the fillers across from the other
// side's, changed lines and their changed words.
struct PaneTints
{
    wxColour only;
    wxColour filler;
    wxColour changed;
    wxColour words;
};

// A line of a text as a pane shows it.
std::wstring ShownLine(const ComparedText& text, size_t line, bool utf8)
{
    const std::string& bytes = text.lines[line];
    std::wstring shown = DecodeText(bytes.data(), bytes.size(), utf8);
    for (wchar_t& c : shown)
        if (c == L'\r' || c == ParagraphSeparator)
            c = CarriageReturnSymbol;
    if (line + 1 == text.lines.size() && !text.finalNewline)
        shown += L"  " + wxGetTranslation(NoLineEnd).ToStdWstring();
    return shown;
}

// Rows of one pane's text, a line per row with its number in front, and
// the lines and characters to tint, counted from the first row.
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
            content = ShownLine(m_source, static_cast<size_t>(line), m_utf8);
            const std::wstring number = std::to_wstring(line + 1);
            m_text.append(static_cast<size_t>(m_numberWidth) - number.size(), L' ');
            m_text += number;
            m_text.append(static_cast<size_t>(NumberGap), L' ');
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

    // The view's whole text.
    void ShowIn(wxTextCtrl* view) const
    {
        view->ChangeValue(wxString(m_text));
        Tint(view, 0, 0);
    }

    // The rows in place of the view's lines [first, oldEnd).
    void PutIn(wxTextCtrl* view, long first, long oldEnd) const
    {
        ReplaceLines(view, first, oldEnd, wxString(m_text));
        Tint(view, first, LineStart(view, first));
    }

private:
    struct Range
    {
        long begin;
        long end;
        wxColour colour;
    };

    void Tint(wxTextCtrl* view, long firstLine, long firstCharacter) const
    {
        for (const Range& tint : m_lineTints)
            TintLines(view, firstLine + tint.begin, firstLine + tint.end, tint.colour);
        for (const Range& mark : m_marks)
            TintCharacters(view, firstCharacter + mark.begin, firstCharacter + mark.end,
                           mark.colour);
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

// Which rows have their changed words marked.
std::vector<char> MarkedRows(const Alignment& alignment)
{
    const std::vector<AlignedRow>& rows = alignment.rows;
    std::vector<char> marked(rows.size(), 0);
    for (size_t start : alignment.changes) {
        const bool mark = PairedLines(rows, start) <= MaxPairedLinesMarked;
        for (size_t row = start; row < rows.size() && rows[row].kind != RowKind::Same; ++row)
            marked[row] = mark;
    }
    return marked;
}

// The row of each line of one side.
std::vector<long> RowsOfLines(const Alignment& alignment, size_t lines, bool left)
{
    std::vector<long> rows(lines, -1);
    for (size_t row = 0; row < alignment.rows.size(); ++row) {
        const long line = left ? alignment.rows[row].left : alignment.rows[row].right;
        if (line >= 0)
            rows[static_cast<size_t>(line)] = static_cast<long>(row);
    }
    return rows;
}

int DigitsOf(size_t count)
{
    return static_cast<int>(std::to_string(std::max<size_t>(count, 1)).size());
}

bool Unterminated(const ComparedText& text, long line)
{
    return static_cast<size_t>(line) + 1 == text.lines.size() && !text.finalNewline;
}

// The byte at which the character of that number (from 0) of the line
// begins; the line's end past its last.
size_t ByteOfCharacter(const std::string& line, size_t character, bool utf8)
{
    if (!utf8)
        return std::min(character, line.size());
    size_t byte = 0;
    for (size_t seen = 0; byte < line.size(); ++byte) {
        const bool starts = (static_cast<unsigned char>(line[byte]) & 0xC0) != 0x80;
        if (starts && seen++ == character)
            return byte;
    }
    return line.size();
}

// How many characters the bytes of the line before byte hold.
size_t CharacterOfByte(const std::string& line, size_t byte, bool utf8)
{
    if (!utf8)
        return byte;
    size_t characters = 0;
    for (size_t at = 0; at < byte && at < line.size(); ++at)
        characters += (static_cast<unsigned char>(line[at]) & 0xC0) != 0x80;
    return characters;
}

// The bytes of typed text in the file's encoding; false when a character
// has no byte in Latin-1.
bool EncodeTyped(const wxString& text, bool utf8, std::string& bytes)
{
    if (utf8) {
        bytes = text.utf8_string();
        return true;
    }
    for (wxUniChar c : text) {
        if (c.GetValue() > 0xFF)
            return false;
        bytes += static_cast<char>(c.GetValue());
    }
    return true;
}

// The window the dialogs were opened from, which owns the comparison
// windows, so that they outlive the dialog they were opened from.
wxWindow* TopWindowOf(wxWindow* window)
{
    while (window && window->GetParent())
        window = window->GetParent();
    return window;
}

} // namespace

KestrowComparisonWindow::KestrowComparisonWindow(wxWindow* parent, const wxString& directory,
                                                 std::vector<ComparedFileNames> files,
                                                 bool olderOnLeft, int* filesWidth)
    : ComparisonWindow(parent), m_directory(directory), m_olderOnLeft(olderOnLeft),
      m_filesWidth(filesWidth),
      m_reading(
          {[this](std::vector<ReadPair>& pairs) { TakePairs(pairs); }, [this] { ReadingEnded(); }}),
      m_checking({[this](std::vector<PlaceStep>& steps) { TakePlaceSteps(steps); }, [] {}}),
      m_checkTimer(this)
{
    for (ComparedFileNames& names : files) {
        m_files.emplace_back();
        m_files.back().names = std::move(names);
    }
    m_checkKeywords->SetValue(true);
    if (Several()) {
        for (const ShownFile& file : m_files) {
            wxVector<wxVariant> row;
            row.push_back(VisibleText(file.names.name));
            row.push_back(wxString(NotYetRead));
            m_listFiles->AppendItem(row);
        }
    }
    TakeEdits(m_textLeft, [this](long from, long to, const wxString& inserted) {
        OnPaneEdit(true, from, to, inserted);
    });
    TakeEdits(m_textRight, [this](long from, long to, const wxString& inserted) {
        OnPaneEdit(false, from, to, inserted);
    });
    Bind(wxEVT_TIMER, &KestrowComparisonWindow::OnCheckTimer, this, m_checkTimer.GetId());
}

KestrowComparisonWindow::KestrowComparisonWindow(wxWindow* parent, const wxString& directory,
                                                 const wxString& fileName, ComparedSide older,
                                                 ComparedSide newer, bool binaryArchive,
                                                 bool olderOnLeft)
    : KestrowComparisonWindow(parent, directory, {{fileName, older.label, newer.label}},
                              olderOnLeft, nullptr)
{
    TakeTexts(m_files[0], {{std::move(older.bytes), std::move(older.patchHeader), {}},
                           {std::move(newer.bytes), std::move(newer.patchHeader), {}},
                           binaryArchive});
    ShowFile(0);
    Layout();
    m_textLeft->SetFocus();
}

KestrowComparisonWindow::KestrowComparisonWindow(wxWindow* parent, const wxString& directory,
                                                 std::vector<ComparedFileNames> files, size_t first,
                                                 ComparedPlace place, bool olderOnLeft,
                                                 int& filesWidth)
    : KestrowComparisonWindow(parent, directory, std::move(files), olderOnLeft, &filesWidth)
{
    TakePlace(std::move(place));
    m_shown = std::min(first, m_files.size() - 1);
    StartReading();
    ShowFile(m_shown);
    SetSize(FromDIP(wxSize(1200, 700)));
    PlaceFileList();
    Layout();
    m_textLeft->SetFocus();
    m_checkTimer.Start(ChangeCheckInterval);
}

KestrowComparisonWindow::KestrowComparisonWindow(wxWindow* parent, const wxString& directory,
                                                 ComparedFileNames names, ComparedPair pair,
                                                 ComparedPlace place, bool olderOnLeft)
    : KestrowComparisonWindow(parent, directory, {std::move(names)}, olderOnLeft, nullptr)
{
    TakePlace(std::move(place));
    TakeTexts(m_files[0], std::move(pair));
    ShowFile(0);
    Layout();
    m_textLeft->SetFocus();
    m_checkTimer.Start(ChangeCheckInterval);
}

KestrowComparisonWindow::~KestrowComparisonWindow()
{
    m_checkTimer.Stop();
    m_reading.Stop();
    m_checking.Stop();
}

// A call the window makes into the place from its own thread waits over
// this window; one from a worker runs there at once.
void KestrowComparisonWindow::TakePlace(ComparedPlace place)
{
    m_at = std::move(place);
    if (m_at.work)
        m_at.work = WaitedWork::Around(m_at.work, this);
}

void KestrowComparisonWindow::StartReading()
{
    const size_t count = m_files.size();
    const size_t start = m_shown;
    const std::shared_ptr<FileWork> work = m_at.work;
    const std::vector<ComparisonRequest> requests = m_at.requests;
    m_reading.Start([work, requests, count, start](BackgroundWork<ReadPair>::Channel& channel) {
        WatchForGivingUp(channel.StopFlag());
        for (size_t step = 0; step < count && !channel.Stopped(); ++step) {
            ReadPair result;
            result.file = (start + step) % count;
            result.read = work->ReadPair(requests[result.file], result.pair, result.problems);
            channel.Hand(std::move(result));
        }
    });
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
    const int frame = m_listFiles->GetSize().x - m_listFiles->GetClientSize().x;
    const int scrollBar = wxSystemSettings::GetMetric(wxSYS_VSCROLL_X, m_listFiles);
    const int needed = names + counts + std::max(frame, 0) + std::max(scrollBar, 0);
    return std::min(needed, GetClientSize().x / MostOfWidthForFiles);
}

// The width the user dragged the list to stands; until then the list is
// fitted again as the window changes size.
void KestrowComparisonWindow::PlaceFileList()
{
    if (!Several())
        return;
    ShowFileList(*m_filesWidth > 0 ? *m_filesWidth : FittedFileListWidth());
}

void KestrowComparisonWindow::OnResized(wxSizeEvent& event)
{
    event.Skip();
    if (Several() && *m_filesWidth == 0)
        CallAfter([this] { PlaceFileList(); });
}

void KestrowComparisonWindow::OnFileListDragged(wxSplitterEvent& event)
{
    event.Skip();
    if (Several())
        *m_filesWidth = event.GetSashPosition();
}

void KestrowComparisonWindow::TakePairs(std::vector<ReadPair>& pairs)
{
    for (ReadPair& result : pairs) {
        ShownFile& file = m_files[result.file];
        m_problems.Include(result.problems);
        if (result.read)
            TakeTexts(file, std::move(result.pair));
        else
            file.state = FileState::Unreadable;
        ShowCount(result.file);
        if (result.file == m_shown)
            ShowFile(m_shown);
    }
    pairs.clear();
    EnableNavigation();
    EnableControls();
}

void KestrowComparisonWindow::ReadingEnded()
{
    EnableControls();
    ReportProblems(this, m_problems);
}

// A working file's side can be written only through the window's place.
void KestrowComparisonWindow::TakeTexts(ShownFile& file, ComparedPair pair)
{
    const size_t index = static_cast<size_t>(&file - m_files.data());
    const ComparisonRequest* request = RequestOf(index);
    const auto take = [request](Side& side, const wxString& label, ComparedFile read) {
        side.read = {label, std::move(read.bytes), std::move(read.patchHeader)};
        side.text = SplitText(side.read.bytes);
        side.utf8 = IsUtf8(side.read.bytes.data(), side.read.bytes.size());
        side.seen = request ? read.seen : SeenWorkingFile();
        side.changedOnDisk = false;
    };
    take(file.older, file.names.olderLabel, std::move(pair.older));
    take(file.newer, file.names.newerLabel, std::move(pair.newer));
    file.binary = pair.binaryArchive || file.older.text.binary || file.newer.text.binary;
    file.state = FileState::Read;
    file.edited = false;
    file.history.Clear();
    CountChanges(file);
}

const ComparisonRequest* KestrowComparisonWindow::RequestOf(size_t file) const
{
    return m_at.work && file < m_at.requests.size() ? &m_at.requests[file] : nullptr;
}

ComparisonOptions KestrowComparisonWindow::Options() const
{
    return {m_checkKeywords->GetValue(), m_checkWhiteSpace->GetValue()};
}

// Binary files count no changes: there is nothing to go to in them.
void KestrowComparisonWindow::CountChanges(ShownFile& file) const
{
    file.changes = file.state != FileState::Read || file.binary
                       ? 0
                       : AlignTexts(file.older.text, file.newer.text, Options()).changes.size();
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
        count = file.older.read.bytes == file.newer.read.bytes ? _("identical") : _("binary");
    else if (file.state == FileState::Read)
        count = wxString::Format("%zu", file.changes);
    else
        count = NotYetRead;
    m_listFiles->SetTextValue(count, static_cast<unsigned>(index), 1);
}

void KestrowComparisonWindow::ShowFile(size_t index)
{
    m_shown = index;
    const ShownFile& file = Current();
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
        m_selecting = true;
        m_listFiles->SelectRow(static_cast<unsigned>(index));
        m_listFiles->EnsureVisible(m_listFiles->RowToItem(static_cast<int>(index)));
        m_selecting = false;
    }
    m_panes = Shown();
    m_current = -1;
    m_onChange = false;
    if (file.state == FileState::Waiting)
        ShowPlaceholder(_("Reading the file's revisions..."));
    else if (file.state == FileState::Unreadable)
        ShowPlaceholder(_("The files to compare could not be read."));
    else if (file.binary)
        ShowBinaryVerdict();
    else
        ShowDifferences();
    NameButtons();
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
    m_staticChanges->SetLabel(Current().older.read.bytes == Current().newer.read.bytes
                                  ? _("The binary files are identical.")
                                  : _("The binary files differ."));
}

// The options and the patch are for texts that are read; with several
// files, the patch is of them all, once all are read. Nothing is edited
// while the window waits for its place.
void KestrowComparisonWindow::EnableControls()
{
    const ShownFile& file = Current();
    const bool text = file.state == FileState::Read && !file.binary;
    m_checkKeywords->Enable(text);
    m_checkWhiteSpace->Enable(text);
    bool differs = false;
    for (const ShownFile& each : m_files)
        differs = differs || (each.state == FileState::Read && !each.binary &&
                              (each.older.read.bytes != each.newer.read.bytes || each.edited));
    m_btnSavePatch->Enable(Several() ? differs && !Reading() : text && differs);
    const bool onChange = text && m_onChange && m_current >= 0;
    m_btnCopyLeft->Enable(onChange && CanEdit(LeftSide()));
    m_btnCopyRight->Enable(onChange && CanEdit(RightSide()));
    const bool free = text && !Waiting();
    m_btnUndo->Enable(free && file.history.CanUndo());
    m_btnRedo->Enable(free && file.history.CanRedo());
    m_btnSave->Enable(free && file.edited);
    EnableEditing();
}

bool KestrowComparisonWindow::CanEdit(const Side& side) const
{
    const ShownFile& file = Current();
    return side.Writable() && !Waiting() && file.state == FileState::Read && !file.binary;
}

// A pane takes typing while its side can be edited now.
void KestrowComparisonWindow::EnableEditing()
{
    const std::pair<wxTextCtrl*, const Side*> panes[] = {{m_textLeft, &LeftSide()},
                                                         {m_textRight, &RightSide()}};
    for (const auto& [pane, side] : panes) {
        const bool editable = CanEdit(*side);
        if (pane->IsEditable() != editable)
            pane->SetEditable(editable);
    }
}

// A pane says to a screen reader whether it can be edited. Copying the
// head's lines over the working file's takes the change back: the button
// says so.
void KestrowComparisonWindow::NameButtons()
{
    const std::pair<wxTextCtrl*, const Side*> panes[] = {{m_textLeft, &LeftSide()},
                                                         {m_textRight, &RightSide()}};
    for (const auto& [pane, side] : panes)
        SetAccessibleDescription(pane, side->Writable()
                                           ? _("The working file: it can be edited, and "
                                               "Ctrl+S saves it.")
                                           : _("Read only: a revision cannot be edited."));
    const auto tip = [this](bool toLeft) {
        const Side& target = toLeft ? LeftSide() : RightSide();
        const Side& source = toLeft ? RightSide() : LeftSide();
        const bool fromOlder = toLeft != m_olderOnLeft;
        if (target.Writable() && !source.Writable() && fromOlder)
            return wxString::Format(toLeft ? _("Revert this change: the lines of %s replace the "
                                               "working file's (Alt+Left).")
                                           : _("Revert this change: the lines of %s replace the "
                                               "working file's (Alt+Right)."),
                                    VisibleText(source.read.label));
        if (!target.Writable())
            return toLeft ? _("The left side is not a working file: it cannot be changed.")
                          : _("The right side is not a working file: it cannot be changed.");
        return toLeft ? _("Replace this change's lines on the left with those on the right "
                          "(Alt+Left).")
                      : _("Replace this change's lines on the right with those on the left "
                          "(Alt+Right).");
    };
    m_btnCopyLeft->SetToolTip(tip(true));
    m_btnCopyRight->SetToolTip(tip(false));
}

KestrowComparisonWindow::Side& KestrowComparisonWindow::SideNumbered(size_t number)
{
    return number == 0 ? Current().older : Current().newer;
}

bool KestrowComparisonWindow::Edited() const
{
    return Current().edited;
}

KestrowComparisonWindow::Shown KestrowComparisonWindow::Align() const
{
    Shown shown;
    shown.alignment = AlignTexts(Left(), Right(), Options());
    shown.left = Left();
    shown.right = Right();
    shown.numberWidth = DigitsOf(std::max(Left().lines.size(), Right().lines.size()));
    shown.leftRows = RowsOfLines(shown.alignment, Left().lines.size(), true);
    shown.rightRows = RowsOfLines(shown.alignment, Right().lines.size(), false);
    shown.marked = MarkedRows(shown.alignment);
    return shown;
}

void KestrowComparisonWindow::ShowDifferences()
{
    Shown shown = Align();
    RenderWhole(shown);
    m_panes = std::move(shown);
    ShowCountLabel();
    m_current = -1;
    m_onChange = false;
    if (!m_panes.alignment.changes.empty())
        GoToChange(0);
}

void KestrowComparisonWindow::ShowCountLabel()
{
    const size_t count = m_panes.alignment.changes.size();
    wxString label =
        CountText(count, _("No changes"), wxPLURAL("%zu change", "%zu changes", count));
    if (Current().older.changedOnDisk || Current().newer.changedOnDisk)
        label += " " + _("(the file changed on disk since it was shown)");
    m_staticChanges->SetLabel(label);
}

void KestrowComparisonWindow::RenderWhole(const Shown& shown)
{
    const size_t rows = shown.alignment.rows.size();
    RenderRows(true, shown, 0, rows, 0);
    RenderRows(false, shown, 0, rows, 0);
}

namespace {

// Whether the pane shows old's row before exactly as now's row after: the
// same line, text, tint and marks.
bool SameLook(bool leftPane, const AlignedRow& before, const ComparedText& oldOwn,
              const ComparedText& oldOther, bool oldMarked, const AlignedRow& after,
              const ComparedText& newOwn, const ComparedText& newOther, bool newMarked)
{
    if (before.kind != after.kind)
        return false;
    const long oldLine = leftPane ? before.left : before.right;
    const long newLine = leftPane ? after.left : after.right;
    if (oldLine != newLine)
        return false;
    const auto sameLine = [](const ComparedText& a, const ComparedText& b, long line) {
        const size_t at = static_cast<size_t>(line);
        return a.lines[at] == b.lines[at] && Unterminated(a, line) == Unterminated(b, line);
    };
    if (oldLine >= 0 && !sameLine(oldOwn, newOwn, oldLine))
        return false;
    if (before.kind != RowKind::Changed)
        return true;
    if (oldMarked != newMarked)
        return false;
    const long oldOtherLine = leftPane ? before.right : before.left;
    const long newOtherLine = leftPane ? after.right : after.left;
    return !oldMarked ||
           (oldOtherLine == newOtherLine && sameLine(oldOther, newOther, oldOtherLine));
}

} // namespace

// Each pane is given again only the rows between those it shows as they
// are at its start and at its end; a line added or removed numbers the
// rest of its side anew. Wider line numbers give all rows anew.
void KestrowComparisonWindow::RenderChanged(const Shown& shown)
{
    if (shown.numberWidth != m_panes.numberWidth) {
        RenderWhole(shown);
        return;
    }
    const std::vector<AlignedRow>& before = m_panes.alignment.rows;
    const std::vector<AlignedRow>& after = shown.alignment.rows;
    for (bool leftPane : {true, false}) {
        const ComparedText& oldOwn = leftPane ? m_panes.left : m_panes.right;
        const ComparedText& oldOther = leftPane ? m_panes.right : m_panes.left;
        const ComparedText& newOwn = leftPane ? shown.left : shown.right;
        const ComparedText& newOther = leftPane ? shown.right : shown.left;
        const auto same = [&](size_t oldRow, size_t newRow) {
            return SameLook(leftPane, before[oldRow], oldOwn, oldOther, m_panes.marked[oldRow],
                            after[newRow], newOwn, newOther, shown.marked[newRow]);
        };
        const size_t common = std::min(before.size(), after.size());
        size_t start = 0;
        while (start < common && same(start, start))
            ++start;
        size_t tail = 0;
        while (tail < common - start && same(before.size() - 1 - tail, after.size() - 1 - tail))
            ++tail;
        if (start == before.size() && start == after.size())
            continue;
        RenderRows(leftPane, shown, start, after.size() - tail, before.size() - tail);
    }
}

// The rows [first, end) of the alignment in place of the pane's rows
// [first, oldEnd); with oldEnd 0 and first 0, the pane's whole text.
void KestrowComparisonWindow::RenderRows(bool leftPane, const Shown& shown, size_t first,
                                         size_t end, size_t oldEnd)
{
    const Side& own = leftPane ? LeftSide() : RightSide();
    const Side& other = leftPane ? RightSide() : LeftSide();
    const ComparedText& ownText = leftPane ? shown.left : shown.right;
    const ComparedText& otherText = leftPane ? shown.right : shown.left;
    const Tints tints;
    const wxColour& onlyLeft = m_olderOnLeft ? tints.removed : tints.added;
    const wxColour& onlyRight = m_olderOnLeft ? tints.added : tints.removed;
    const wxColour& leftWords = m_olderOnLeft ? tints.removedWords : tints.addedWords;
    const wxColour& rightWords = m_olderOnLeft ? tints.addedWords : tints.removedWords;
    const PaneTints paneTints = leftPane
                                    ? PaneTints{onlyLeft, tints.filler, tints.changed, leftWords}
                                    : PaneTints{onlyRight, tints.filler, tints.changed, rightWords};
    PaneText pane(ownText, own.utf8, shown.numberWidth);
    const std::vector<AlignedRow>& rows = shown.alignment.rows;
    for (size_t index = first; index < end; ++index) {
        const AlignedRow& row = rows[index];
        const std::wstring line = pane.Append(leftPane ? row.left : row.right);
        const bool ownOnly = row.kind == (leftPane ? RowKind::Removed : RowKind::Added);
        if (row.kind == RowKind::Same)
            continue;
        if (row.kind != RowKind::Changed) {
            pane.TintLine(ownOnly ? paneTints.only : paneTints.filler);
            continue;
        }
        pane.TintLine(paneTints.changed);
        if (!shown.marked[index])
            continue;
        const std::wstring across =
            ShownLine(otherText, static_cast<size_t>(leftPane ? row.right : row.left), other.utf8);
        const ChangedWords words =
            leftPane ? FindChangedWords(line, across) : FindChangedWords(across, line);
        pane.MarkWords(leftPane ? words.left : words.right, paneTints.words);
    }
    wxTextCtrl* view = leftPane ? m_textLeft : m_textRight;
    if (first == 0 && oldEnd == 0 && end == rows.size())
        pane.ShowIn(view);
    else
        pane.PutIn(view, static_cast<long>(first), static_cast<long>(oldEnd));
}

// After an edit: the changes found again, the panes given the rows that
// look different, the counts and the title brought up to date.
void KestrowComparisonWindow::Recompare()
{
    Shown shown = Align();
    RenderChanged(shown);
    m_panes = std::move(shown);
    Current().changes = m_panes.alignment.changes.size();
    ShowCount(m_shown);
    ShowCountLabel();
    NoteEdited();
}

void KestrowComparisonWindow::NoteEdited()
{
    ShownFile& file = Current();
    const auto edited = [](const Side& side) {
        return side.Writable() && JoinText(side.text) != side.read.bytes;
    };
    file.edited = edited(file.older) || edited(file.newer);
    ShowTitle();
    EnableControls();
    EnableNavigation();
}

// The caret goes to the change's first line in both panes, so that a
// screen reader reads it in the pane that has the focus.
void KestrowComparisonWindow::GoToChange(size_t change)
{
    m_current = static_cast<long>(change);
    m_onChange = true;
    const long row = static_cast<long>(m_panes.alignment.changes[change]);
    m_textLeft->SetInsertionPoint(m_textLeft->XYToPosition(0, row));
    m_textRight->SetInsertionPoint(m_textRight->XYToPosition(0, row));
    ScrollLineIntoView(m_textLeft, row);
    EnableNavigation();
    EnableControls();
}

// The next file (or the one before) from from that has a change to go to;
// npos when none has.
size_t KestrowComparisonWindow::FileWithChanges(size_t from, bool forward) const
{
    for (size_t index = from; forward ? index + 1 < m_files.size() : index > 0;) {
        index = forward ? index + 1 : index - 1;
        if (m_files[index].changes > 0)
            return index;
    }
    return std::string::npos;
}

void KestrowComparisonWindow::EnableNavigation()
{
    const long count = static_cast<long>(m_panes.alignment.changes.size());
    const long previous = m_onChange ? m_current - 1 : m_current;
    m_btnPrevious->Enable(previous >= 0 || FileWithChanges(m_shown, false) != std::string::npos);
    m_btnNext->Enable(m_current + 1 < count || FileWithChanges(m_shown, true) != std::string::npos);
}

void KestrowComparisonWindow::OnPrevious(wxCommandEvent&)
{
    const long previous = m_onChange ? m_current - 1 : m_current;
    if (previous >= 0 && previous < static_cast<long>(m_panes.alignment.changes.size())) {
        GoToChange(static_cast<size_t>(previous));
        return;
    }
    const size_t file = FileWithChanges(m_shown, false);
    if (file == std::string::npos)
        return;
    MoveToFile(file, [this] {
        if (!m_panes.alignment.changes.empty())
            GoToChange(m_panes.alignment.changes.size() - 1);
    });
}

void KestrowComparisonWindow::OnNext(wxCommandEvent&)
{
    if (m_current + 1 < static_cast<long>(m_panes.alignment.changes.size())) {
        GoToChange(static_cast<size_t>(m_current + 1));
        return;
    }
    const size_t file = FileWithChanges(m_shown, true);
    if (file != std::string::npos)
        MoveToFile(file);
}

void KestrowComparisonWindow::OnNextFile(wxCommandEvent&)
{
    if (m_shown + 1 < m_files.size())
        MoveToFile(m_shown + 1);
}

void KestrowComparisonWindow::OnPreviousFile(wxCommandEvent&)
{
    if (m_shown > 0)
        MoveToFile(m_shown - 1);
}

void KestrowComparisonWindow::OnFileSelected(wxDataViewEvent&)
{
    const int row = m_listFiles->GetSelectedRow();
    if (!m_selecting && row != wxNOT_FOUND && static_cast<size_t>(row) != m_shown)
        MoveToFile(static_cast<size_t>(row));
}

// Another file is shown once the edits of this one are saved or dropped;
// the list keeps this one chosen while the question is open or cancelled.
void KestrowComparisonWindow::MoveToFile(size_t file, std::function<void()> then)
{
    const auto stay = [this] {
        if (!Several())
            return;
        m_selecting = true;
        m_listFiles->SelectRow(static_cast<unsigned>(m_shown));
        m_selecting = false;
    };
    // A save or a reading under way belongs to the file shown.
    if (file != m_shown &&
        (Waiting() || !LeaveEdits([this, file, then] { MoveToFile(file, then); }))) {
        stay();
        return;
    }
    ShowFile(file);
    if (then)
        then();
}

// The counts follow the options, in every file.
void KestrowComparisonWindow::OnOptions(wxCommandEvent&)
{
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
            patch += UnifiedDiff(file.older.text, file.newer.text, file.older.read.patchHeader,
                                 file.newer.read.patchHeader);
    return patch;
}

void KestrowComparisonWindow::OnSavePatch(wxCommandEvent&)
{
    const wxString name = Several() ? wxString("changes.patch") : Current().names.name + ".patch";
    wxFileDialog chooser(this, _("Save as patch"), m_directory, name,
                         _("Patches (*.patch;*.diff)|*.patch;*.diff|All files|*"),
                         wxFD_SAVE | wxFD_OVERWRITE_PROMPT);
    if (chooser.ShowModal() != wxID_OK)
        return;
    const wxString path = chooser.GetPath();
    if (!SaveTextAs(Patch(), path).failure.empty())
        ShowMessage(this, wxString::Format(_("The patch could not be written to %s."), path));
}

void KestrowComparisonWindow::OnClose(wxCommandEvent&)
{
    Close();
}

// While it saves, the window stays; edits not saved are asked about.
void KestrowComparisonWindow::OnCloseWindow(wxCloseEvent& event)
{
    if (event.CanVeto() && (Waiting() || !LeaveEdits([this] { Close(); }))) {
        event.Veto();
        return;
    }
    m_checkTimer.Stop();
    event.Skip();
}

void KestrowComparisonWindow::NamePlace(const wxString& place)
{
    m_place = place;
    ShowTitle();
}

void KestrowComparisonWindow::ShowTitle()
{
    const ShownFile& file = Current();
    const ComparedFileNames& names = file.names;
    const wxString title = VisibleText(
        wxString::Format(_("%s: %s and %s"), names.name, names.olderLabel, names.newerLabel));
    SetTitle(TitleAt(file.edited ? "*" + title : title, m_place));
}

// Editing.

KestrowComparisonWindow::PanePlace KestrowComparisonWindow::PlaceAt(bool leftPane,
                                                                    long offset) const
{
    wxTextCtrl* view = leftPane ? m_textLeft : m_textRight;
    const ComparedText& text = leftPane ? m_panes.left : m_panes.right;
    const std::vector<AlignedRow>& rows = m_panes.alignment.rows;
    const auto lineOf = [leftPane](const AlignedRow& row) {
        return leftPane ? row.left : row.right;
    };
    long column = 0;
    long row = 0;
    view->PositionToXY(offset, &column, &row);
    PanePlace at;
    if (row < 0 || static_cast<size_t>(row) >= rows.size()) {
        at.place = EndOf(text);
        at.drawn = true;
        return at;
    }
    const long line = lineOf(rows[static_cast<size_t>(row)]);
    if (line < 0) {
        // A filler stands before the side's next line.
        at.drawn = true;
        at.place = EndOf(text);
        for (size_t next = static_cast<size_t>(row) + 1; next < rows.size(); ++next)
            if (lineOf(rows[next]) >= 0) {
                at.place = {static_cast<size_t>(lineOf(rows[next])), 0};
                break;
            }
        return at;
    }
    const long contentStart = m_panes.numberWidth + NumberGap;
    const size_t number = static_cast<size_t>(line);
    at.lineStart = column <= contentStart;
    at.drawn = column < contentStart;
    const size_t character = static_cast<size_t>(std::max(column - contentStart, 0L));
    at.place = {number, ByteOfCharacter(text.lines[number], character,
                                        (leftPane ? LeftSide() : RightSide()).utf8)};
    return at;
}

long KestrowComparisonWindow::OffsetOf(bool leftPane, TextPlace place) const
{
    wxTextCtrl* view = leftPane ? m_textLeft : m_textRight;
    const ComparedText& text = leftPane ? m_panes.left : m_panes.right;
    const std::vector<long>& rowOfLine = leftPane ? m_panes.leftRows : m_panes.rightRows;
    if (place.line >= text.lines.size()) {
        // After the last line feed: the row after the last line, a filler
        // or the pane's end.
        const long row = rowOfLine.empty() ? 0 : rowOfLine.back() + 1;
        const bool filler = static_cast<size_t>(row) < m_panes.alignment.rows.size();
        return LineStart(view, row) + (filler ? m_panes.numberWidth : 0);
    }
    const bool utf8 = (leftPane ? LeftSide() : RightSide()).utf8;
    return LineStart(view, rowOfLine[place.line]) + m_panes.numberWidth + NumberGap +
           static_cast<long>(CharacterOfByte(text.lines[place.line], place.byte, utf8));
}

// What the user types or deletes is an edit of the side's text between the
// places it covers. Deleting only what the pane draws (a line's number)
// at a line's start takes the line break before it, as Backspace there
// does in any editor.
void KestrowComparisonWindow::OnPaneEdit(bool leftPane, long from, long to,
                                         const wxString& inserted)
{
    const Side& side = leftPane ? LeftSide() : RightSide();
    if (!CanEdit(side))
        return;
    const PanePlace start = PlaceAt(leftPane, from);
    const PanePlace end = PlaceAt(leftPane, to);
    TextPlace a = start.place;
    const TextPlace b = end.place;
    if (from < to && a == b) {
        if (!end.lineStart || b.line == 0 || !inserted.empty())
            return;
        a = {b.line - 1, side.text.lines[b.line - 1].size()};
    }
    std::string bytes;
    if (!EncodeTyped(inserted, side.utf8, bytes)) {
        wxBell();
        return;
    }
    if (a == b && bytes.empty())
        return;
    Edit(leftPane, ReplaceBetween(side.text, a, b, bytes), true, PlaceAfter(a, bytes));
}

void KestrowComparisonWindow::Edit(bool leftPane, const LineEdit& edit, bool typing,
                                   TextPlace caret)
{
    const size_t number = NumberOf(leftPane);
    ApplyEdit(SideNumbered(number).text, edit);
    Current().history.Done({number, edit}, typing);
    Recompare();
    PutCaret(leftPane, caret);
}

void KestrowComparisonWindow::PutCaret(bool leftPane, TextPlace place)
{
    wxTextCtrl* view = leftPane ? m_textLeft : m_textRight;
    const long offset = OffsetOf(leftPane, place);
    view->SetInsertionPoint(offset);
    view->ShowPosition(offset);
    FollowCaret(view);
}

// The change under the caret is the current one; between changes, the
// one before the caret is gone to last.
void KestrowComparisonWindow::FollowCaret(wxTextCtrl* pane)
{
    const ShownFile& file = Current();
    if (file.state != FileState::Read || file.binary)
        return;
    long column = 0;
    long row = 0;
    pane->PositionToXY(pane->GetInsertionPoint(), &column, &row);
    const std::vector<size_t>& changes = m_panes.alignment.changes;
    const std::vector<AlignedRow>& rows = m_panes.alignment.rows;
    const auto after =
        std::upper_bound(changes.begin(), changes.end(), static_cast<size_t>(std::max(row, 0L)));
    m_current = static_cast<long>(after - changes.begin()) - 1;
    m_onChange = false;
    if (m_current >= 0 && static_cast<size_t>(row) < rows.size()) {
        size_t end = changes[static_cast<size_t>(m_current)];
        while (end < rows.size() && rows[end].kind != RowKind::Same)
            ++end;
        m_onChange = static_cast<size_t>(row) < end;
    }
    EnableNavigation();
    EnableControls();
}

void KestrowComparisonWindow::OnPaneMouseUp(wxMouseEvent& event)
{
    event.Skip();
    wxTextCtrl* pane = static_cast<wxTextCtrl*>(event.GetEventObject());
    CallAfter([this, pane] { FollowCaret(pane); });
}

void KestrowComparisonWindow::OnPaneKeyUp(wxKeyEvent& event)
{
    event.Skip();
    FollowCaret(static_cast<wxTextCtrl*>(event.GetEventObject()));
}

// The copy goes on to the next change; after the last, the caret stays
// where the copy was.
void KestrowComparisonWindow::CopyChangeTo(bool toLeft)
{
    Side& target = toLeft ? LeftSide() : RightSide();
    if (!m_onChange || m_current < 0 || !CanEdit(target))
        return;
    const size_t change = static_cast<size_t>(m_current);
    const size_t before = m_panes.alignment.changes.size();
    const LineEdit edit = CopyChange(m_panes.alignment, change, Left(), Right(), toLeft);
    Edit(toLeft, edit, false, {edit.first, 0});
    const size_t count = m_panes.alignment.changes.size();
    const size_t next = count < before ? change : change + 1;
    if (next < count)
        GoToChange(next);
}

void KestrowComparisonWindow::OnCopyLeft(wxCommandEvent&)
{
    if (m_btnCopyLeft->IsEnabled())
        CopyChangeTo(true);
}

void KestrowComparisonWindow::OnCopyRight(wxCommandEvent&)
{
    if (m_btnCopyRight->IsEnabled())
        CopyChangeTo(false);
}

// The caret goes to where the step took place.
void KestrowComparisonWindow::TakeBack(bool redo)
{
    EditHistory& history = Current().history;
    if (Waiting() || !(redo ? history.CanRedo() : history.CanUndo()))
        return;
    const EditStep step = redo ? history.Redo() : history.Undo();
    Side& side = SideNumbered(step.text);
    if (redo)
        ApplyEdit(side.text, step.edit);
    else
        UndoEdit(side.text, step.edit);
    Recompare();
    const bool leftPane = (step.text == 0) == m_olderOnLeft;
    PutCaret(leftPane, {std::min(step.edit.first, side.text.lines.size()), 0});
}

void KestrowComparisonWindow::OnUndo(wxCommandEvent&)
{
    TakeBack(false);
}

void KestrowComparisonWindow::OnRedo(wxCommandEvent&)
{
    TakeBack(true);
}

// The place.

// Each call into the place waits over this window without stopping the
// program (WaitedWork: "Waiting for web1..." with Cancel, once it lasts);
// meanwhile the window says what it waits for and takes no edits. What
// follows from the answers (a question, a further call) is part of it.
void KestrowComparisonWindow::RunAtPlace(const wxString& doing, const std::function<void()>& work)
{
    m_checking.Stop();
    ++m_atPlace;
    ShowBusy(doing);
    work();
    --m_atPlace;
    PlaceWorkEnded();
}

void KestrowComparisonWindow::TakePlaceSteps(std::vector<PlaceStep>& steps)
{
    std::vector<PlaceStep> taken;
    taken.swap(steps);
    for (PlaceStep& step : taken)
        step();
}

void KestrowComparisonWindow::PlaceWorkEnded()
{
    if (Current().state == FileState::Read && !Current().binary)
        ShowCountLabel();
    EnableControls();
}

// The window says what it waits for, and takes no edits meanwhile.
void KestrowComparisonWindow::ShowBusy(const wxString& doing)
{
    m_staticChanges->SetLabel(
        VisibleText(m_place.empty() ? doing : wxString::Format(_("%s (on %s)"), doing, m_place)));
    EnableControls();
}

void KestrowComparisonWindow::OnSave(wxCommandEvent&)
{
    if (m_btnSave->IsEnabled())
        Save({});
}

// Each edited working file is looked at first: whose lock it has, and
// whether it is still what was shown.
void KestrowComparisonWindow::Save(std::function<void()> then)
{
    std::vector<size_t> sides;
    std::vector<FileTarget> files;
    for (size_t number : {0, 1}) {
        const Side& side = SideNumbered(number);
        if (side.Writable() && JoinText(side.text) != side.read.bytes) {
            sides.push_back(number);
            files.push_back(RequestOf(m_shown)->file);
        }
    }
    if (sides.empty() || !m_at.work)
        return;
    for (size_t number : sides)
        if (SideNumbered(number).changedOnDisk)
            return OfferReload(Current().names.name);
    RunAtPlace(wxString::Format(_("Saving %s..."), Current().names.name), [&] {
        ToolProblems problems;
        const std::vector<FileLook> looks =
            m_at.work->Look(files, LookAtLocks | LookAtFacts, problems);
        ReportProblems(this, problems);
        // A look that failed (a connection lost, a wait given up) says
        // nothing of the file: nothing is written, the edits stay.
        if (!problems.Any() && !problems.ToolMissing())
            SaveLooked(sides, looks, then);
    });
}

// Someone else's lock stops the save; without a lock of the user's, the
// file is locked first when they want it.
void KestrowComparisonWindow::SaveLooked(std::vector<size_t> sides, std::vector<FileLook> looks,
                                         std::function<void()> then)
{
    const wxString& name = Current().names.name;
    for (size_t i = 0; i < sides.size(); ++i) {
        Side& side = SideNumbered(sides[i]);
        if (looks[i].facts != side.seen.facts) {
            side.changedOnDisk = true;
            return OfferReload(name);
        }
    }
    bool lockFirst = false;
    for (const FileLook& look : looks) {
        if (look.lockedByYou || !look.versioned)
            continue;
        if (!look.othersLock.empty()) {
            ShowMessage(this, LockLine({name, look.othersLock, look.othersLockRevision}) + "\n\n" +
                                  _("Nothing was written: the lock is someone else's."));
            return;
        }
        lockFirst = true;
    }
    if (lockFirst &&
        !AskYesNo(this, wxString::Format(_("You hold no lock on %s.\n\nLock it and save your "
                                           "changes?"),
                                         name)))
        return;
    Write(sides, lockFirst, then);
}

void KestrowComparisonWindow::Write(std::vector<size_t> sides, bool lockFirst,
                                    std::function<void()> then)
{
    std::vector<FileTarget> files;
    std::vector<std::string> bytes;
    std::vector<SeenWorkingFile> seen;
    for (size_t number : sides) {
        const Side& side = SideNumbered(number);
        files.push_back(RequestOf(m_shown)->file);
        bytes.push_back(JoinText(side.text));
        seen.push_back(side.seen);
    }
    RunAtPlace(wxString::Format(_("Saving %s..."), Current().names.name), [&] {
        ToolProblems problems;
        std::vector<WorkingFileWritten> written;
        if (lockFirst) {
            WorkOrder order;
            order.operation = Operation::Lock;
            order.files = files;
            problems = m_at.work->Run(order);
        }
        for (size_t i = 0; i < files.size() && !problems.Any() && !problems.ToolMissing(); ++i)
            written.push_back(m_at.work->WriteWorkingFile(files[i], bytes[i], seen[i]));
        TakeWritten(sides, written, problems, bytes, then);
    });
}

// What was written is the side's text as read from now on; the main
// window reads the file's row again.
void KestrowComparisonWindow::TakeWritten(const std::vector<size_t>& sides,
                                          const std::vector<WorkingFileWritten>& written,
                                          ToolProblems problems,
                                          const std::vector<std::string>& bytes,
                                          std::function<void()> then)
{
    bool saved = false;
    bool changed = false;
    wxString failures;
    for (size_t i = 0; i < written.size(); ++i) {
        Side& side = SideNumbered(sides[i]);
        if (written[i].written) {
            side.read.bytes = bytes[i];
            side.seen = written[i].seen;
            side.changedOnDisk = false;
            saved = true;
        } else if (written[i].changedOnDisk) {
            side.changedOnDisk = true;
            changed = true;
        } else {
            failures += written[i].failure + "\n";
        }
        problems.Include(written[i].problems);
    }
    NoteEdited();
    ShowCountLabel();
    if (saved && m_at.saved)
        m_at.saved(m_shown);
    ReportProblems(this, problems);
    if (!failures.empty())
        ShowMessage(this, _("The file could not be saved:") + "\n\n" + failures.Trim());
    if (changed)
        return OfferReload(Current().names.name);
    // Once the place's work has ended: closing waits for it.
    if (saved && !Current().edited && then)
        CallAfter(then);
}

// The file is read again only when the user drops their edits for it.
void KestrowComparisonWindow::OfferReload(const wxString& name)
{
    ShowCountLabel();
    EnableControls();
    m_asking = true;
    const bool reload =
        AskToReload(this, wxString::Format(_("%s changed on disk since it was shown here: saving "
                                             "would write over what you have not seen.\n\nReload "
                                             "shows it as it is now."),
                                           name)) &&
        AskBeforeLosing(
            this, wxString::Format(_("Drop your changes to %s and show it as it is now?"), name));
    m_asking = false;
    if (reload)
        ReadAgain(true);
}

void KestrowComparisonWindow::ReadAgain(bool dropEdits)
{
    const ComparisonRequest* request = RequestOf(m_shown);
    if (!request)
        return;
    const ComparisonRequest asked = *request;
    RunAtPlace(wxString::Format(_("Reading %s again..."), Current().names.name), [&] {
        ComparedPair pair;
        ToolProblems problems;
        const bool read = m_at.work->ReadPair(asked, pair, problems);
        TakeReadAgain(read, std::move(pair), problems, dropEdits);
    });
}

// Read again unedited, the file is shown at the change it was shown at.
void KestrowComparisonWindow::TakeReadAgain(bool read, ComparedPair pair, ToolProblems problems,
                                            bool dropEdits)
{
    ShownFile& shown = Current();
    if (!read && !dropEdits) {
        // Gone or unreadable beside the window: said in the count's line.
        for (Side* side : {&shown.older, &shown.newer})
            side->changedOnDisk = side->Writable();
        ShowCountLabel();
        return;
    }
    ReportProblems(this, problems);
    if (!read) {
        ShowMessage(this, wxString::Format(_("%s could not be read again."), shown.names.name));
        return;
    }
    if (shown.edited && !dropEdits) {
        shown.older.changedOnDisk = pair.older.seen != shown.older.seen;
        shown.newer.changedOnDisk = pair.newer.seen != shown.newer.seen;
        ShowCountLabel();
        return;
    }
    const long current = m_current;
    TakeTexts(shown, std::move(pair));
    ShowCount(m_shown);
    ShowFile(m_shown);
    if (current >= 0 && static_cast<size_t>(current) < m_panes.alignment.changes.size())
        GoToChange(static_cast<size_t>(current));
}

void KestrowComparisonWindow::OnActivated(wxActivateEvent& event)
{
    event.Skip();
    if (event.GetActive())
        CheckForChanges(true);
}

void KestrowComparisonWindow::OnCheckTimer(wxTimerEvent&)
{
    CheckForChanges(false);
}

// The working files shown are looked at, one look at a time, while nothing
// else waits for the place. One known to have changed (gone, say) is looked
// at again only when the user comes back to the window, not at every tick.
void KestrowComparisonWindow::CheckForChanges(bool knownChangedToo)
{
    const ShownFile& shown = Current();
    if (!m_at.work || Waiting() || m_checking.Running() || shown.state != FileState::Read)
        return;
    std::vector<size_t> sides;
    std::vector<FileTarget> files;
    for (size_t number : {0, 1})
        if (SideNumbered(number).Writable() &&
            (knownChangedToo || !SideNumbered(number).changedOnDisk)) {
            sides.push_back(number);
            files.push_back(RequestOf(m_shown)->file);
        }
    if (sides.empty())
        return;
    const std::shared_ptr<FileWork> work = m_at.work;
    const size_t file = m_shown;
    m_checking.Start([this, work, files, sides, file](BackgroundWork<PlaceStep>::Channel& channel) {
        WatchForGivingUp(channel.StopFlag());
        ToolProblems problems;
        const std::vector<FileLook> looks = work->Look(files, LookAtFacts, problems);
        // A look that failed says nothing of the files; the next one may.
        if (!problems.Any() && !problems.ToolMissing())
            channel.Hand([this, file, sides, looks] { TakeLookedFacts(file, sides, looks); });
    });
}

// A file changed beside the window is shown as it is now when it has no
// edits; with edits, the window says so, and Save offers to read it again.
void KestrowComparisonWindow::TakeLookedFacts(size_t file, const std::vector<size_t>& sides,
                                              const std::vector<FileLook>& looks)
{
    if (file != m_shown || Waiting())
        return;
    bool changed = false;
    for (size_t i = 0; i < sides.size() && i < looks.size(); ++i)
        changed = changed || looks[i].facts != SideNumbered(sides[i]).seen.facts;
    if (!changed)
        return;
    if (!Current().edited) {
        ReadAgain(false);
        return;
    }
    for (size_t i = 0; i < sides.size() && i < looks.size(); ++i)
        if (looks[i].facts != SideNumbered(sides[i]).seen.facts)
            SideNumbered(sides[i]).changedOnDisk = true;
    ShowCountLabel();
}

bool KestrowComparisonWindow::LeaveEdits(std::function<void()> then)
{
    if (!Current().edited)
        return true;
    m_asking = true;
    const UnsavedEdits answer = AskAboutUnsavedEdits(
        this, wxString::Format(_("%s has changes that are not saved.\n\nSave them?"),
                               Current().names.name));
    m_asking = false;
    switch (answer) {
    case UnsavedEdits::Save:
        Save(then);
        return false;
    case UnsavedEdits::Discard:
        DiscardEdits();
        return true;
    case UnsavedEdits::Cancel:
        break;
    }
    return false;
}

void KestrowComparisonWindow::DiscardEdits()
{
    ShownFile& file = Current();
    for (Side* side : {&file.older, &file.newer}) {
        side->text = SplitText(side->read.bytes);
        side->changedOnDisk = false;
    }
    file.history.Clear();
    file.edited = false;
    CountChanges(file);
    ShowCount(m_shown);
    ShowTitle();
}

void OpenComparison(wxWindow* parent, const FileTarget& file, const Comparison& comparison,
                    const wxString& olderLabel, const wxString& newerLabel, bool olderOnLeft,
                    const wxString& place)
{
    if (comparison.programMissing)
        ReportComparisonFailure(parent);
    if (!comparison.builtIn)
        return;
    ComparedFile older;
    ComparedFile newer;
    if (!TakeComparedFiles(comparison, file.name, older, newer)) {
        // A refused check-out is told by the caller.
        if (!comparison.problems.Any())
            ShowMessage(parent, _("The files to compare could not be read."));
        return;
    }
    auto* window = new KestrowComparisonWindow(
        TopWindowOf(parent), FromBytes(file.directory.c_str()), FromBytes(file.name.c_str()),
        {olderLabel, std::move(older.bytes), older.patchHeader},
        {newerLabel, std::move(newer.bytes), newer.patchHeader}, comparison.binaryArchive,
        olderOnLeft);
    window->NamePlace(place);
    window->Show();
}

void OpenComparisonAt(wxWindow* parent, std::shared_ptr<FileWork> work,
                      const ComparisonRequest& request, ComparedPair pair,
                      const wxString& olderLabel, const wxString& newerLabel, bool olderOnLeft,
                      std::function<void()> saved)
{
    const wxString place = work->PlaceName();
    ComparedPlace at{std::move(work), {request}, [saved](size_t) {
                         if (saved)
                             saved();
                     }};
    auto* window =
        new KestrowComparisonWindow(TopWindowOf(parent), FromBytes(request.file.directory.c_str()),
                                    {FromBytes(request.file.name.c_str()), olderLabel, newerLabel},
                                    std::move(pair), std::move(at), olderOnLeft);
    window->NamePlace(place);
    window->Show();
}

void OpenComparisons(wxWindow* parent, std::shared_ptr<FileWork> work, const wxString& directory,
                     std::vector<ComparisonRequest> requests, size_t first, bool olderOnLeft,
                     int& filesWidth, std::function<void(size_t file)> saved)
{
    std::vector<ComparedFileNames> names;
    for (const ComparisonRequest& request : requests)
        names.push_back({FromBytes(request.patchName.c_str()),
                         request.older.empty() ? _("nothing") : request.older,
                         request.newer.empty() ? _("working file") : request.newer});
    const wxString place = work->PlaceName();
    auto* window = new KestrowComparisonWindow(
        TopWindowOf(parent), directory, std::move(names), first,
        {std::move(work), std::move(requests), std::move(saved)}, olderOnLeft, filesWidth);
    window->NamePlace(place);
    window->Show();
}
