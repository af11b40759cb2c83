#ifndef KESTROW_DIALOGS_KESTROWANNOTATIONS_H
#define KESTROW_DIALOGS_KESTROWANNOTATIONS_H

#include "AnnotationModel.h"
#include "Annotations.h"

// Shows which revision brought in each line of one revision of a working
// file, as the archive records it, with the log message of the selected
// line's revision; "Changes" compares that revision with the one it was
// made from in the comparison program. Nothing is written into the
// archive or the working directory.
class KestrowAnnotations : public Annotations
{
public:
    explicit KestrowAnnotations(wxWindow* parent);

    wxString Directory; // the working directory, without a trailing slash
    wxString FileName;  // the file's name in Directory
    wxString Revision;  // the revision to annotate; empty: the one co checks out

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
    void ShowSelectedRevision();
    const RevisionNote* SelectedNote() const;

    wxObjectDataPtr<AnnotationModel> m_model;
    RevisionNotes m_notes;
    int m_othersWidth = 0; // of every column but the text's
};

#endif
