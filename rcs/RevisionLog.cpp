#include "RevisionLog.h"

namespace {

enum class LogState
{
    Header,
    Symbols,
    Entry
};

// rlog separates fields by blanks and tabs; anything up to the space
// character counts as blank.
bool IsBlank(wxUniChar c)
{
    return c.GetValue() <= 32;
}

bool BeginsWith(const wxString& line, const wxString& start, bool ignoreCase)
{
    const wxString head = line.Left(start.length());
    return ignoreCase ? head.IsSameAs(start, false) : head == start;
}

wxString WithoutLeadingBlanks(const wxString& text)
{
    size_t start = 0;
    while (start < text.length() && IsBlank(text[start]))
        ++start;
    return text.Mid(start);
}

wxString WithoutBlankEnds(const wxString& text)
{
    size_t end = text.length();
    while (end > 0 && IsBlank(text[end - 1]))
        --end;
    return WithoutLeadingBlanks(text.Left(end));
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
    const wxString rest = WithoutLeadingBlanks(line.Mid(9));
    size_t end = 0;
    while (end < rest.length() && !IsBlank(rest[end]))
        ++end;
    return rest.Left(end);
}

wxString TagsOf(const wxString& revision, const wxArrayString& symbols)
{
    wxString tags;
    for (const wxString& symbol : symbols) {
        const int colon = symbol.Find(':');
        if (colon == wxNOT_FOUND || symbol.Mid(colon + 1) != revision)
            continue;
        if (!tags.empty())
            tags += ", ";
        tags += symbol.Left(colon);
    }
    return tags;
}

void ReadDateLine(const wxString& line, RevisionLogRow& row)
{
    row.date = WithoutLeadingBlanks(line.Mid(5)).Left(16);
    const int author = line.Find("author:");
    if (author > 0) {
        const wxString rest = WithoutLeadingBlanks(line.Mid(author + 7));
        row.author = rest.BeforeFirst(';').Left(16);
    }
}

} // namespace

RevisionLog ParseRevisionLog(const wxArrayString& lines)
{
    RevisionLog log;
    LogState state = LogState::Header;
    wxString description;
    for (const wxString& line : lines) {
        switch (state) {
        case LogState::Header:
            if (BeginsWith(line, "revision ", true)) {
                RevisionLogRow row;
                row.revision = RevisionNumber(line);
                row.tags = TagsOf(row.revision, log.symbols);
                log.rows.push_back(row);
                state = LogState::Entry;
            } else if (BeginsWith(line, "symbolic names:", true)) {
                state = LogState::Symbols;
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
        case LogState::Entry:
            if (BeginsWith(line, "date:", true)) {
                ReadDateLine(line, log.rows.back());
            } else if (BeginsWith(line, "-----", false) || BeginsWith(line, "=====", false)) {
                log.rows.back().description = description;
                description.clear();
                state = LogState::Header;
            } else {
                if (!description.empty())
                    description += " ";
                description += line;
            }
            break;
        }
    }
    return log;
}
