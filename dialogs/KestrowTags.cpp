#include "KestrowTags.h"

#include "Messages.h"
#include "RcsNames.h"

#include <wx/dirdlg.h>
#include <wx/intl.h>

KestrowTags::KestrowTags(wxWindow* parent) : Tags(parent)
{}

void KestrowTags::OnInitDialog(wxInitDialogEvent&)
{
    if (TagNames)
        for (const wxString& name : *TagNames)
            m_choiceTags->Append(name);
    m_btnExport->Disable();
    m_btnAdd->Disable();
}

void KestrowTags::OnTagSelected(wxCommandEvent&)
{
    m_btnExport->Enable(m_choiceTags->GetSelection() != wxNOT_FOUND);
}

void KestrowTags::OnTagNameChanged(wxCommandEvent&)
{
    m_btnAdd->Enable(!m_textTag->GetValue().empty());
}

bool KestrowTags::IsKnownTag(const wxString& name) const
{
    if (!TagNames)
        return false;
    for (const wxString& known : *TagNames)
        if (known.IsSameAs(name, false))
            return true;
    return false;
}

// Only names that the RCS tools will take get through: a refused name would
// leave the directory untagged.
void KestrowTags::OnAddTag(wxCommandEvent&)
{
    SelectedTag = m_textTag->GetValue();
    if (!IsAcceptedTagName(SelectedTag)) {
        ShowMessage(this, _("A tag name must be a single word (no space characters) and may not "
                            "contain any of the characters $ , . : ; @"));
        return;
    }
    if (IsKnownTag(SelectedTag)) {
        ShowMessage(this, _("This tag name already exists."));
        return;
    }
    EndModal(ID_TAG_ADD);
}

void KestrowTags::OnExportTag(wxCommandEvent&)
{
    wxDirDialog chooser(this, _("Select directory"), Directory,
                        wxDD_DEFAULT_STYLE | wxDD_DIR_MUST_EXIST);
    if (chooser.ShowModal() != wxID_OK)
        return;
    ExportPath = chooser.GetPath();
    SelectedTag = m_choiceTags->GetStringSelection();
    EndModal(ID_TAG_EXPORT);
}

void KestrowTags::OnClose(wxCommandEvent&)
{
    EndModal(wxID_CANCEL);
}
