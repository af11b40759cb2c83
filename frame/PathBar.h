// The main window's path row.

#ifndef KESTROW_FRAME_PATHBAR_H
#define KESTROW_FRAME_PATHBAR_H

#include <wx/arrstr.h>
#include <wx/combobox.h>
#include <wx/string.h>

#include <functional>

// The path row of the main window: the path box, whose list holds the
// recent directories (of this machine, or addresses of folders on other
// machines), most recent first, and the button that browses for a
// directory. It says which directory the user chose; the main window
// lists it, and keeps which directory is listed.
class PathBar
{
public:
    // dir: an absolute path of this machine, or a folder on another
    // machine as the user wrote it.
    using Chosen = std::function<void(const wxString& dir)>;

    // The box lists the recent directories (up to the first empty entry).
    PathBar(wxComboBox* box, const wxArrayString& recent, Chosen chosen);

    // The directory a start lists: the first recent one, else the current
    // one; absolute, or a folder on another machine.
    wxString StartDirectory() const;

    // Shows dir as the listed one, at the top of the recent list once
    // (letter case aside).
    void Show(const wxString& dir);

    // The recent directories, most recent first, to be stored.
    wxArrayString Recent() const { return m_box->GetStrings(); }

    // The user pressed Enter in the box: a directory that exists, or a
    // folder on another machine, is chosen; anything else is refused with
    // a message, and the box shows listed again.
    void OnPathEntered(const wxString& listed);
    // The user chose an entry of the box's list.
    void OnRecentChosen(const wxString& dir);
    // The user browses this machine's folders, from the listed folder
    // when it is one of them (listed: its address), else from the home
    // folder.
    void OnBrowse(const wxString& listed);
    // Ctrl+L: the box takes the focus with its text selected.
    void Focus();

private:
    void Choose(const wxString& dir);

    wxComboBox* m_box;
    Chosen m_chosen;
};

#endif
