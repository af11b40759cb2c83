#ifndef KESTROW_FRAME_FILELISTMODEL_H
#define KESTROW_FRAME_FILELISTMODEL_H

#include "WorkingDirectory.h"

#include <wx/colour.h>
#include <wx/dataview.h>

// What the main window's list shows of the listed directory: it answers
// "the text of column c of row r" and "the colour of row r" from the rows
// of the WorkingDirectory, so the list holds no state of its own. Only the
// rows the list shows are ever asked for.
class FileListModel : public wxDataViewVirtualListModel
{
public:
    enum Column
    {
        ColumnName,
        ColumnDate,
        ColumnSize,
        ColumnVersion,
        ColumnStatus,
        ColumnLock,
        ColumnCount
    };

    explicit FileListModel(const WorkingDirectory& files);

    // The text of a cell and the colour of a row's text (invalid: the
    // list's own).
    wxString CellText(unsigned row, unsigned column) const;
    wxColour RowColour(unsigned row) const;

    unsigned GetColumnCount() const override { return ColumnCount; }
    wxString GetColumnType(unsigned) const override { return "string"; }
    void GetValueByRow(wxVariant& value, unsigned row, unsigned column) const override;
    bool GetAttrByRow(unsigned row, unsigned column, wxDataViewItemAttr& attr) const override;
    bool SetValueByRow(const wxVariant&, unsigned, unsigned) override { return false; }

private:
    const WorkingDirectory& m_files;
};

// The Date column: the modification time, local, to the minute; empty for
// a file that exists only in its archive.
wxString DateText(const FileFacts& facts);

// The Size column: human-readable, "Not available" for an empty file;
// empty for a file that exists only in its archive.
wxString SizeText(const FileFacts& facts);

// The Status column's text and the row's colour for a state.
struct StatusLook
{
    const char* text;
    wxColour colour; // invalid: the list's own
};
StatusLook LookOf(const FileRow& row);

// Every text the Status column can show.
extern const char* const StatusTexts[];
extern const size_t StatusTextCount;

#endif
