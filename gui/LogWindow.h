// Layout of the log window: the change sets of a folder or a tree.

#ifndef KESTROW_GUI_LOGWINDOW_H
#define KESTROW_GUI_LOGWINDOW_H

#include <wx/button.h>
#include <wx/dataview.h>
#include <wx/dialog.h>
#include <wx/srchctrl.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

// Layout of the log window: a search box and a "Since" date, the native
// list of change sets named "Changes" (its columns read model columns 0 to
// 3: date, author, message, files), the selected set's whole message in a
// read-only text, the list of the selected set's files
// named "Files" (model columns 0 to 3: folder, name, revision, the
// revision it was made from), a line that says how far the reading is,
// with its Stop button, and the buttons that act on the selection.
// KestrowLog supplies the models and the behaviour; the handlers here only
// skip the event.
class LogWindow : public wxDialog
{
public:
    explicit LogWindow(wxWindow* parent);
    ~LogWindow() override;

protected:
    wxSearchCtrl* m_searchSets;
    wxTextCtrl* m_textSince;
    wxDataViewCtrl* m_listSets;
    wxTextCtrl* m_textMessage; // the selected set's message, whole
    wxDataViewCtrl* m_listFiles;
    wxStaticText* m_staticProgress;
    wxButton* m_btnStop;
    wxButton* m_btnChanges;
    wxButton* m_btnSavePatch;
    wxButton* m_btnHistory;
    wxButton* m_btnClose;

    virtual void OnInitDialog(wxInitDialogEvent& event) { event.Skip(); }
    virtual void OnSearch(wxCommandEvent& event) { event.Skip(); }
    virtual void OnSince(wxCommandEvent& event) { event.Skip(); }
    // A set was selected, or the selection was cleared.
    virtual void OnSetSelected(wxDataViewEvent& event) { event.Skip(); }
    virtual void OnFileSelected(wxDataViewEvent& event) { event.Skip(); }
    virtual void OnStop(wxCommandEvent& event) { event.Skip(); }
    virtual void OnChanges(wxCommandEvent& event) { event.Skip(); }
    virtual void OnSavePatch(wxCommandEvent& event) { event.Skip(); }
    virtual void OnHistory(wxCommandEvent& event) { event.Skip(); }
    virtual void OnClose(wxCommandEvent& event) { event.Skip(); }

private:
    wxBoxSizer* CreateFilterRow();
    wxDataViewCtrl* CreateList(const wxString& name, const wxString (&headings)[4]);
    wxBoxSizer* CreateProgressRow();
    wxBoxSizer* CreateButtonRow();
    void RouteEvents(bool connect);

    friend struct LogWindowAccess;
};

#endif
