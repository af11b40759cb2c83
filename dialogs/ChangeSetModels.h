// The rows of the log window's two lists: the change sets the search and
// the date let through, and the files of the selected set.

#ifndef KESTROW_DIALOGS_CHANGESETMODELS_H
#define KESTROW_DIALOGS_CHANGESETMODELS_H

#include "ChangeLog.h"

#include <wx/dataview.h>

#include <memory>
#include <vector>

// What names a set while the log grows and is grouped anew: its latest
// date, author and message, and its first file and revision.
struct ChangeSetName
{
    explicit ChangeSetName(const ChangeSet& set);
    bool Names(const ChangeSet& set) const;

    int64_t latest;
    std::string author;
    std::string message;
    std::string folder; // of its first file
    std::string name;
    std::string revision;
};

// The sets of a log read so far, newest first; the search and the date
// choose which are shown.
class ChangeSetListModel : public wxDataViewVirtualListModel
{
public:
    enum Column
    {
        ColumnDate,
        ColumnAuthor,
        ColumnMessage, // its first line
        ColumnFiles,   // how many
        ColumnCount
    };

    // Shows the sets of the log that hold text (lowered) and end at or
    // after since (when limited).
    void Show(std::shared_ptr<const ChangeLogSnapshot> log, const wxString& loweredText,
              bool limited, int64_t since);

    unsigned Count() const { return static_cast<unsigned>(m_shown.size()); }
    const ChangeSet& Set(unsigned row) const { return m_log->sets[m_shown[row]]; }
    // The row of the set that name names, or -1.
    int RowOf(const ChangeSetName& name) const;
    wxString CellText(unsigned row, unsigned column) const;

    unsigned GetColumnCount() const override { return ColumnCount; }
    wxString GetColumnType(unsigned) const override { return "string"; }
    void GetValueByRow(wxVariant& value, unsigned row, unsigned column) const override;
    bool SetValueByRow(const wxVariant&, unsigned, unsigned) override { return false; }

private:
    std::shared_ptr<const ChangeLogSnapshot> m_log;
    std::vector<size_t> m_shown;
};

// The files of one set.
class SetFilesModel : public wxDataViewVirtualListModel
{
public:
    enum Column
    {
        ColumnFolder,
        ColumnName,
        ColumnRevision,
        ColumnFrom,
        ColumnCount
    };

    // Shows the set's files (none for null); set must outlive its use.
    void Show(const ChangeSet* set);

    unsigned Count() const { return m_set ? static_cast<unsigned>(m_set->files.size()) : 0; }
    const LoggedRevision& File(unsigned row) const { return m_set->files[row]; }
    wxString CellText(unsigned row, unsigned column) const;

    unsigned GetColumnCount() const override { return ColumnCount; }
    wxString GetColumnType(unsigned) const override { return "string"; }
    void GetValueByRow(wxVariant& value, unsigned row, unsigned column) const override;
    bool SetValueByRow(const wxVariant&, unsigned, unsigned) override { return false; }

private:
    const ChangeSet* m_set = nullptr;
};

#endif
