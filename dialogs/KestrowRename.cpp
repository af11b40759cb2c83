// The rename dialog's behaviour.

#include "KestrowRename.h"

#include "DialogParts.h"
#include "FileMoves.h"
#include "Messages.h"
#include "ScreenReaderNames.h"

#include <wx/intl.h>

// Turns one typed path into a target for each file being renamed or moved, then runs them all as
// one order. Opening fills the field differently for one file and for several, typing switches OK
// on and off, and OK builds the destinations. The file list must not be empty, since its first
// entry is read unconditionally.
KestrowRename::KestrowRename(wxWindow* parent, std::vector<FileTarget> files,
                             const wxString& listed, std::shared_ptr<FileWork> work)
    : Rename(parent), m_files(std::move(files)), m_listed(listed), m_work(std::move(work))
{
    wxASSERT(!m_files.empty());
    SetTitle(TitleAt(GetTitle(), m_work->PlaceName()));
}

// One file's field holds its path from the listed folder, its name
// selected to be typed over; several files' field is for their folder.
void KestrowRename::OnInitDialog(wxInitDialogEvent&)
{
    m_staticFile->SetLabel(FilesNamed(m_files[0].name, m_files.size()));
    if (Several()) {
        m_staticTo->SetLabel(_("Into folder"));
        NameForScreenReaders(m_textTo, m_staticTo->GetLabel());
    }
    m_staticRelative->SetLabel(
        wxString::Format(_("A path that does not begin with / is read from %s."), m_listed));
    const wxString shown = Several() ? wxString() : RelativeToListed(m_files[0].Path());
    // ChangeValue sends no text event, so OnText does not run here and OK is set by hand below.
    m_textTo->ChangeValue(shown);
    // For "lib/a.c" with the name "a.c" the selection runs from 4 to 7; with several files this
    // value goes unused.
    const long nameStart = static_cast<long>(shown.length() - m_files[0].name.length());
    m_textTo->SetSelection(Several() ? 0 : nameStart, static_cast<long>(shown.length()));
    m_buttonOK->Enable(!Several());
    Fit();
    Layout();
    m_textTo->SetFocus();
}

wxString KestrowRename::RelativeToListed(const wxString& path) const
{
    wxString rest;
    // The added slash keeps "/src2/a.c" from counting as below "/src"; a path outside the folder
    // comes back whole.
    return path.StartsWith(m_listed + "/", &rest) ? rest : path;
}

void KestrowRename::OnText(wxCommandEvent&)
{
    m_buttonOK->Enable(!m_textTo->GetValue().Strip(wxString::both).empty());
}

// One file goes to the path's folder under its last name; several keep
// their names in the folder.
std::vector<FileTarget> KestrowRename::Destinations() const
{
    const wxString path = PathTypedFrom(m_listed, m_textTo->GetValue().Strip(wxString::both));
    std::vector<FileTarget> destinations;
    // One destination per file, in the order of m_files; for a single file "/a/b/new.c" splits
    // into "/a/b" and "new.c".
    for (const FileTarget& file : m_files) {
        FileTarget destination;
        destination.directory = Several() ? path : path.BeforeLast('/');
        destination.name = Several() ? file.name : path.AfterLast('/');
        destinations.push_back(destination);
    }
    return destinations;
}

void KestrowRename::OnCancel(wxCommandEvent&)
{
    EndModal(wxID_CANCEL);
}

void KestrowRename::OnOK(wxCommandEvent&)
{
    if (m_textTo->GetValue().Strip(wxString::both).empty())
        return;
    WorkOrder order;
    order.operation = Operation::Rename;
    order.files = m_files;
    order.destinations = Destinations();
    // The dialog ends with wxID_OK whether or not problems were shown.
    ReportProblems(this, m_work->Run(order));
    EndModal(wxID_OK);
}
