// Layout of the settings dialog.

#ifndef KESTROW_GUI_SETTINGS_H
#define KESTROW_GUI_SETTINGS_H

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/dialog.h>
#include <wx/radiobut.h>
#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

// Layout of the settings dialog: where the RCS tools are, the comparison
// program and its order, the binary extensions, where new archives go, and
// the folders root's agent is kept within.
// KestrowSettings supplies the behaviour; the handlers here only skip the
// event.
class Settings : public wxDialog
{
public:
    Settings(wxWindow* parent, wxWindowID id, const wxString& title, const wxPoint& position,
             const wxSize& size, long style);
    ~Settings() override;

protected:
    wxTextCtrl* m_textRcsPath;
    wxButton* m_btnRcsPath;
    wxTextCtrl* m_textDiffPath;
    wxButton* m_btnDiffPath;
    wxStaticText* m_staticDiffNote; // what an empty comparison program means
    wxCheckBox* m_checkDiffOrder;
    wxTextCtrl* m_textBinary;
    wxRadioButton* m_radioRcsDirYes;
    wxRadioButton* m_radioRcsDirNo;
    wxTextCtrl* m_textSudoWithin;
    wxButton* m_buttonOK;
    wxButton* m_buttonCancel;

    virtual void OnInitDialog(wxInitDialogEvent& event) { event.Skip(); }
    virtual void OnBrowseRcsPath(wxCommandEvent& event) { event.Skip(); }
    virtual void OnBrowseDiffPath(wxCommandEvent& event) { event.Skip(); }
    virtual void OnCancel(wxCommandEvent& event) { event.Skip(); }
    virtual void OnOK(wxCommandEvent& event) { event.Skip(); }

private:
    void AddSpacer(wxFlexGridSizer* grid);
    void RouteEvents(bool connect);

    friend struct SettingsAccess;
};

#endif
