// Layout of the main window.

#ifndef KESTROW_GUI_KESTROW_H
#define KESTROW_GUI_KESTROW_H

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/combobox.h>
#include <wx/dataview.h>
#include <wx/frame.h>
#include <wx/hyperlink.h>
#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/timer.h>

// The commands on the selected file, from their buttons and from the file
// list's context menu alike.
enum FileCommandId
{
    ID_CHECK_IN = wxID_HIGHEST + 100,
    ID_CHECK_OUT,
    ID_COMPARE,
    ID_HISTORY,
    ID_ANNOTATE,
    ID_FOCUS_PATH,
    ID_LOCK,
    ID_REVERT,
    ID_BREAK_LOCK,
    ID_REMOVE_LOCK_FILE,
    ID_LOG,
    ID_RENAME,
    ID_KEYWORD_MODE,
    ID_INSERT_ID_LINE,
    // The context menu's "Sort by" entries: the first, plus the model
    // column, for each of the seven.
    ID_SORT_BY,
    ID_SORT_BY_END = ID_SORT_BY + 7
};

// Layout of the main window: creates the path row, the file list (a native
// list whose six columns read a model that the behaviour class supplies),
// the lines below it (which wrap rather than widen the window) and the
// command row, the keys F2, F5, Ctrl+L, Ctrl+Shift+L, Ctrl+B and Ctrl+R, starts the refresh
// timer and routes every event to a virtual handler that only skips it. KestrowFrame supplies the
// behaviour.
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
    wxDataViewCtrl* m_listFiles;
    wxChoice* m_choiceFilter;
    wxCheckBox* m_checkSubfolders;
    wxStaticText* m_staticSelection; // how many files are selected
    // The lines below the list that say how the listing of a tree stands:
    // what a running scan does (with its Stop button), and which folders
    // could not be read; before them, how the connection to a folder on
    // another machine stands.
    wxStaticText* m_staticPlace;
    wxStaticText* m_staticScan;
    wxButton* m_buttonStop;
    wxButton* m_buttonReconnect;
    wxStaticText* m_staticUnreadable;
    wxStaticText* m_staticUnwatched; // folders checked rather than watched
    wxHyperlinkCtrl* m_hyperlink;
    wxButton* m_buttonCheckIn;
    wxButton* m_buttonCheckOut;
    wxButton* m_buttonCompare;
    wxButton* m_buttonHistory;
    wxButton* m_buttonLog;
    wxButton* m_buttonTags;
    wxTimer m_timer;

    virtual void OnCloseWindow(wxCloseEvent& event) { event.Skip(); }
    virtual void OnRecentPath(wxCommandEvent& event) { event.Skip(); }
    virtual void OnPathEntered(wxCommandEvent& event) { event.Skip(); }
    virtual void OnBrowse(wxCommandEvent& event) { event.Skip(); }
    virtual void OnSettings(wxCommandEvent& event) { event.Skip(); }
    virtual void OnFileSelected(wxDataViewEvent& event) { event.Skip(); }
    virtual void OnFilter(wxCommandEvent& event) { event.Skip(); }
    virtual void OnSubfolders(wxCommandEvent& event) { event.Skip(); }
    virtual void OnStopScan(wxCommandEvent& event) { event.Skip(); }
    virtual void OnReconnect(wxCommandEvent& event) { event.Skip(); }
    virtual void OnFileActivated(wxDataViewEvent& event) { event.Skip(); }
    virtual void OnFileContextMenu(wxDataViewEvent& event) { event.Skip(); }
    virtual void OnListResized(wxSizeEvent& event) { event.Skip(); }
    virtual void OnKeyInWindow(wxKeyEvent& event) { event.Skip(); }
    virtual void OnRescan(wxCommandEvent& event) { event.Skip(); }
    virtual void OnFocusPath(wxCommandEvent& event) { event.Skip(); }
    virtual void OnCheckIn(wxCommandEvent& event) { event.Skip(); }
    virtual void OnCheckOut(wxCommandEvent& event) { event.Skip(); }
    virtual void OnCompare(wxCommandEvent& event) { event.Skip(); }
    virtual void OnHistory(wxCommandEvent& event) { event.Skip(); }
    virtual void OnLog(wxCommandEvent& event) { event.Skip(); }
    virtual void OnAnnotate(wxCommandEvent& event) { event.Skip(); }
    virtual void OnLock(wxCommandEvent& event) { event.Skip(); }
    virtual void OnRevert(wxCommandEvent& event) { event.Skip(); }
    virtual void OnBreakLock(wxCommandEvent& event) { event.Skip(); }
    virtual void OnRemoveLockFile(wxCommandEvent& event) { event.Skip(); }
    virtual void OnRename(wxCommandEvent& event) { event.Skip(); }
    virtual void OnKeywordMode(wxCommandEvent& event) { event.Skip(); }
    virtual void OnInsertIdLine(wxCommandEvent& event) { event.Skip(); }
    virtual void OnTags(wxCommandEvent& event) { event.Skip(); }
    virtual void OnTimer(wxTimerEvent& event) { event.Skip(); }
    // A column's heading was clicked (or activated from the keyboard), or
    // "Sort by" chosen for it: the model column.
    virtual void OnSortBy(unsigned) {}

    // The Folder column (model column 6), right after Name, while the list
    // holds a tree; the list has its six columns of one folder otherwise.
    void ShowFolderColumn(bool shown);
    // The window's least size fits every control's natural size, as the
    // texts are now; the window grows to it when it is smaller.
    void FitMinimumToControls();

    friend struct KestrowFrameAccess;

private:
    wxBoxSizer* CreatePathRow();
    wxBoxSizer* CreateListRow();
    wxBoxSizer* CreateScanRow();
    wxBoxSizer* CreateCommandRow();
    wxButton* CreateCommandButton(wxWindowID id, const wxString& label, const wxString& tooltip);
    void AddListColumns();
    void SetKeys();
    void RouteEvents(bool connect);
    void OnSortByMenu(wxCommandEvent& event);
    void RouteHeadings();
};

#endif
