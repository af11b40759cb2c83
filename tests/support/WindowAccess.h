// The tests' view into the windows' controls and state.

#ifndef KESTROW_TESTS_WINDOWACCESS_H
#define KESTROW_TESTS_WINDOWACCESS_H

#include "KestrowAnnotations.h"
#include "KestrowCheckIn.h"
#include "KestrowCheckOut.h"
#include "KestrowComparisonWindow.h"
#include "KestrowHistory.h"
#include "KestrowKeywordMode.h"
#include "KestrowLockQuestion.h"
#include "KestrowLog.h"
#include "KestrowMessageEdit.h"
#include "KestrowRename.h"
#include "KestrowSettings.h"
#include "KestrowTags.h"
#include "KestrowWaiting.h"
#include "KestrowFrame.h"

#include <wx/menu.h>

// The tests' view into the windows' controls and state.

// The main window.
struct KestrowFrameAccess
{
    // The view keeps only the frame's address and never deletes it, so the frame must outlive it.
    // Nothing is cached: each accessor looks into the frame when called, so one view can be kept
    // through a whole test and still shows the present state.
    explicit KestrowFrameAccess(KestrowFrame* frame) : f(frame) {}
    KestrowFrame* f;

    wxStaticText* StaticPath() const { return f->m_staticPath; }
    wxComboBox* ComboPath() const { return f->m_comboPath; }
    wxButton* Browse() const { return f->m_buttonBrowse; }
    wxButton* Settings() const { return f->m_buttonSettings; }
    wxDataViewCtrl* List() const { return f->m_listFiles; }
    FileListModel* Model() const { return f->m_view.Model(); }
    // A reference to the frame's own file data, not a snapshot. A test that compares the state
    // before and after a step has to copy what it needs before the step.
    const WorkingDirectory& Files() const { return f->m_files; }
    // Counts the files the frame holds, whereas SelectedCount below asks the list control. The two
    // answers come from different objects.
    size_t RowCount() const { return f->m_files.Count(); }
    int SelectedCount() const { return f->m_listFiles->GetSelectedItemsCount(); }
    // The selected file's row when exactly one is selected, else -1.
    long SelectedRow() const
    {
        // The frame names the file by id, and PositionOf turns that id into a row number. An id
        // that tests false stands for no single selected file, and is checked first so that
        // PositionOf is never asked about it.
        const FileId id = f->SelectedFile();
        return id ? static_cast<long>(f->m_files.PositionOf(id)) : -1;
    }
    // How many folders of the listing are checked rather than watched.
    size_t Unwatched() const { return f->m_places.Current().Unwatched(); }
    wxHyperlinkCtrl* Hyperlink() const { return f->m_hyperlink; }
    wxButton* CheckIn() const { return f->m_buttonCheckIn; }
    wxButton* CheckOut() const { return f->m_buttonCheckOut; }
    wxButton* Compare() const { return f->m_buttonCompare; }
    wxButton* History() const { return f->m_buttonHistory; }
    wxButton* Log() const { return f->m_buttonLog; }
    wxButton* Tags() const { return f->m_buttonTags; }
    // A const method can hand out a changeable timer because the view's constness covers only the
    // pointer f, not the frame behind it.
    wxTimer& Timer() const { return f->m_timer; }
    const wxString& CurrentDir() const { return f->m_files.Directory(); }
    const wxArrayString& TagNames() const { return f->m_files.TagNames(); }
    // The caller owns the menu and has to keep the pointer while it looks at the items; a menu
    // taken from a temporary result is gone at the end of the statement.
    std::unique_ptr<wxMenu> FileMenu() const { return f->FileMenu(); }
    wxChoice* Filter() const { return f->m_choiceFilter; }
    wxStaticText* StaticSelection() const { return f->m_staticSelection; }
    std::vector<FileId> SelectedFiles() const { return f->m_view.Selection(); }
    // Lists the listed directory again from scratch.
    void Rescan() const
    {
        // The directory handed in is the one the frame already lists, so the listing is redone
        // without a change of place. The buttons are brought up to date afterwards, since they are
        // to fit the state the scan call leaves.
        f->ScanDirectory(f->m_files.Directory());
        f->UpdateButtons();
    }
    wxCheckBox* Subfolders() const { return f->m_checkSubfolders; }
    wxStaticText* ScanLine() const { return f->m_staticScan; }
    wxButton* Stop() const { return f->m_buttonStop; }
    wxStaticText* UnreadableLine() const { return f->m_staticUnreadable; }
    wxStaticText* UnwatchedLine() const { return f->m_staticUnwatched; }
    wxStaticText* PlaceLine() const { return f->m_staticPlace; }
    wxButton* Reconnect() const { return f->m_buttonReconnect; }
    void BackOff(Reconnects::Policy policy)
    {
        // Puts a whole new Reconnects in place of the old one, so whatever the old one had
        // gathered goes with it. Call it before the step whose reconnecting is to follow the given
        // policy.
        f->m_places.m_reconnects = Reconnects(std::move(policy));
    }
    // Opening asks the places and Scanning asks the scanner. These are separate sources, so a
    // false answer from one says nothing about the other.
    bool Opening() const { return f->m_places.Opening(); }
    bool Scanning() const { return f->m_scanner.Running(); }
    const SortOrder& Sort() const { return f->m_view.Sort(); }
    // Calls the frame's handler directly with a column number; no click on a header takes place,
    // so the header's own event is not exercised.
    void SortBy(unsigned column) const { f->OnSortBy(column); }
    void UpdateButtons() const { f->UpdateButtons(); }
    // Has the file's row read again, as after a command.
    void RefreshRow(long row) const
    {
        // The row is turned into the file's id first, because refreshing goes by id. The row must
        // exist: the -1 that SelectedRow gives for no single selection would become the largest
        // size_t in the cast, far past the last row.
        f->RefreshFiles({f->m_files.Row(static_cast<size_t>(row)).id});
    }
};

// The check-in dialog.
struct CheckInAccess
{
    explicit CheckInAccess(CheckIn* dialog) : d(dialog) {}
    CheckIn* d;

    wxStaticText* StaticFile() const { return d->m_staticFile; }
    wxStaticText* StaticLockFirst() const { return d->m_staticLockFirst; }
    wxStaticText* StaticNewRevision() const { return d->m_staticNewRevision; }
    wxStaticText* StaticModifications() const { return d->m_staticModifications; }
    wxTextCtrl* TextModifications() const { return d->m_textModifications; }
    wxListBox* ListSelected() const { return d->m_listSelected; }
    wxChoice* EarlierMessages() const { return d->m_choiceMessages; }
    wxTextCtrl* TextDescription() const { return d->m_textDescription; }
    wxTextCtrl* TextRevision() const { return d->m_textRevision; }
    wxCheckBox* KeepLocked() const { return d->m_checkKeepLocked; }
    wxCheckBox* Binary() const { return d->m_checkBinary; }
    wxButton* OK() const { return d->m_buttonOK; }
    wxButton* Cancel() const { return d->m_buttonCancel; }
};

// The check-out dialog.
struct CheckOutAccess
{
    explicit CheckOutAccess(CheckOut* dialog) : d(dialog) {}
    CheckOut* d;

    wxStaticText* StaticFile() const { return d->m_staticFile; }
    wxCheckBox* Lock() const { return d->m_checkLock; }
    wxButton* OK() const { return d->m_buttonOK; }
    wxButton* Cancel() const { return d->m_buttonCancel; }
};

// The keyword mode dialog.
struct KeywordModeAccess
{
    explicit KeywordModeAccess(KeywordMode* dialog) : d(dialog) {}
    KeywordMode* d;

    wxStaticText* StaticFile() const { return d->m_staticFile; }
    const std::vector<wxRadioButton*>& Modes() const { return d->m_radioModes; }
    const std::vector<wxStaticText*>& Meanings() const { return d->m_staticMeanings; }
    wxStaticText* Mixed() const { return d->m_staticMixed; }
    // The chosen mode's place among the choices; -1 for none.
    int Chosen() const
    {
        // Goes through the buttons in their order and stops at the first one that is set, so the
        // result is an index into Modes(): with only the third button set, it is 2.
        for (size_t i = 0; i < Modes().size(); ++i)
            if (Modes()[i]->GetValue())
                return static_cast<int>(i);
        // Reached when no button is set, and also when there are no buttons, as the loop then has
        // nothing to look at.
        return -1;
    }
    wxButton* OK() const { return d->m_buttonOK; }
    wxButton* Cancel() const { return d->m_buttonCancel; }
};

// The question before a lock is broken and its holder told by mail.
struct LockQuestionAccess
{
    explicit LockQuestionAccess(LockQuestion* dialog) : d(dialog) {}
    LockQuestion* d;

    wxStaticText* Question() const { return d->m_staticQuestion; }
    wxStaticText* ReasonLabel() const { return d->m_staticReason; }
    wxTextCtrl* Reason() const { return d->m_textReason; }
    wxButton* Yes() const { return d->m_buttonYes; }
    wxButton* No() const { return d->m_buttonNo; }
};

// The rename dialog.
struct RenameAccess
{
    explicit RenameAccess(Rename* dialog) : d(dialog) {}
    Rename* d;

    wxStaticText* StaticFile() const { return d->m_staticFile; }
    wxStaticText* StaticTo() const { return d->m_staticTo; }
    wxTextCtrl* To() const { return d->m_textTo; }
    wxStaticText* Relative() const { return d->m_staticRelative; }
    wxButton* OK() const { return d->m_buttonOK; }
    wxButton* Cancel() const { return d->m_buttonCancel; }
};

// The history dialog.
struct HistoryAccess
{
    explicit HistoryAccess(History* dialog) : d(dialog) {}
    History* d;

    wxStaticText* StaticFile() const { return d->m_staticFile; }
    wxSearchCtrl* Search() const { return d->m_searchRevisions; }
    wxStaticText* Count() const { return d->m_staticCount; }
    wxDataViewCtrl* List() const { return d->m_listHistory; }
    wxDataViewColumn* GraphColumn() const { return d->m_graphColumn; }
    wxButton* Changes() const { return d->m_btnChanges; }
    wxButton* Annotate() const { return d->m_btnAnnotate; }
    wxButton* Export() const { return d->m_btnExport; }
    wxButton* EditMessage() const { return d->m_btnEditMessage; }
    wxButton* CheckOutForWork() const { return d->m_btnCheckOutForWork; }
    wxButton* Merge() const { return d->m_btnMerge; }
    wxButton* Close() const { return d->m_btnClose; }
    wxTextCtrl* Message() const { return d->m_textMessage; }

    wxDataViewVirtualListModel* Model() const
    {
        // The cast is not checked at run time: it holds only while the list's model is a virtual
        // list model. RowCount, Cell and Select all go through here, so they rest on the same
        // condition and on a model being set.
        return static_cast<wxDataViewVirtualListModel*>(List()->GetModel());
    }
    unsigned RowCount() const { return Model()->GetCount(); }
    std::string Cell(unsigned row, unsigned column) const
    {
        // Reads the value from the model, not from what is drawn, so a row scrolled out of sight
        // can be read too. The column is the model's number for it, which need not be its place on
        // the screen.
        wxVariant value;
        Model()->GetValueByRow(value, row, column);
        return value.GetString().utf8_string();
    }
    // Selects the rows as a click (and Ctrl+clicks) would.
    void Select(const std::vector<unsigned>& rows) const
    {
        // Rows are numbers in the model as it stands now, so after a search has changed the list
        // they have to be worked out again.
        wxDataViewItemArray items;
        for (unsigned row : rows)
            items.push_back(Model()->GetItem(row));
        // Replaces the earlier selection; an empty list of rows clears it.
        List()->SetSelections(items);
        // A selection made by the program does not tell the window, so the event a click would
        // cause is built here. It carries one item only: for rows 2 and 5 that is row 2's, and a
        // handler that wants both must ask the list. With no rows, the item is an invalid one.
        wxDataViewEvent changed(wxEVT_DATAVIEW_SELECTION_CHANGED, List(),
                                items.empty() ? wxDataViewItem() : items[0]);
        // The handlers run before this returns, so a test can look at the buttons and the message
        // straight away.
        List()->ProcessWindowEvent(changed);
    }
};

// The log window. It has two lists, the sets and the files, so Rows and Select are static and take
// the list they are to work on.
struct LogWindowAccess
{
    explicit LogWindowAccess(LogWindow* dialog) : d(dialog) {}
    LogWindow* d;

    wxSearchCtrl* Search() const { return d->m_searchSets; }
    wxTextCtrl* Since() const { return d->m_textSince; }
    wxDataViewCtrl* Sets() const { return d->m_listSets; }
    wxTextCtrl* Message() const { return d->m_textMessage; }
    wxDataViewCtrl* Files() const { return d->m_listFiles; }
    wxStaticText* Progress() const { return d->m_staticProgress; }
    wxButton* Stop() const { return d->m_btnStop; }
    wxButton* Changes() const { return d->m_btnChanges; }
    wxButton* SavePatch() const { return d->m_btnSavePatch; }
    wxButton* History() const { return d->m_btnHistory; }
    wxButton* Close() const { return d->m_btnClose; }

    // The rows of a list, a text a cell.
    static std::vector<std::vector<std::string>> Rows(wxDataViewCtrl* list)
    {
        // As in HistoryAccess, the cast is unchecked, so only lists with a virtual list model may
        // be passed.
        auto* model = static_cast<wxDataViewVirtualListModel*>(list->GetModel());
        std::vector<std::vector<std::string>> rows;
        for (unsigned row = 0; row < model->GetCount(); ++row) {
            rows.emplace_back();
            // The number of columns comes from the control, but the index is used as the model's
            // column number. The two agree only while the model numbers its shown columns from 0
            // without gaps.
            for (unsigned column = 0; column < list->GetColumnCount(); ++column) {
                wxVariant value;
                model->GetValueByRow(value, row, column);
                rows.back().push_back(value.GetString().utf8_string());
            }
        }
        // One inner vector a row, in the model's order: 2 rows under 3 columns give 2 vectors of 3
        // texts, and an empty list gives an empty result.
        return rows;
    }
    static void Select(wxDataViewCtrl* list, unsigned row)
    {
        auto* model = static_cast<wxDataViewVirtualListModel*>(list->GetModel());
        // In a list that allows several selected rows this adds to the selection, unlike
        // HistoryAccess::Select, which replaces it.
        list->Select(model->GetItem(row));
        // The list does not report a selection made by the program, so without this event the
        // window would not react to the new row.
        wxDataViewEvent event(wxEVT_DATAVIEW_SELECTION_CHANGED, list, model->GetItem(row));
        list->ProcessWindowEvent(event);
    }
};

// The dialog in which a revision's message is edited. Like the other views, it keeps a plain
// pointer and must not be used after the dialog is gone.
struct MessageEditAccess
{
    explicit MessageEditAccess(MessageEdit* dialog) : d(dialog) {}
    MessageEdit* d;

    wxStaticText* StaticRevision() const { return d->m_staticRevision; }
    wxTextCtrl* Message() const { return d->m_textMessage; }
    wxButton* OK() const { return d->m_btnOK; }
};

// The annotate window.
struct AnnotationsAccess
{
    explicit AnnotationsAccess(Annotations* dialog) : d(dialog) {}
    Annotations* d;

    wxStaticText* StaticFile() const { return d->m_staticFile; }
    wxStaticText* StaticRevision() const { return d->m_staticRevision; }
    wxDataViewCtrl* List() const { return d->m_listLines; }
    wxTextCtrl* Log() const { return d->m_textLog; }
    wxButton* Changes() const { return d->m_btnChanges; }
    wxButton* Close() const { return d->m_btnClose; }
};

// The settings dialog.
struct SettingsAccess
{
    explicit SettingsAccess(Settings* dialog) : d(dialog) {}
    Settings* d;

    wxTextCtrl* RcsPath() const { return d->m_textRcsPath; }
    wxButton* RcsPathButton() const { return d->m_btnRcsPath; }
    wxTextCtrl* DiffPath() const { return d->m_textDiffPath; }
    wxButton* DiffPathButton() const { return d->m_btnDiffPath; }
    wxStaticText* DiffNote() const { return d->m_staticDiffNote; }
    wxCheckBox* DiffOrder() const { return d->m_checkDiffOrder; }
    wxTextCtrl* Binary() const { return d->m_textBinary; }
    wxRadioButton* RcsDirYes() const { return d->m_radioRcsDirYes; }
    wxRadioButton* RcsDirNo() const { return d->m_radioRcsDirNo; }
    wxTextCtrl* SudoWithin() const { return d->m_textSudoWithin; }
    wxButton* OK() const { return d->m_buttonOK; }
    wxButton* Cancel() const { return d->m_buttonCancel; }
};

// The tags dialog.
struct TagsAccess
{
    explicit TagsAccess(Tags* dialog) : d(dialog) {}
    Tags* d;

    wxChoice* Choice() const { return d->m_choiceTags; }
    wxButton* Export() const { return d->m_btnExport; }
    wxTextCtrl* Text() const { return d->m_textTag; }
    wxButton* Add() const { return d->m_btnAdd; }
    wxButton* Close() const { return d->m_btnClose; }
};

// The window that waits for a place's work.
struct WaitingAccess
{
    explicit WaitingAccess(Waiting* window) : w(window) {}
    Waiting* w;

    wxStaticText* Text() const { return w->m_staticWaiting; }
    wxButton* Cancel() const { return w->m_buttonCancel; }
};

// The comparison window.
struct ComparisonWindowAccess
{
    explicit ComparisonWindowAccess(ComparisonWindow* window) : d(window) {}
    ComparisonWindow* d;

    wxStaticText* StaticLeft() const { return d->m_staticLeft; }
    wxStaticText* StaticRight() const { return d->m_staticRight; }
    wxTextCtrl* Left() const { return d->m_textLeft; }
    wxTextCtrl* Right() const { return d->m_textRight; }
    wxStaticText* Changes() const { return d->m_staticChanges; }
    wxButton* Previous() const { return d->m_btnPrevious; }
    wxButton* Next() const { return d->m_btnNext; }
    wxButton* CopyLeft() const { return d->m_btnCopyLeft; }
    wxButton* CopyRight() const { return d->m_btnCopyRight; }
    wxButton* Undo() const { return d->m_btnUndo; }
    wxButton* Redo() const { return d->m_btnRedo; }
    wxButton* Save() const { return d->m_btnSave; }
    wxCheckBox* Keywords() const { return d->m_checkKeywords; }
    wxCheckBox* WhiteSpace() const { return d->m_checkWhiteSpace; }
    wxButton* SavePatch() const { return d->m_btnSavePatch; }
    wxButton* Close() const { return d->m_btnClose; }
    wxDataViewListCtrl* Files() const { return d->m_listFiles; }
    wxSplitterWindow* Splitter() const { return d->m_splitter; }

    // The file list's rows: each file's name and count.
    std::vector<std::vector<std::string>> FileRows() const
    {
        std::vector<std::vector<std::string>> rows;
        // The control counts its items as an int while rows are unsigned, hence the cast. The
        // texts are copied into strings at once, because the UTF-8 buffers they come from last
        // only until the end of the statement.
        for (unsigned row = 0; row < static_cast<unsigned>(Files()->GetItemCount()); ++row)
            rows.push_back({std::string(Files()->GetTextValue(row, 0).utf8_str()),
                            std::string(Files()->GetTextValue(row, 1).utf8_str())});
        return rows;
    }

    // Selects the row as a click does, the list telling the window.
    static void Choose(wxDataViewListCtrl* list, unsigned row)
    {
        list->SelectRow(row);
        // SelectRow alone sends no event, so the window would go on showing the file chosen
        // before. RowToItem gives the event the item of the row just selected.
        wxDataViewEvent event(wxEVT_DATAVIEW_SELECTION_CHANGED, list, list->RowToItem(row));
        list->ProcessWindowEvent(event);
    }
};

// The comparison windows open at the moment, newest last.
inline std::vector<KestrowComparisonWindow*> ComparisonWindows()
{
    // wxWidgets appends each top-level window to its list as it is created, which gives the order.
    // Other kinds of window fail the dynamic_cast. A destroyed window stays in the list until its
    // delayed deletion, so those being deleted are left out: with three opened and one just
    // closed, two are returned. The pointers are not owned and go stale once their windows are
    // deleted.
    std::vector<KestrowComparisonWindow*> windows;
    for (wxWindow* window : wxTopLevelWindows)
        if (auto* comparison = dynamic_cast<KestrowComparisonWindow*>(window))
            if (!comparison->IsBeingDeleted())
                windows.push_back(comparison);
    return windows;
}

#endif
