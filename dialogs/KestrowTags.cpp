// The tags dialog's behaviour.

#include "KestrowTags.h"

#include "Messages.h"
#include "RcsNames.h"

#include <wx/dirdlg.h>
#include <wx/intl.h>

KestrowTags::KestrowTags(wxWindow* parent, const wxArrayString& tagNames, const wxString& listedDir)
    : Tags(parent), m_tagNames(tagNames), m_listedDir(listedDir)
{}

void KestrowTags::OnInitDialog(wxInitDialogEvent&)
{
    for (const wxString& name : m_tagNames)
        m_choiceTags->Append(name);
    // Nothing is picked or typed yet, so both actions start disabled; OnTagSelected and
    // OnTagNameChanged enable them.
    m_btnExport->Disable();
    m_btnAdd->Disable();
}

void KestrowTags::OnTagSelected(wxCommandEvent&)
{
    m_btnExport->Enable(m_choiceTags->GetSelection() != wxNOT_FOUND);
}

void KestrowTags::OnTagNameChanged(wxCommandEvent&)
{
    // Any text enables the button; whether the name is acceptable is checked only in OnAddTag.
    m_btnAdd->Enable(!m_textTag->GetValue().empty());
}

bool KestrowTags::IsKnownTag(const wxString& name) const
{
    // The comparison ignores case: with Rel1 known, REL1 counts as known too.
    for (const wxString& known : m_tagNames)
        if (known.IsSameAs(name, false))
            return true;
    return false;
}

// Only names that the RCS tools will take get through: a refused name would
// leave the directory untagged.
void KestrowTags::OnAddTag(wxCommandEvent&)
{
    // Stored before the checks, so after a refusal it holds the refused name; SelectedTag() is
    // meaningful only once the dialog has ended with a tag result. Returning without EndModal
    // keeps the dialog open for another try.
    m_selectedTag = m_textTag->GetValue();
    if (!IsAcceptedTagName(m_selectedTag)) {
        ShowMessage(this, _("A tag name must be a single word (no space characters) and may not "
                            "contain any of the characters $ , . : ; @"));
        return;
    }
    if (IsKnownTag(m_selectedTag)) {
        ShowMessage(this, _("This tag name already exists."));
        return;
    }
    EndModal(ID_TAG_ADD);
}

void KestrowTags::OnExportTag(wxCommandEvent&)
{
    wxDirDialog chooser(this, _("Select directory"), m_listedDir,
                        wxDD_DEFAULT_STYLE | wxDD_DIR_MUST_EXIST);
    // Cancelling the chooser leaves the dialog open, with the path and tag as they were.
    if (chooser.ShowModal() != wxID_OK)
        return;
    m_exportPath = chooser.GetPath();
    m_selectedTag = m_choiceTags->GetStringSelection();
    EndModal(ID_TAG_EXPORT);
}

void KestrowTags::OnClose(wxCommandEvent&)
{
    EndModal(wxID_CANCEL);
}
