// The rows of the annotate window's list, their texts, groups and tints.

#include "AnnotationModel.h"

#include "DialogParts.h"
#include "TextBytes.h"

#include <wx/settings.h>

#include <algorithm>
#include <set>

namespace {

const int TabWidth = 8;

// How far the tint of the newest revision goes towards the accent, and of
// the oldest: old lines keep nearly the list's own background.
const double NewestTint = 0.40;
const double OldestTint = 0.04;

} // namespace

wxString ExpandTabs(const wxString& text)
{
    // Text without a tab comes back as it is, which skips the rebuild below.
    if (text.find('\t') == wxString::npos)
        return text;
    wxString expanded;
    size_t column = 0;
    for (wxUniChar c : text) {
        if (c == '\t') {
            // A tab takes between one and eight spaces: at column 3 it adds 5, at column 8 it adds
            // 8. So column must count the spaces put out too, not only the characters read.
            const size_t spaces = TabWidth - column % TabWidth;
            expanded.append(spaces, ' ');
            column += spaces;
        } else {
            expanded += c;
            ++column;
        }
    }
    return expanded;
}

AnnotationModel::AnnotationModel(const std::vector<AnnotatedLine>& lines,
                                 const wxColour& background, const wxColour& accent)
    : wxDataViewVirtualListModel(static_cast<unsigned>(lines.size())), m_rows(lines.size())
{
    // Each text is turned into its shown form once here, so the cells no longer need lines after
    // construction.
    for (size_t i = 0; i < lines.size(); ++i) {
        Row& row = m_rows[i];
        row.revision = lines[i].revision;
        row.cells[ColumnLine] = wxString::Format("%zu", i + 1);
        row.cells[ColumnRevision] = ShownText(lines[i].revision);
        row.cells[ColumnAuthor] = ShownText(lines[i].author);
        row.cells[ColumnDate] = ShownText(lines[i].date);
        row.cells[ColumnText] = ExpandTabs(ShownText(lines[i].text));
        // Only the line above is compared, so a revision that returns further down starts a new
        // group: 1.2, 1.2, 1.1, 1.2 gives true, false, true, true. The test for i == 0 must come
        // first, as there is no line above the first.
        row.startsGroup = i == 0 || lines[i - 1].revision != lines[i].revision;
    }
    RankAges(lines, background, accent);
}

// Revisions are ranked by date, then by number, so that two revisions of
// the same second still differ.
void AnnotationModel::RankAges(const std::vector<AnnotatedLine>& lines, const wxColour& background,
                               const wxColour& accent)
{
    // The set merges the many lines of one revision into one entry, and its order runs from oldest
    // to newest.
    std::set<std::pair<std::string, std::string>> byAge;
    for (const AnnotatedLine& line : lines)
        byAge.insert({line.date, line.revision});
    std::map<std::string, size_t> ageOf;
    for (const auto& [date, revision] : byAge) {
        // The size is read before the revision is added, so ages count up from 0 and match the
        // positions in m_tints, which grows by one entry in each pass.
        const size_t age = ageOf.size();
        ageOf[revision] = age;
        // A single revision would divide zero by zero; it counts as the newest instead.
        const double rank = byAge.size() == 1
                                ? 1.0
                                : static_cast<double>(age) / static_cast<double>(byAge.size() - 1);
        // With three revisions the ranks 0, 0.5 and 1 give shares of 0.04, 0.22 and 0.40.
        const double share = OldestTint + (NewestTint - OldestTint) * rank;
        m_tints.push_back(Blend(background, accent, share));
    }
    for (Row& row : m_rows)
        row.age = ageOf[row.revision];
}

wxString AnnotationModel::CellText(unsigned row, unsigned column) const
{
    return row < m_rows.size() && column < ColumnCount ? m_rows[row].cells[column] : wxString();
}

void AnnotationModel::GetValueByRow(wxVariant& value, unsigned row, unsigned column) const
{
    value = CellText(row, column);
}

bool AnnotationModel::GetAttrByRow(unsigned row, unsigned column, wxDataViewItemAttr& attr) const
{
    // Tint and StartsGroup index the rows unchecked, so this test has to come before them.
    if (row >= m_rows.size())
        return false;
    attr.SetBackgroundColour(Tint(row));
    const bool aboutTheRevision =
        column == ColumnRevision || column == ColumnAuthor || column == ColumnDate;
    // The grey is fitted to the row's own tint, since the background behind it differs from row to
    // row.
    if (aboutTheRevision && StartsGroup(row))
        attr.SetBold(true);
    else if (aboutTheRevision)
        attr.SetColour(ReadableOn(wxSystemSettings::GetColour(wxSYS_COLOUR_GRAYTEXT), Tint(row)));
    return true;
}
