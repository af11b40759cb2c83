// The main window's path row: typed, recent and browsed directories.

#include "PathBar.h"

#include "Messages.h"
#include "PlaceAddress.h"

#include <wx/dirdlg.h>
#include <wx/filefn.h>
#include <wx/intl.h>
#include <wx/toplevel.h>

// Turns what the user types, picks or browses to into one directory for the m_chosen callback,
// with the combo box's own list as the store of recent directories. The three ways of choosing
// meet in Choose, which settles the form of the path. Choosing leaves the list as it is; Show puts
// a directory at its top.
PathBar::PathBar(wxComboBox* box, const wxArrayString& recent, Chosen chosen)
    : m_box(box), m_chosen(std::move(chosen))
{
    for (const wxString& dir : recent) {
        if (dir.empty())
            break;
        m_box->Append(dir);
    }
}

wxString PathBar::StartDirectory() const
{
    const wxString first = m_box->GetCount() > 0 ? m_box->GetString(0) : wxString();
    if (first.empty())
        return wxGetCwd();
    return NamesOtherMachine(first) ? first : AbsoluteDirectory(first);
}

void PathBar::Show(const wxString& dir)
{
    // wxNOT_FOUND differs from 0, so a new directory is inserted too, just without a deletion.
    // With /a, /b, /c in the list, Show("/c") finds index 2, deletes it and inserts at 0, giving
    // /c, /a, /b. A match at 0 keeps its stored letter case.
    int match = wxNOT_FOUND;
    for (unsigned int i = 0; i < m_box->GetCount() && match == wxNOT_FOUND; ++i) {
        if (m_box->GetString(i).IsSameAs(dir, false))
            match = static_cast<int>(i);
    }
    if (match != 0) {
        if (match != wxNOT_FOUND)
            m_box->Delete(match);
        m_box->Insert(dir, 0);
    }
    m_box->SetValue(dir);
}

// A folder of this machine goes on as an absolute path; one on another
// machine as the user wrote it.
void PathBar::Choose(const wxString& dir)
{
    m_chosen(NamesOtherMachine(dir) ? dir : AbsoluteDirectory(dir));
}

void PathBar::OnPathEntered(const wxString& listed)
{
    const wxString typed = m_box->GetValue();
    // The disk is asked only about folders of this machine; an address elsewhere passes unchecked,
    // even a malformed one, since NamesOtherMachine is also true for refused addresses.
    if (!NamesOtherMachine(typed) && !wxDirExists(typed)) {
        ShowMessage(wxGetTopLevelParent(m_box), _("Invalid path"));
        m_box->SetValue(listed);
        return;
    }
    Choose(typed);
}

void PathBar::OnRecentChosen(const wxString& dir)
{
    Choose(dir);
}

void PathBar::OnBrowse(const wxString& listed)
{
    wxDirDialog dialog(wxGetTopLevelParent(m_box), _("Select directory"),
                       NamesOtherMachine(listed) ? wxGetHomeDir() : listed,
                       wxDD_DEFAULT_STYLE | wxDD_DIR_MUST_EXIST);
    if (dialog.ShowModal() == wxID_OK)
        Choose(dialog.GetPath());
}

void PathBar::Focus()
{
    m_box->SetFocus();
    m_box->SelectAll();
}
