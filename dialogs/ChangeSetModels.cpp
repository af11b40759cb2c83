// The rows of the log window's lists.

#include "ChangeSetModels.h"

#include "TextBytes.h"

namespace {

// A set's date as the history shows a revision's, in UTC as rlog writes it.
wxString DateText(int64_t seconds)
{
    return wxString::FromAscii(UtcText(seconds, "%Y/%m/%d %H:%M").c_str());
}

wxString FirstLine(const std::string& message)
{
    // Without a newline find gives npos, and substr then takes the whole message; "Fix a\nmore"
    // gives "Fix a".
    return ShownText(message.substr(0, message.find('\n')));
}

} // namespace

ChangeSetName::ChangeSetName(const ChangeSet& set)
    : latest(set.latest), author(set.author), message(set.message)
{
    // A set without files leaves folder, name and revision empty, and Names tells such a set by
    // the empty name.
    if (set.files.empty())
        return;
    folder = set.files.front().folder;
    name = set.files.front().name;
    revision = set.files.front().revision;
}

// The date first: it tells most sets apart at once.
bool ChangeSetName::Names(const ChangeSet& set) const
{
    if (set.latest != latest || set.author != author || set.message != message)
        return false;
    if (set.files.empty())
        return name.empty();
    const LoggedRevision& first = set.files.front();
    return first.name == name && first.folder == folder && first.revision == revision;
}

void ChangeSetListModel::Show(std::shared_ptr<const ChangeLogSnapshot> log,
                              const wxString& loweredText, bool limited, int64_t since)
{
    // The rows in m_shown are indexes into this log's sets, so the log and the indexes have to
    // change together; an index kept from the former log could point past the end of the new one.
    m_log = std::move(log);
    m_shown.clear();
    const std::string lowered(loweredText.utf8_str());
    // A null log leaves the list empty. Going up through the indexes keeps the shown rows in the
    // log's own order.
    for (size_t i = 0; m_log && i < m_log->sets.size(); ++i) {
        const ChangeSet& set = m_log->sets[i];
        // searched runs parallel to sets: entry i is the text searched for set i. The comparison
        // is of UTF-8 bytes and changes no case itself, so the caller must pass the text already
        // lowered. A set whose latest equals since is still shown.
        if ((!limited || set.latest >= since) &&
            (lowered.empty() || m_log->searched[i].find(lowered) != std::string::npos))
            m_shown.push_back(i);
    }
    // Reset tells the list control the new number of rows, so it comes after m_shown is filled.
    Reset(Count());
}

int ChangeSetListModel::RowOf(const ChangeSetName& name) const
{
    // Only the shown rows are looked through, so a set the search or the date hides gives -1 even
    // though the log holds it.
    for (unsigned row = 0; row < Count(); ++row)
        if (name.Names(Set(row)))
            return static_cast<int>(row);
    return -1;
}

wxString ChangeSetListModel::CellText(unsigned row, unsigned column) const
{
    // Set indexes without a check of its own, so a row past the end has to stop here.
    if (row >= Count())
        return wxString();
    const ChangeSet& set = Set(row);
    switch (column) {
    case ColumnDate:
        return DateText(set.latest);
    case ColumnAuthor:
        return ShownText(set.author);
    case ColumnMessage:
        return FirstLine(set.message);
    case ColumnFiles:
        return wxString::FromAscii(std::to_string(set.files.size()).c_str());
    default:
        return wxString();
    }
}

void ChangeSetListModel::GetValueByRow(wxVariant& value, unsigned row, unsigned column) const
{
    value = CellText(row, column);
}

void SetFilesModel::Show(const ChangeSet* set)
{
    // Only the pointer is kept; the rows are read through it on each later call.
    m_set = set;
    Reset(Count());
}

wxString SetFilesModel::CellText(unsigned row, unsigned column) const
{
    // This covers the null set too: Count is 0 then, so File never follows the null pointer.
    if (row >= Count())
        return wxString();
    const LoggedRevision& file = File(row);
    switch (column) {
    case ColumnFolder:
        return ShownText(file.folder);
    case ColumnName:
        return ShownText(file.name);
    case ColumnRevision:
        return file.revision;
    case ColumnFrom:
        return file.from;
    default:
        return wxString();
    }
}

void SetFilesModel::GetValueByRow(wxVariant& value, unsigned row, unsigned column) const
{
    value = CellText(row, column);
}
