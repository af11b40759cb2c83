#ifndef KESTROW_FRAME_KESTROWFRAME_H
#define KESTROW_FRAME_KESTROWFRAME_H

#include "Kestrow.h"

#include <wx/arrstr.h>

// The main window's behaviour: lists the current directory with the
// revision-control state of every file and runs the commands on them.
class KestrowFrame : public Kestrow
{
public:
    KestrowFrame(wxWindow* parent, const wxPoint& position, const wxSize& size);

protected:
    wxString m_currentDir;
    wxArrayString m_tagNames;
    bool m_wasActive = false;

    void OnCloseWindow(wxCloseEvent& event) override;
    void OnRecentPath(wxCommandEvent& event) override;
    void OnPathEntered(wxCommandEvent& event) override;
    void OnBrowse(wxCommandEvent& event) override;
    void OnSettings(wxCommandEvent& event) override;
    void OnFileSelected(wxListEvent& event) override;
    void OnCheckIn(wxCommandEvent& event) override;
    void OnCheckOut(wxCommandEvent& event) override;
    void OnCompare(wxCommandEvent& event) override;
    void OnHistory(wxCommandEvent& event) override;
    void OnTags(wxCommandEvent& event) override;
    void OnTimer(wxTimerEvent& event) override;

private:
    void ApplyStoredGeometry(const wxPoint& position, const wxSize& size);
    void ShowStartDirectory();
    void AddListColumns();

    friend struct KestrowFrameAccess;
};

#endif
