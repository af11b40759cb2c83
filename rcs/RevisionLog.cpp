// Parsing what rlog writes for one file.

#include "RevisionLog.h"

#include <cctype>
#include <cstring>
#include <unordered_map>

namespace {

enum class LogState
{
    Header,
    Symbols,
    Locks,
    Entry
};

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

// The tags text of each revision, "name, name" in the order of the symbols;
// built once the symbols are known instead of searching them for every one
// of thousands of revisions, and built again if more symbols follow.
class TagIndex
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
            wxString& tags = m_tags[symbol.Mid(colon + 1)];
            if (!tags.empty())
                tags += ", ";
            tags += symbol.Left(colon);
        }
        m_symbolCount = symbols.size();
    }

    std::unordered_map<wxString, wxString> m_tags;
    size_t m_symbolCount = 0;
};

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

// The header's own lines: head, default branch, the start of the symbols
// and of the locks.
LogState ReadHeaderLine(const wxString& line, RevisionLog& log)
{
    if (BeginsWith(line, "symbolic names:", true))
        return LogState::Symbols;
    if (BeginsWith(line, "locks:", true))
        return LogState::Locks;
    if (BeginsWith(line, "head:", true))
        log.head = WithoutBlankEnds(line.Mid(5));
    else if (BeginsWith(line, "branch:", true))
        log.defaultBranch = WithoutBlankEnds(line.Mid(7));
    return LogState::Header;
}

void ReadDateLine(const wxString& line, RevisionLogRow& row)
{
    row.date = ShortField(line, 5, false);
    const size_t author = line.find("author:");
    if (author != wxString::npos && author > 0)
        row.author = ShortField(line, author + 7, true);
}

} // namespace

RevisionLog ParseRevisionLog(const wxArrayString& lines)
{
    RevisionLog log;
    LogState state = LogState::Header;
    wxString description;
    wxString message;
    bool messageStarted = false; // even by an empty line
    bool afterDate = false;
    TagIndex tags;
    for (const wxString& line : lines) {
        switch (state) {
        case LogState::Header:
            if (BeginsWith(line, "revision ", true)) {
                RevisionLogRow row;
                row.revision = RevisionNumber(line);
                row.tags = tags.TagsOf(row.revision, log.symbols);
                log.rows.push_back(row);
                state = LogState::Entry;
            } else {
                state = ReadHeaderLine(line, log);
            }
            break;
        case LogState::Symbols: {
            wxString symbol;
            if (line.empty() || !IsBlank(line[0]))
                state = LogState::Header;
            else if (ParseSymbol(line, symbol))
                log.symbols.Add(symbol);
            break;
        }
        case LogState::Locks: {
            RevisionLock lock;
            if (!line.empty() && IsBlank(line[0])) {
                if (ParseLock(line, lock))
                    log.locks.push_back(lock);
            } else {
                state = ReadHeaderLine(line, log);
            }
            break;
        }
        case LogState::Entry: {
            const bool wasAfterDate = afterDate;
            afterDate = false;
            if (BeginsWith(line, "date:", true)) {
                ReadDateLine(line, log.rows.back());
                afterDate = true;
            } else if (BeginsWith(line, "-----", false) || BeginsWith(line, "=====", false)) {
                log.rows.back().description = description;
                log.rows.back().message = message;
                description.clear();
                message.clear();
                messageStarted = false;
                state = LogState::Header;
            } else {
                if (!description.empty())
                    description += " ";
                description += line;
                if (wasAfterDate && BeginsWith(line, "branches:", false))
                    break;
                if (messageStarted)
                    message += "\n";
                message += line;
                messageStarted = true;
            }
            break;
        }
        }
    }
    return log;
}
