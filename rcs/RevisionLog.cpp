// Parsing what rlog writes for one file.

#include "RevisionLog.h"

#include <cctype>
#include <cstring>
#include <memory>
#include <unordered_map>
#include <utility>

namespace {

// rlog separates fields by blanks and tabs; anything up to the space
// character counts as blank.
bool IsBlank(wxUniChar c)
{
    return c.GetValue() <= 32;
}

// start is plain ASCII; compared without copying the line, since the log of
// a long history has many thousands of lines.
bool BeginsWith(const wxString& line, const char* start, bool ignoreCase)
{
    const size_t length = std::strlen(start);
    if (line.length() < length)
        return false;
    wxString::const_iterator c = line.begin();
    for (size_t i = 0; i < length; ++i, ++c) {
        const wxUniChar::value_type have = *c;
        const wxUniChar::value_type want = static_cast<unsigned char>(start[i]);
        if (have != want &&
            !(ignoreCase && have < 128 && std::tolower(int(have)) == std::tolower(int(want))))
            return false;
    }
    return true;
}

size_t LeadingBlanks(const wxString& text, size_t from)
{
    size_t start = from;
    while (start < text.length() && IsBlank(text[start]))
        ++start;
    return start;
}

wxString WithoutBlankEnds(const wxString& text)
{
    size_t end = text.length();
    while (end > 0 && IsBlank(text[end - 1]))
        --end;
    const size_t start = LeadingBlanks(text, 0);
    return start < end ? text.Mid(start, end - start) : wxString();
}

// "\trel1: 1.2" gives "rel1:1.2"; a line without a name or a revision
// around its colon gives nothing.
bool ParseSymbol(const wxString& line, wxString& symbol)
{
    symbol = WithoutBlankEnds(line);
    const int colon = symbol.Find(':');
    if (colon < 1 || static_cast<size_t>(colon) + 1 >= symbol.length())
        return false;
    if (IsBlank(symbol[colon + 1]))
        symbol.erase(colon + 1, 1);
    return true;
}

wxString RevisionNumber(const wxString& line)
{
    const size_t start = LeadingBlanks(line, 9);
    size_t end = start;
    while (end < line.length() && !IsBlank(line[end]))
        ++end;
    return line.Mid(start, end - start);
}

// The field's text from the first non-blank at or after from, to at most 16
// characters and, if asked, cut before a semicolon.
wxString ShortField(const wxString& line, size_t from, bool toSemicolon)
{
    const size_t start = LeadingBlanks(line, from);
    size_t end = start;
    while (end < line.length() && end - start < 16 && !(toSemicolon && line[end] == ';'))
        ++end;
    return line.Mid(start, end - start);
}

// "\tbob: 1.2" gives holder bob on 1.2; false for a line that is no lock.
bool ParseLock(const wxString& line, RevisionLock& lock)
{
    const wxString entry = WithoutBlankEnds(line);
    const int colon = entry.Find(':');
    if (colon < 1)
        return false;
    lock.holder = entry.Left(colon);
    lock.revision = WithoutBlankEnds(entry.Mid(colon + 1));
    return !lock.revision.empty();
}

void ReadDateLine(const wxString& line, RevisionLogRow& row)
{
    row.date = ShortField(line, 5, false);
    const size_t author = line.find(wxS("author:"));
    if (author != wxString::npos && author > 0)
        row.author = ShortField(line, author + 7, true);
}

// The most rows made room for before they come, so that a count that no
// log holds takes no memory up front.
const unsigned long MostRowsReserved = 1000000;

// The revision a symbol's number shows on: a branch's number ("1.1.1", or
// "1.2.0.4" as CVS writes one) has no revision of its own, and shows on
// the branch's first revision.
wxString RevisionShowingSymbol(const wxString& number)
{
    const wxArrayString fields = wxSplit(number, '.', '\0');
    if (fields.size() % 2 == 1)
        return number + ".1";
    if (fields.size() >= 4 && fields[fields.size() - 2] == "0")
        return number.BeforeLast('.').BeforeLast('.') + "." + fields.Last() + ".1";
    return number;
}

} // namespace

// The tags text of each revision, "name, name" in the order of the symbols;
// built once the symbols are known instead of searching them for every one
// of thousands of revisions, and built again if more symbols follow.
class RevisionLogReader::TagIndex
{
public:
    wxString TagsOf(const wxString& revision, const wxArrayString& symbols)
    {
        if (m_symbolCount != symbols.size())
            Build(symbols);
        const auto found = m_tags.find(revision);
        return found == m_tags.end() ? wxString() : found->second;
    }

private:
    void Build(const wxArrayString& symbols)
    {
        m_tags.clear();
        for (const wxString& symbol : symbols) {
            const int colon = symbol.Find(':');
            if (colon == wxNOT_FOUND)
                continue;
            wxString& tags = m_tags[RevisionShowingSymbol(symbol.Mid(colon + 1))];
            if (!tags.empty())
                tags += wxS(", ");
            tags += symbol.Left(colon);
        }
        m_symbolCount = symbols.size();
    }

    std::unordered_map<wxString, wxString> m_tags;
    size_t m_symbolCount = 0;
};

RevisionLogReader::RevisionLogReader() : m_tags(std::make_unique<TagIndex>())
{}

RevisionLogReader::~RevisionLogReader() = default;

void RevisionLogReader::Read(const wxString& line)
{
    switch (m_state) {
    case State::Header:
        if (BeginsWith(line, "revision ", true)) {
            // Made in place: a row's texts are copied whenever it moves.
            m_log.rows.emplace_back();
            RevisionLogRow& row = m_log.rows.back();
            row.revision = RevisionNumber(line);
            row.tags = m_tags->TagsOf(row.revision, m_log.symbols);
            m_state = State::Entry;
        } else {
            m_state = ReadHeaderLine(line);
        }
        break;
    case State::Symbols: {
        wxString symbol;
        if (line.empty() || !IsBlank(line[0]))
            m_state = ReadHeaderLine(line);
        else if (ParseSymbol(line, symbol))
            m_log.symbols.Add(symbol);
        break;
    }
    case State::Locks: {
        RevisionLock lock;
        if (!line.empty() && IsBlank(line[0])) {
            if (ParseLock(line, lock))
                m_log.locks.push_back(lock);
        } else {
            m_state = ReadHeaderLine(line);
        }
        break;
    }
    case State::Entry:
        ReadEntryLine(line);
        break;
    }
}

// The header's own lines: head, default branch, the start of the symbols
// and of the locks.
RevisionLogReader::State RevisionLogReader::ReadHeaderLine(const wxString& line)
{
    if (BeginsWith(line, "symbolic names:", true))
        return State::Symbols;
    if (BeginsWith(line, "locks:", true))
        return State::Locks;
    if (BeginsWith(line, "total revisions:", true))
        ReserveRows(line);
    else if (BeginsWith(line, "head:", true))
        m_log.head = WithoutBlankEnds(line.Mid(5));
    else if (BeginsWith(line, "branch:", true))
        m_log.defaultBranch = WithoutBlankEnds(line.Mid(7));
    else if (BeginsWith(line, "keyword substitution:", true))
        m_log.keywordMode = WithoutBlankEnds(line.Mid(21));
    return State::Header;
}

// "total revisions: 12;\tselected revisions: 12" gives room for the rows
// that follow, so that the rows, whose texts are copied whenever they move,
// are never moved as thousands of them come; a count beyond reason is left
// to grow as the rows come.
void RevisionLogReader::ReserveRows(const wxString& line)
{
    const wxString field = wxS("selected revisions:");
    const size_t selected = line.find(field);
    unsigned long count = 0;
    if (selected != wxString::npos &&
        WithoutBlankEnds(line.Mid(selected + field.length()).BeforeFirst(';')).ToULong(&count) &&
        count <= MostRowsReserved)
        m_log.rows.reserve(count);
}

void RevisionLogReader::ReadEntryLine(const wxString& line)
{
    const bool afterDate = m_afterDate;
    m_afterDate = false;
    if (BeginsWith(line, "date:", true)) {
        ReadDateLine(line, m_log.rows.back());
        m_afterDate = true;
    } else if (BeginsWith(line, "-----", false) || BeginsWith(line, "=====", false)) {
        // Copied, so that the next entry's texts grow in room already made.
        m_log.rows.back().description = m_description;
        m_log.rows.back().message = m_message;
        m_description.clear();
        m_message.clear();
        m_messageStarted = false;
        m_state = State::Header;
    } else {
        if (!m_description.empty())
            m_description += wxS(' ');
        m_description += line;
        if (afterDate && BeginsWith(line, "branches:", false))
            return;
        if (m_messageStarted)
            m_message += wxS('\n');
        m_message += line;
        m_messageStarted = true;
    }
}

RevisionLog ParseRevisionLog(const wxArrayString& lines)
{
    RevisionLogReader reader;
    for (const wxString& line : lines)
        reader.Read(line);
    return reader.Take();
}
