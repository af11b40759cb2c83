// What the annotate window's list shows, row by row.

#ifndef KESTROW_DIALOGS_ANNOTATIONMODEL_H
#define KESTROW_DIALOGS_ANNOTATIONMODEL_H

#include "Annotate.h"

#include <wx/colour.h>
#include <wx/dataview.h>

#include <map>
#include <vector>

// What the annotate window's list shows: a row per line of the annotated
// revision, its texts kept here. Each cell has its text, so that a screen
// reader reads the revision, author and date on every line; a run of lines
// from one revision is shown as a group by the look of those cells (bold
// where the run starts, grey after). Every line is tinted by the age of its
// revision among the revisions shown, the newest strongest.
class AnnotationModel : public wxDataViewVirtualListModel
{
public:
    enum Column
    {
        ColumnLine,
        ColumnRevision,
        ColumnAuthor,
        ColumnDate,
        ColumnText,
        ColumnCount
    };

    // The tint blends the list's background towards accent.
    AnnotationModel(const std::vector<AnnotatedLine>& lines, const wxColour& background,
                    const wxColour& accent);

    unsigned Count() const { return static_cast<unsigned>(m_rows.size()); }
    const std::string& Revision(unsigned row) const { return m_rows[row].revision; }
    wxString CellText(unsigned row, unsigned column) const;
    bool StartsGroup(unsigned row) const { return m_rows[row].startsGroup; }
    const wxColour& Tint(unsigned row) const { return m_tints[m_rows[row].age]; }

    unsigned GetColumnCount() const override { return ColumnCount; }
    wxString GetColumnType(unsigned) const override { return "string"; }
    void GetValueByRow(wxVariant& value, unsigned row, unsigned column) const override;
    bool GetAttrByRow(unsigned row, unsigned column, wxDataViewItemAttr& attr) const override;
    bool SetValueByRow(const wxVariant&, unsigned, unsigned) override { return false; }

private:
    struct Row
    {
        std::string revision;
        wxString cells[ColumnCount];
        bool startsGroup = false;
        size_t age = 0; // index into m_tints
    };

    void RankAges(const std::vector<AnnotatedLine>& lines, const wxColour& background,
                  const wxColour& accent);

    std::vector<Row> m_rows;
    std::vector<wxColour> m_tints; // by age, the oldest first
};

// The text with its tabs set out to every eighth column, as a terminal
// shows them.
wxString ExpandTabs(const wxString& text);

#endif
