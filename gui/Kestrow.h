#ifndef KESTROW_GUI_KESTROW_H
#define KESTROW_GUI_KESTROW_H

#include "FileListCtrl.h"

#include <wx/button.h>
#include <wx/combobox.h>
#include <wx/frame.h>
#include <wx/hyperlink.h>
#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/timer.h>

// Layout of the main window: creates the path row, the file list and the
// command row, starts the refresh timer and routes every event to a virtual
// handler that only skips it. KestrowFrame supplies the behaviour.
class Kestrow : public wxFrame
{
public:
    Kestrow(wxWindow* parent, wxWindowID id, const wxString& title, const wxPoint& pos,
            const wxSize& size, long style);
    ~Kestrow() override;

protected:
    wxStaticText* m_staticPath;
    wxComboBox* m_comboPath;
    wxButton* m_buttonBrowse;
    wxButton* m_buttonSettings;
    FileListCtrl* m_listFiles;
    wxHyperlinkCtrl* m_hyperlink;
    wxButton* m_buttonCheckIn;
    wxButton* m_buttonCheckOut;
    wxButton* m_buttonCompare;
    wxButton* m_buttonHistory;
    wxButton* m_buttonTags;
    wxTimer m_timer;

    virtual void OnCloseWindow(wxCloseEvent& event) { event.Skip(); }
    virtual void OnRecentPath(wxCommandEvent& event) { event.Skip(); }
    virtual void OnPathEntered(wxCommandEvent& event) { event.Skip(); }
    virtual void OnBrowse(wxCommandEvent& event) { event.Skip(); }
    virtual void OnSettings(wxCommandEvent& event) { event.Skip(); }
    virtual void OnFileSelected(wxListEvent& event) { event.Skip(); }
    virtual void OnCheckIn(wxCommandEvent& event) { event.Skip(); }
    virtual void OnCheckOut(wxCommandEvent& event) { event.Skip(); }
    virtual void OnCompare(wxCommandEvent& event) { event.Skip(); }
    virtual void OnHistory(wxCommandEvent& event) { event.Skip(); }
    virtual void OnTags(wxCommandEvent& event) { event.Skip(); }
    virtual void OnTimer(wxTimerEvent& event) { event.Skip(); }

    friend struct KestrowFrameAccess;

private:
    wxBoxSizer* CreatePathRow();
    wxBoxSizer* CreateListRow();
    wxBoxSizer* CreateCommandRow();
    wxButton* CreateCommandButton(const wxString& label, const wxString& tooltip);
    void RouteEvents(bool connect);
};

#endif
