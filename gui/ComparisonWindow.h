// Layout of the comparison window.

#ifndef KESTROW_GUI_COMPARISONWINDOW_H
#define KESTROW_GUI_COMPARISONWINDOW_H

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/frame.h>
#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

// Layout of the comparison window: two read-only text panes side by side,
// each under a caption that names what it shows, the count of changes, the
// buttons that go from change to change, the two options and the patch
// button. Alt+Down and F7 go to the next change, Alt+Up and Shift+F7 to
// the previous one; Escape and Ctrl+W close the window.
// KestrowComparisonWindow supplies the texts and the behaviour; the
// handlers here only skip the event.
class ComparisonWindow : public wxFrame
{
public:
    explicit ComparisonWindow(wxWindow* parent);
    ~ComparisonWindow() override;

protected:
    wxStaticText* m_staticLeft;
    wxStaticText* m_staticRight;
    wxTextCtrl* m_textLeft;
    wxTextCtrl* m_textRight;
    wxStaticText* m_staticChanges;
    wxButton* m_btnPrevious;
    wxButton* m_btnNext;
    wxCheckBox* m_checkKeywords;
    wxCheckBox* m_checkWhiteSpace;
    wxButton* m_btnSavePatch;
    wxButton* m_btnClose;

    virtual void OnPrevious(wxCommandEvent& event) { event.Skip(); }
    virtual void OnNext(wxCommandEvent& event) { event.Skip(); }
    // Either option changed.
    virtual void OnOptions(wxCommandEvent& event) { event.Skip(); }
    virtual void OnSavePatch(wxCommandEvent& event) { event.Skip(); }
    virtual void OnClose(wxCommandEvent& event) { event.Skip(); }

private:
    wxBoxSizer* CreatePanes();
    wxBoxSizer* CreateControlRow();
    void SetKeys();
    void RouteEvents(bool connect);

    friend struct ComparisonWindowAccess;
};

#endif
