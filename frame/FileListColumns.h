// The widths of the main window's list columns.

#ifndef KESTROW_FRAME_FILELISTCOLUMNS_H
#define KESTROW_FRAME_FILELISTCOLUMNS_H

#include "ColumnFitter.h"
#include "WorkingDirectory.h"

#include <wx/dataview.h>

#include <set>
#include <string>
#include <vector>

class ColumnTexts;

// The widths of the main window's list columns. Every column but the name
// fits the texts it can hold and its heading (a tree's folder column no
// more than its share of the room it and the names have); the name column
// takes the room that the others leave, never less than its heading. Widths come
// from a few measurements whatever the number of rows, since the list of a
// large directory must not measure every row.
class FileListColumns
{
public:
    explicit FileListColumns(wxDataViewCtrl* list) : m_list(list) {}

    // Fits every column to the rows of files.
    void Fit(const WorkingDirectory& files);
    // The same, measuring only the rows added at the end since the last
    // fit (while a tree is read); a list that shrank is measured afresh.
    void FitGrown(const WorkingDirectory& files);

    // Gives the name column the room the other columns leave.
    void FitName();
    // Fits every column again to what was measured, in the room the list
    // has now (a tree's folders take their share of it).
    void FitToRoom();
    // The least width of the list that shows every column at its width and
    // the name and the folder at their headings'.
    int LeastListWidth() const;
    // The user sized a column: from now on, no width is changed.
    void UserSized() { m_userSized = true; }

    // The list's size that shows every column whole (the name column for
    // the longest names) and the given number of rows with the headings.
    wxSize SizeShowing(const WorkingDirectory& files, int rows) const;

private:
    // How many characters a first start gives a tree's names and folders
    // together.
    static constexpr int TreeNameCharacters = 60;

    void SetWidths(ColumnTexts& texts);
    int NameWidth(const WorkingDirectory& files) const;
    int FolderWidth(int needed, int nameNeeded, int heading) const;
    static int LongestText(ColumnFitter& fitter, std::vector<const std::string*> texts);

    wxDataViewCtrl* m_list;
    // Of every column but the name's, as set: the list reports a column's
    // width only once it has laid the column out.
    int m_othersWidth = 0;
    // Of the same but the folder's, which gives way to the names.
    int m_fixedWidth = 0;
    // What was measured of the first m_measured rows.
    size_t m_measured = 0;
    int m_revisionWidth = 0;
    int m_folderWidth = 0;
    int m_nameWidth = 0;
    std::set<std::string> m_holders;
    bool m_userSized = false;
};

#endif
