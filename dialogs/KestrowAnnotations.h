// The annotate window's behaviour.

#ifndef KESTROW_DIALOGS_KESTROWANNOTATIONS_H
#define KESTROW_DIALOGS_KESTROWANNOTATIONS_H

#include "AnnotationModel.h"
#include "Annotations.h"
#include "FileWork.h"
#include "WorkingDirectory.h"

#include <memory>

// Shows which revision brought in each line of one revision of a working
// file, as the archive records it, with the log message of the selected
// line's revision; "Changes" compares that revision with the one it was
// made from in the comparison program. Nothing is written into the
// archive or the working directory.
class KestrowAnnotations : public Annotations
{
public:
    // Annotates revision of the file (empty: the one co checks out); the
    // tools compare revisions.
    KestrowAnnotations(wxWindow* parent, const FileTarget& file, const wxString& revision,
                       std::shared_ptr<FileWork> work);

    const FileTarget& File() const { return m_file; }
    const wxString& Revision() const { return m_revision; }

    // Reads the archive, then shows the window. An archive that cannot be
    // annotated is not shown: the user is told why, over the parent.
    int ShowModal() override;

protected:
    void OnLineSelected(wxDataViewEvent& event) override;
    void OnListResized(wxSizeEvent& event) override;
    void OnChanges(wxCommandEvent& event) override;
    void OnClose(wxCommandEvent& event) override;

private:
    bool ReadAnnotations();
    void SizeColumns();
    void FitTextColumn();
    wxString LongestText(unsigned column) const;
    void ShowSelectedRevision();
    const RevisionNote* SelectedNote() const;

    const FileTarget m_file;
    const wxString m_revision;
    const std::shared_ptr<FileWork> m_work;
    wxObjectDataPtr<AnnotationModel> m_model;
    RevisionNotes m_notes;
    int m_othersWidth = 0; // of every column but the text's
};

#endif
