// Layout of the tags dialog.

#ifndef KESTROW_GUI_TAGS_H
#define KESTROW_GUI_TAGS_H

#include <wx/button.h>
#include <wx/choice.h>
#include <wx/dialog.h>
#include <wx/sizer.h>
#include <wx/textctrl.h>

// Layout of the tags dialog: the known tag names with the Export button, a
// new name with the Add button, and Close. KestrowTags supplies the
// behaviour; the handlers here only skip the event.
class Tags : public wxDialog
{
public:
    explicit Tags(wxWindow* parent);
    ~Tags() override;

protected:
    wxChoice* m_choiceTags;
    wxButton* m_btnExport;
    wxTextCtrl* m_textTag;
    wxButton* m_btnAdd;
    wxButton* m_btnClose;

    virtual void OnInitDialog(wxInitDialogEvent& event) { event.Skip(); }
    virtual void OnTagSelected(wxCommandEvent& event) { event.Skip(); }
    virtual void OnExportTag(wxCommandEvent& event) { event.Skip(); }
    virtual void OnTagNameChanged(wxCommandEvent& event) { event.Skip(); }
    virtual void OnAddTag(wxCommandEvent& event) { event.Skip(); }
    virtual void OnClose(wxCommandEvent& event) { event.Skip(); }

private:
    void RouteEvents(bool connect);

    friend struct TagsAccess;
};

#endif
