// Layout of the history dialog.

#ifndef KESTROW_GUI_HISTORY_H
#define KESTROW_GUI_HISTORY_H

#include "FileListCtrl.h"

#include <wx/button.h>
#include <wx/dialog.h>
#include <wx/stattext.h>

// Layout of the history dialog: the file's name, the list of its revisions
// and the buttons that act on the selected one. KestrowHistory supplies
// the behaviour; the handlers here only skip the event.
class History : public wxDialog
{
public:
    explicit History(wxWindow* parent);
    ~History() override;

protected:
    wxStaticText* m_staticFile;
    FileListCtrl* m_listHistory;
    wxButton* m_btnChanges;
    wxButton* m_btnAnnotate;
    wxButton* m_btnExport;
    wxButton* m_btnClose;

    virtual void OnInitDialog(wxInitDialogEvent& event) { event.Skip(); }
    // A row was selected, or the selection was cleared.
    virtual void OnSelection(wxListEvent& event) { event.Skip(); }
    virtual void OnDiff(wxCommandEvent& event) { event.Skip(); }
    virtual void OnAnnotate(wxCommandEvent& event) { event.Skip(); }
    virtual void OnExport(wxCommandEvent& event) { event.Skip(); }
    virtual void OnClose(wxCommandEvent& event) { event.Skip(); }

private:
    void RouteEvents(bool connect);

    friend struct HistoryAccess;
};

#endif
