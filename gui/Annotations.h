// Layout of the annotate window.

#ifndef KESTROW_GUI_ANNOTATIONS_H
#define KESTROW_GUI_ANNOTATIONS_H

#include <wx/button.h>
#include <wx/dataview.h>
#include <wx/dialog.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

// Layout of the annotate window: the file and the revision shown, a native
// list with a row per line of the revision (its number, the revision that
// brought it in, that revision's author and date, and the line's text),
// the log message of the revision of the selected line, and the buttons.
// The list's columns read model columns 0 to 4 in that order; typing in the
// list finds a line by its text. KestrowAnnotations supplies the model and
// the behaviour; the handlers here only skip the event.
class Annotations : public wxDialog
{
public:
    explicit Annotations(wxWindow* parent);
    ~Annotations() override;

protected:
    wxStaticText* m_staticFile;
    wxStaticText* m_staticRevision;
    wxDataViewCtrl* m_listLines;
    wxTextCtrl* m_textLog;
    wxButton* m_btnChanges;
    wxButton* m_btnClose;

    // A line was selected, or the selection was cleared.
    virtual void OnLineSelected(wxDataViewEvent& event) { event.Skip(); }
    virtual void OnListResized(wxSizeEvent& event) { event.Skip(); }
    virtual void OnChanges(wxCommandEvent& event) { event.Skip(); }
    virtual void OnClose(wxCommandEvent& event) { event.Skip(); }

private:
    wxBoxSizer* CreateHeadingRow();
    void AddListColumns();
    void RouteEvents(bool connect);

    friend struct AnnotationsAccess;
};

#endif
