// What the per-file dialogs' layouts share.

#ifndef KESTROW_GUI_FILEDIALOGLAYOUT_H
#define KESTROW_GUI_FILEDIALOGLAYOUT_H

#include <wx/button.h>
#include <wx/dialog.h>
#include <wx/sizer.h>
#include <wx/stattext.h>

// What the per-file dialogs share: a two-column grid that starts with the
// "File" row, the standard OK/Cancel row below it, and the three handlers
// (initialisation, Cancel, OK), which only skip the event here.
class FileDialogLayout : public wxDialog
{
public:
    FileDialogLayout(wxWindow* parent, const wxString& title);
    ~FileDialogLayout() override;

protected:
    wxStaticText* m_staticFile;
    wxButton* m_buttonOK = nullptr;
    wxButton* m_buttonCancel = nullptr;
    // The grid's right column takes the dialog's extra width.
    wxFlexGridSizer* m_grid;

    virtual void OnInitDialog(wxInitDialogEvent& event) { event.Skip(); }
    virtual void OnCancel(wxCommandEvent& event) { event.Skip(); }
    virtual void OnOK(wxCommandEvent& event) { event.Skip(); }

    // Called last by each dialog's constructor: adds the button row, fits
    // the dialog to its content, centres it and connects the handlers.
    void FinishLayout();

private:
    void RouteEvents(bool connect);
};

#endif
