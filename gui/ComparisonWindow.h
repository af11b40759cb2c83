// Layout of the comparison window.

#ifndef KESTROW_GUI_COMPARISONWINDOW_H
#define KESTROW_GUI_COMPARISONWINDOW_H

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/dataview.h>
#include <wx/frame.h>
#include <wx/panel.h>
#include <wx/sizer.h>
#include <wx/splitter.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

// Layout of the comparison window: two text panes side by side, each under
// a caption that names what it shows (read-only until the window makes one
// editable), below them a row with the count of changes, the buttons that
// go from change to change, that copy the current change to either side,
// undo, redo and save, and a row with the two options, the patch button
// and Close; before the panes, a list "Files" of the files compared with
// their counts of changes, shown only when there are several, behind a
// sash that the user drags to widen or narrow it. Alt+Down and
// F7 go to the next change, Alt+Up and Shift+F7 to the previous one,
// Alt+Left and Alt+Right copy the change to the left and to the right,
// Ctrl+Z undoes, Ctrl+Shift+Z redoes, Ctrl+S saves,
// Ctrl+Page Down and Ctrl+Page Up go to the next and the previous file;
// Escape and Ctrl+W close the window.
// KestrowComparisonWindow supplies the texts and the behaviour; the
// handlers here only skip the event.
class ComparisonWindow : public wxFrame
{
public:
    explicit ComparisonWindow(wxWindow* parent);
    ~ComparisonWindow() override;

protected:
    // Shows the file list beside the panes, width pixels wide.
    void ShowFileList(int width);

    wxSplitterWindow* m_splitter;
    wxDataViewListCtrl* m_listFiles;
    wxPanel* m_panes;
    wxStaticText* m_staticLeft;
    wxStaticText* m_staticRight;
    wxTextCtrl* m_textLeft;
    wxTextCtrl* m_textRight;
    wxStaticText* m_staticChanges;
    wxButton* m_btnPrevious;
    wxButton* m_btnNext;
    wxButton* m_btnCopyLeft;
    wxButton* m_btnCopyRight;
    wxButton* m_btnUndo;
    wxButton* m_btnRedo;
    wxButton* m_btnSave;
    wxCheckBox* m_checkKeywords;
    wxCheckBox* m_checkWhiteSpace;
    wxButton* m_btnSavePatch;
    wxButton* m_btnClose;

    virtual void OnPrevious(wxCommandEvent& event) { event.Skip(); }
    virtual void OnNext(wxCommandEvent& event) { event.Skip(); }
    virtual void OnCopyLeft(wxCommandEvent& event) { event.Skip(); }
    virtual void OnCopyRight(wxCommandEvent& event) { event.Skip(); }
    virtual void OnUndo(wxCommandEvent& event) { event.Skip(); }
    virtual void OnRedo(wxCommandEvent& event) { event.Skip(); }
    virtual void OnSave(wxCommandEvent& event) { event.Skip(); }
    // The window is closed, by Close, a key or the window manager.
    virtual void OnCloseWindow(wxCloseEvent& event) { event.Skip(); }
    // A click or a key in a pane, after the pane has taken it.
    virtual void OnPaneMouseUp(wxMouseEvent& event) { event.Skip(); }
    virtual void OnPaneKeyUp(wxKeyEvent& event) { event.Skip(); }
    virtual void OnActivated(wxActivateEvent& event) { event.Skip(); }
    // Either option changed.
    virtual void OnOptions(wxCommandEvent& event) { event.Skip(); }
    virtual void OnSavePatch(wxCommandEvent& event) { event.Skip(); }
    virtual void OnClose(wxCommandEvent& event) { event.Skip(); }
    virtual void OnFileSelected(wxDataViewEvent& event) { event.Skip(); }
    virtual void OnNextFile(wxCommandEvent& event) { event.Skip(); }
    virtual void OnPreviousFile(wxCommandEvent& event) { event.Skip(); }
    // The user let go of the sash beside the file list.
    virtual void OnFileListDragged(wxSplitterEvent& event) { event.Skip(); }
    virtual void OnResized(wxSizeEvent& event) { event.Skip(); }

private:
    void CreateFileList();
    void CreatePanes();
    wxBoxSizer* CreateControlRow();
    wxBoxSizer* CreateOptionRow();
    void SetKeys();
    void RouteEvents(bool connect);

    const wxWindowID m_idNextFile;
    const wxWindowID m_idPreviousFile;

    friend struct ComparisonWindowAccess;
};

#endif
