// Layout of the history dialog.

#ifndef KESTROW_GUI_HISTORY_H
#define KESTROW_GUI_HISTORY_H

#include <wx/button.h>
#include <wx/dataview.h>
#include <wx/dialog.h>
#include <wx/srchctrl.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

class PaintedCell;

// Layout of the history dialog: the file's name, a search box with the
// count of revisions it lets through, the native list of revisions, and
// the buttons that act on the selected revisions. The list's first column
// is the revision graph, a painted cell reading model column 5, so that
// each row's node stands level with its row, scrolls with it and is
// selected with it; the other columns read model columns 0 to 4 in order
// (version, description, date, author, tags). Below the list, the selected
// revision's whole message in a read-only text. Typing in the list finds a
// revision by its number. KestrowHistory supplies the model, the drawing
// and the behaviour; the handlers here only skip the event.
class History : public wxDialog
{
public:
    explicit History(wxWindow* parent);
    ~History() override;

protected:
    wxStaticText* m_staticFile;
    wxSearchCtrl* m_searchRevisions;
    wxStaticText* m_staticCount;
    wxDataViewCtrl* m_listHistory;
    PaintedCell* m_graphCell;
    wxDataViewColumn* m_graphColumn;
    wxTextCtrl* m_textMessage; // the selected revision's message, whole
    wxButton* m_btnChanges;
    wxButton* m_btnAnnotate;
    wxButton* m_btnExport;
    wxButton* m_btnEditMessage;
    wxButton* m_btnCheckOutForWork;
    wxButton* m_btnMerge;
    wxButton* m_btnClose;

    // Hands the list its rows, once. The list is named for screen readers
    // only then: the accessible object that a name makes is told of every
    // cell of every row the list takes, thousands of them in a long
    // history, and passes each on to a screen reader.
    void ShowRows(wxDataViewModel* model);

    virtual void OnInitDialog(wxInitDialogEvent& event) { event.Skip(); }
    // Rows were selected, or the selection was cleared.
    virtual void OnSelection(wxDataViewEvent& event) { event.Skip(); }
    virtual void OnSearch(wxCommandEvent& event) { event.Skip(); }
    virtual void OnListResized(wxSizeEvent& event) { event.Skip(); }
    virtual void OnDiff(wxCommandEvent& event) { event.Skip(); }
    virtual void OnAnnotate(wxCommandEvent& event) { event.Skip(); }
    virtual void OnExport(wxCommandEvent& event) { event.Skip(); }
    virtual void OnEditMessage(wxCommandEvent& event) { event.Skip(); }
    virtual void OnCheckOutForWork(wxCommandEvent& event) { event.Skip(); }
    virtual void OnMerge(wxCommandEvent& event) { event.Skip(); }
    virtual void OnClose(wxCommandEvent& event) { event.Skip(); }

private:
    wxBoxSizer* CreateSearchRow();
    void CreateList();
    wxBoxSizer* CreateButtonRow();
    void RouteEvents(bool connect);

    friend struct HistoryAccess;
};

#endif
