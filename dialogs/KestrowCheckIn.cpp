#include "KestrowCheckIn.h"

#include "KestrowApp.h"
#include "RcsCommands.h"
#include "archive_header.h"

#include <wx/filefn.h>
#include <wx/log.h>
#include <wx/tokenzr.h>

KestrowCheckIn::KestrowCheckIn(wxWindow* parent) : CheckIn(parent)
{}

bool HasBinaryExtension(const wxString& fileName, const wxString& extensions)
{
    const int dot = fileName.Find('.', true);
    if (dot == wxNOT_FOUND || dot == 0)
        return false;
    const wxString extension = fileName.Mid(dot + 1);
    wxStringTokenizer tokens(extensions, " \t\r\n", wxTOKEN_STRTOK);
    while (tokens.HasMoreTokens()) {
        if (tokens.GetNextToken().IsSameAs(extension, false))
            return true;
    }
    return false;
}

void KestrowCheckIn::OnInitDialog(wxInitDialogEvent&)
{
    const bool isNew = Flags & STATUS_NOT_VERSIONED;
    const bool hasChanges = isNew || (Flags & STATUS_LOCALLY_CHANGED);

    m_staticFile->SetLabel(FileName);
    if (isNew) {
        m_staticModifications->SetLabel("Description");
        m_textModifications->SetToolTip("An (optional) description for the file.");
    }
    m_textModifications->Enable(hasChanges);
    if (!hasChanges)
        m_textModifications->SetValue("no changes");
    m_checkKeepLocked->SetValue(hasChanges);
    if (isNew)
        m_checkKeepLocked->SetLabel("Lock file");
    m_checkBinary->Enable(isNew);
    m_checkBinary->SetValue((Flags & STATUS_BINARY) ||
                            HasBinaryExtension(FileName, theApp->m_binaryExtensions));
    Layout();
}

void KestrowCheckIn::OnCancel(wxCommandEvent&)
{
    EndModal(wxID_CANCEL);
}

// The archive goes into the RCS subdirectory when the settings ask for it
// (the tool itself puts it there whenever that directory exists).
void KestrowCheckIn::CreateArchive(const wxString& path, const wxString& description,
                                   ToolProblems& problems)
{
    const wxString rcsDir = Directory + "/RCS";
    if (theApp->m_useRcsSubdir && !wxDirExists(rcsDir)) {
        // A directory that cannot be made leaves the archive beside the
        // file; that is no reason to stop.
        wxLogNull quiet;
        wxMkdir(rcsDir, 0777);
    }
    wxArrayString arguments;
    arguments.Add("-i");
    if (m_checkBinary->GetValue())
        arguments.Add("-kb");
    arguments.Add("-t-" + (description.empty() ? wxString("(no description)") : description));
    arguments.Add(path);
    wxArrayString output;
    RunRcsCommand("rcs", arguments, output, problems);
}

void KestrowCheckIn::OnOK(wxCommandEvent&)
{
    const wxString path = Directory + "/" + FileName;
    const wxString text = m_textModifications->GetValue();
    const bool keepLocked = m_checkKeepLocked->GetValue();
    ToolProblems problems;
    wxArrayString output;

    if (Flags & STATUS_NOT_VERSIONED)
        CreateArchive(path, text, problems);

    wxArrayString checkIn;
    if (keepLocked) {
        checkIn.Add("-l");
        checkIn.Add("-M");
    }
    if (!text.empty() && (Flags & STATUS_LOCALLY_CHANGED))
        checkIn.Add("-m" + text);
    checkIn.Add(path);
    RunRcsCommand("ci", checkIn, output, problems);

    if (!keepLocked) {
        const wxString readOnlyCopy[] = {"-M", "-u", path};
        RunRcsCommand("co", wxArrayString(3, readOnlyCopy), output, problems);
    }
    problems.Report();
    EndModal(wxID_OK);
}
