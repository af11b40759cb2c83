// Kestrow's own comparison window.

#ifndef KESTROW_DIALOGS_KESTROWCOMPARISONWINDOW_H
#define KESTROW_DIALOGS_KESTROWCOMPARISONWINDOW_H

#include "BackgroundWork.h"
#include "ComparisonWindow.h"
#include "Comparisons.h"
#include "FileWork.h"
#include "TextComparison.h"
#include "TextEdits.h"

#include <wx/timer.h>

#include <functional>
#include <memory>
#include <vector>

// One side of a comparison: what it is called ("1.3", "working file"), its
// text, and its header in a patch (PatchHeader).
struct ComparedSide
{
    wxString label;
    std::string bytes;
    std::string patchHeader;
};

// One file of a comparison window as the list names it: its path from the
// listed folder, and what its two sides are called ("1.3", "working file").
struct ComparedFileNames
{
    wxString name;
    wxString olderLabel;
    wxString newerLabel;
};

// Where the files of a window that reads and writes them are: the work of
// their place, what to read of each file, and whom to tell, on the
// window's thread, that a file (by its place among the requests) was
// saved.
struct ComparedPlace
{
    std::shared_ptr<FileWork> work;
    std::vector<ComparisonRequest> requests;
    std::function<void(size_t file)> saved;
};

// Kestrow's own comparison of two versions of a file, or of each of
// several files, for when no comparison program is set. The window holds
// the texts, so the files may go once they are read. The older text goes
// on the left when the Diff-order setting asks for it first, as the
// comparison program would get it; either way, lines only in the older
// text are tinted as removed and lines only in the newer one as added.
// With several files, a list beside the panes shows each with its count
// of changes, as wide as its names need (up to a third of the window)
// until the user drags its sash; the change navigation goes on from one
// file's last change to the next file's first. Several windows may be open
// at once, beside the program's dialogs.
//
// A side that is a working file read through the window's place can be
// edited: typed into, or given the other side's lines of the current
// change (Copy change to the left or right; over a working file from its
// head revision, that reverts the change). The comparison follows every
// edit; Undo and Redo take edits back and do them again; Save writes each
// edited working file through its place, locking it first after a
// question when the user holds no lock of it, and never over a file that
// changed since it was shown: that is offered to be read again. A file
// that changes while the window shows it unedited is shown as it is now;
// one that goes, or cannot be read, is marked as changed on disk.
// Closing the window or going to another file with unsaved edits asks
// whether to save them. Nothing that reaches the place runs on the
// window's thread: the files are read and looked at for changes on
// workers of the window's own, and a save or a reading again is waited
// for over the window as WaitedWork waits, Cancel offered once it lasts.
class KestrowComparisonWindow : public ComparisonWindow
{
public:
    // One file, whose texts are in hand; nothing of it can be edited. The
    // patch is offered to be saved in directory.
    KestrowComparisonWindow(wxWindow* parent, const wxString& directory, const wxString& fileName,
                            ComparedSide older, ComparedSide newer, bool binaryArchive,
                            bool olderOnLeft);
    // Several files, shown from the one at first on, their texts read
    // through place as the window shows them (first the one at first),
    // each once; what the tools refused is told once all are read. Closing
    // the window stops the reading. filesWidth is the file list's width
    // that the user chose by dragging its sash (0: none chosen), which the
    // window keeps there when the user drags it again; it outlives the
    // window.
    KestrowComparisonWindow(wxWindow* parent, const wxString& directory,
                            std::vector<ComparedFileNames> files, size_t first, ComparedPlace place,
                            bool olderOnLeft, int& filesWidth);
    // One file, whose texts were read through place (its one request) and
    // are in hand.
    KestrowComparisonWindow(wxWindow* parent, const wxString& directory, ComparedFileNames names,
                            ComparedPair pair, ComparedPlace place, bool olderOnLeft);
    ~KestrowComparisonWindow() override;

    // Whether files are still being read.
    bool Reading() const { return m_reading.Running(); }
    // Whether the window waits for its place (a save, a file read again).
    bool Waiting() const { return m_atPlace > 0 || m_asking; }
    // Whether the shown file has edits that are not saved.
    bool Edited() const;

    // The place of the files, which the title names ("" for this machine).
    void NamePlace(const wxString& place);

    // How often a shown working file is looked at for changes made beside
    // the window, in milliseconds.
    static const int ChangeCheckInterval = 2000;

protected:
    void OnPrevious(wxCommandEvent& event) override;
    void OnNext(wxCommandEvent& event) override;
    void OnCopyLeft(wxCommandEvent& event) override;
    void OnCopyRight(wxCommandEvent& event) override;
    void OnUndo(wxCommandEvent& event) override;
    void OnRedo(wxCommandEvent& event) override;
    void OnSave(wxCommandEvent& event) override;
    void OnOptions(wxCommandEvent& event) override;
    void OnSavePatch(wxCommandEvent& event) override;
    void OnClose(wxCommandEvent& event) override;
    void OnCloseWindow(wxCloseEvent& event) override;
    void OnFileSelected(wxDataViewEvent& event) override;
    void OnNextFile(wxCommandEvent& event) override;
    void OnPreviousFile(wxCommandEvent& event) override;
    void OnFileListDragged(wxSplitterEvent& event) override;
    void OnResized(wxSizeEvent& event) override;
    void OnPaneMouseUp(wxMouseEvent& event) override;
    void OnPaneKeyUp(wxKeyEvent& event) override;
    void OnActivated(wxActivateEvent& event) override;

private:
    enum class FileState
    {
        Waiting,
        Read,
        Unreadable,
    };

    // One side of a file as the window holds it.
    struct Side
    {
        ComparedSide read;          // as read, or as last saved
        ComparedText text;          // as shown, with the edits
        bool utf8 = true;           // shown, and typed into, as UTF-8; else Latin-1
        SeenWorkingFile seen;       // a working file's, as read or saved; else none
        bool changedOnDisk = false; // since it was read, with edits shown

        bool Writable() const { return seen.facts.exists; }
    };

    // One file of the window and, once read, its texts.
    struct ShownFile
    {
        ComparedFileNames names;
        FileState state = FileState::Waiting;
        Side older;
        Side newer;
        bool binary = false;
        size_t changes = 0;  // under the options as they are
        bool edited = false; // a side differs from what was read or saved
        EditHistory history;
    };

    // One file's texts as the worker read them.
    struct ReadPair
    {
        size_t file = 0;
        bool read = false;
        ComparedPair pair;
        ToolProblems problems;
    };

    // What the panes show: the alignment, the texts it lines up, the
    // width of the line numbers, each side's row of each line, and which
    // rows have their changed words marked.
    struct Shown
    {
        Alignment alignment;
        ComparedText left;
        ComparedText right;
        int numberWidth = 0;
        std::vector<long> leftRows;
        std::vector<long> rightRows;
        std::vector<char> marked;
    };

    // Where a character of a pane is in its side's text; drawn is set for
    // a line number or a filler, which belong to no text.
    struct PanePlace
    {
        TextPlace place;
        bool drawn = false;
        bool lineStart = false; // at, or before, the first character of a line
    };

    // What a look for changes beside the window hands to its thread.
    using PlaceStep = std::function<void()>;

    KestrowComparisonWindow(wxWindow* parent, const wxString& directory,
                            std::vector<ComparedFileNames> files, bool olderOnLeft,
                            int* filesWidth);
    void StartReading();
    void TakePairs(std::vector<ReadPair>& pairs);
    void ReadingEnded();
    void TakeTexts(ShownFile& file, ComparedPair pair);
    void ShowFile(size_t file);
    void ShowTitle();
    int FittedFileListWidth();
    void PlaceFileList();
    void ShowBinaryVerdict();
    void ShowDifferences();
    void ShowPlaceholder(const wxString& text);
    void ShowCountLabel();
    void CountChanges(ShownFile& file) const;
    void ShowCount(size_t file);
    void GoToChange(size_t change);
    void EnableNavigation();
    void EnableControls();
    void EnableEditing();
    void NameButtons();
    size_t FileWithChanges(size_t from, bool forward) const;
    std::string Patch() const;
    ComparisonOptions Options() const;
    bool Several() const { return m_files.size() > 1; }
    ShownFile& Current() { return m_files[m_shown]; }
    const ShownFile& Current() const { return m_files[m_shown]; }
    Side& LeftSide() { return m_olderOnLeft ? Current().older : Current().newer; }
    Side& RightSide() { return m_olderOnLeft ? Current().newer : Current().older; }
    const Side& LeftSide() const { return m_olderOnLeft ? Current().older : Current().newer; }
    const Side& RightSide() const { return m_olderOnLeft ? Current().newer : Current().older; }
    const ComparedText& Left() const { return LeftSide().text; }
    const ComparedText& Right() const { return RightSide().text; }
    // The side a step of the history names: 0 the older, 1 the newer.
    Side& SideNumbered(size_t number);
    size_t NumberOf(bool leftPane) const { return m_olderOnLeft == leftPane ? 0 : 1; }

    // The panes, whole or in the rows an edit changed.
    Shown Align() const;
    void RenderWhole(const Shown& shown);
    void RenderChanged(const Shown& shown);
    void RenderRows(bool leftPane, const Shown& shown, size_t first, size_t end, size_t oldEnd);
    void Recompare();

    // Editing.
    PanePlace PlaceAt(bool leftPane, long offset) const;
    long OffsetOf(bool leftPane, TextPlace place) const;
    void OnPaneEdit(bool leftPane, long from, long to, const wxString& inserted);
    void Edit(bool leftPane, const LineEdit& edit, bool typing, TextPlace caret);
    void CopyChangeTo(bool toLeft);
    void TakeBack(bool redo);
    void PutCaret(bool leftPane, TextPlace place);
    void FollowCaret(wxTextCtrl* pane);
    void NoteEdited();
    bool CanEdit(const Side& side) const;

    // The place: saving, reading again, looking for changes beside the window.
    void TakePlace(ComparedPlace place);
    void RunAtPlace(const wxString& doing, const std::function<void()>& work);
    void TakePlaceSteps(std::vector<PlaceStep>& steps);
    void PlaceWorkEnded();
    void Save(std::function<void()> then);
    void SaveLooked(std::vector<size_t> sides, std::vector<FileLook> looks,
                    std::function<void()> then);
    void Write(std::vector<size_t> sides, bool lockFirst, std::function<void()> then);
    void TakeWritten(const std::vector<size_t>& sides,
                     const std::vector<WorkingFileWritten>& written, ToolProblems problems,
                     const std::vector<std::string>& bytes, std::function<void()> then);
    void OfferReload(const wxString& name);
    void ReadAgain(bool dropEdits);
    void TakeReadAgain(bool read, ComparedPair pair, ToolProblems problems, bool dropEdits);
    void CheckForChanges(bool knownChangedToo);
    void OnCheckTimer(wxTimerEvent& event);
    void TakeLookedFacts(size_t file, const std::vector<size_t>& sides,
                         const std::vector<FileLook>& looks);
    void ShowBusy(const wxString& doing);
    // Asks what to do with the shown file's edits before they would go:
    // true when the caller may go on now; then runs after a save.
    bool LeaveEdits(std::function<void()> then);
    void DiscardEdits();
    void MoveToFile(size_t file, std::function<void()> then = {});
    const ComparisonRequest* RequestOf(size_t file) const;

    wxString m_place;
    wxString m_directory;
    std::vector<ShownFile> m_files;
    size_t m_shown = 0;
    bool m_olderOnLeft;
    int* m_filesWidth; // none for one file, which has no list
    Shown m_panes;
    long m_current = -1;     // the change of the shown file gone to last
    bool m_onChange = false; // the caret is on that change, not after it
    bool m_selecting = false;
    bool m_asking = false; // a question about the place is open
    int m_atPlace = 0;     // calls into the place under way, one within another
    ToolProblems m_problems;
    ComparedPlace m_at;
    BackgroundWork<ReadPair> m_reading;
    BackgroundWork<PlaceStep> m_checking;
    wxTimer m_checkTimer;
};

// Shows what a comparison did: opens the built-in window on its two files
// (named by the two labels, the older on the left when olderOnLeft), or
// tells that the comparison program could not be started. The title names
// the place of the file (FileWork::PlaceName). What the RCS tools refused
// is for the caller to tell. Nothing of it can be edited.
void OpenComparison(wxWindow* parent, const FileTarget& file, const Comparison& comparison,
                    const wxString& olderLabel, const wxString& newerLabel, bool olderOnLeft,
                    const wxString& place);

// Opens the built-in window on the two texts read through work for
// request (the working file or a revision against its head): a working
// file can be edited and saved there through work; saved is told on the
// window's thread after each save.
void OpenComparisonAt(wxWindow* parent, std::shared_ptr<FileWork> work,
                      const ComparisonRequest& request, ComparedPair pair,
                      const wxString& olderLabel, const wxString& newerLabel, bool olderOnLeft,
                      std::function<void()> saved);

// Opens one built-in window on several files, each compared as its
// request asks (the patches naming each file by its request's patch name,
// the list by the same name), its texts read by work, showing the one at
// first first; the patch is offered to be saved in directory. The list's
// width is kept in filesWidth, as KestrowComparisonWindow says. Working
// files can be edited and saved through work; saved is told which file
// (by its place among the requests) after each save.
void OpenComparisons(wxWindow* parent, std::shared_ptr<FileWork> work, const wxString& directory,
                     std::vector<ComparisonRequest> requests, size_t first, bool olderOnLeft,
                     int& filesWidth, std::function<void(size_t file)> saved = {});

#endif
