// Kestrow's own comparison window.

#ifndef KESTROW_DIALOGS_KESTROWCOMPARISONWINDOW_H
#define KESTROW_DIALOGS_KESTROWCOMPARISONWINDOW_H

#include "BackgroundWork.h"
#include "ComparisonWindow.h"
#include "Comparisons.h"
#include "FileWork.h"
#include "TextComparison.h"

#include <functional>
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

// Kestrow's own comparison of two versions of a file, or of each of
// several files, for when no comparison program is set. The window holds
// the texts, so the files may go once they are read. The older text goes
// on the left when the Diff-order setting asks for it first, as the
// comparison program would get it; either way, lines only in the older
// text are tinted as removed and lines only in the newer one as added.
// With several files, a list beside the panes shows each with its count
// of changes, as wide as its names need (up to a third of the window)
// until the user drags its sash; the change navigation goes on from one
// file's last change to the next file's first. Several windows may be open at once, beside
// the program's dialogs.
class KestrowComparisonWindow : public ComparisonWindow
{
public:
    // Reads one file's two texts, on a worker thread; false when they
    // cannot be had, what the tools said going to problems.
    using PairReader = std::function<bool(size_t file, ComparedPair& pair, ToolProblems& problems)>;

    // One file, whose texts are in hand. The patch is offered to be saved
    // in directory.
    KestrowComparisonWindow(wxWindow* parent, const wxString& directory, const wxString& fileName,
                            ComparedSide older, ComparedSide newer, bool binaryArchive,
                            bool olderOnLeft);
    // Several files, shown from the one at first on, their texts read by
    // read as the window shows (first the one at first), each once; what
    // the tools refused is told once all are read. Closing the window
    // stops the reading. filesWidth is the file list's width that the user
    // chose by dragging its sash (0: none chosen), which the window keeps
    // there when the user drags it again; it outlives the window.
    KestrowComparisonWindow(wxWindow* parent, const wxString& directory,
                            std::vector<ComparedFileNames> files, size_t first, PairReader read,
                            bool olderOnLeft, int& filesWidth);
    ~KestrowComparisonWindow() override;

    // Whether files are still being read.
    bool Reading() const { return m_reading.Running(); }

    // The place of the files, which the title names ("" for this machine).
    void NamePlace(const wxString& place);

protected:
    void OnPrevious(wxCommandEvent& event) override;
    void OnNext(wxCommandEvent& event) override;
    void OnOptions(wxCommandEvent& event) override;
    void OnSavePatch(wxCommandEvent& event) override;
    void OnClose(wxCommandEvent& event) override;
    void OnFileSelected(wxDataViewEvent& event) override;
    void OnNextFile(wxCommandEvent& event) override;
    void OnPreviousFile(wxCommandEvent& event) override;
    void OnFileListDragged(wxSplitterEvent& event) override;
    void OnResized(wxSizeEvent& event) override;

private:
    enum class FileState
    {
        Waiting,
        Read,
        Unreadable,
    };

    // One file of the window and, once read, its texts.
    struct ShownFile
    {
        ComparedFileNames names;
        FileState state = FileState::Waiting;
        ComparedSide older;
        ComparedSide newer;
        ComparedText olderText;
        ComparedText newerText;
        bool binary = false;
        size_t changes = 0; // under the options as they are
    };

    // One file's texts as the worker read them.
    struct ReadPair
    {
        size_t file = 0;
        bool read = false;
        ComparedPair pair;
        ToolProblems problems;
    };

    KestrowComparisonWindow(wxWindow* parent, const wxString& directory,
                            std::vector<ComparedFileNames> files, bool olderOnLeft,
                            int* filesWidth);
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
    void CountChanges(ShownFile& file) const;
    void ShowCount(size_t file);
    void GoToChange(size_t change);
    void EnableNavigation();
    void EnableControls();
    size_t FileWithChanges(size_t from, bool forward) const;
    std::string Patch() const;
    ComparisonOptions Options() const;
    bool Several() const { return m_files.size() > 1; }
    ShownFile& Shown() { return m_files[m_shown]; }
    const ShownFile& Shown() const { return m_files[m_shown]; }
    const ComparedText& Left() const
    {
        return m_olderOnLeft ? Shown().olderText : Shown().newerText;
    }
    const ComparedText& Right() const
    {
        return m_olderOnLeft ? Shown().newerText : Shown().olderText;
    }

    wxString m_place;
    wxString m_directory;
    std::vector<ShownFile> m_files;
    size_t m_shown = 0;
    bool m_olderOnLeft;
    int* m_filesWidth; // none for one file, which has no list
    Alignment m_alignment;
    long m_current = -1; // the change of the shown file gone to last
    bool m_selecting = false;
    ToolProblems m_problems;
    BackgroundWork<ReadPair> m_reading;
};

// Shows what a comparison did: opens the built-in window on its two files
// (named by the two labels, the older on the left when olderOnLeft), or
// tells that the comparison program could not be started. The title names
// the place of the file (FileWork::PlaceName). What the RCS tools refused
// is for the caller to tell.
void OpenComparison(wxWindow* parent, const FileTarget& file, const Comparison& comparison,
                    const wxString& olderLabel, const wxString& newerLabel, bool olderOnLeft,
                    const wxString& place);

// Opens one built-in window on several files, each compared as its
// request asks (the patches naming each file by its request's patch name,
// the list by the same name), its texts read by work, showing the one at
// first first; the patch is offered to be saved in directory. The list's
// width is kept in filesWidth, as KestrowComparisonWindow says.
void OpenComparisons(wxWindow* parent, std::shared_ptr<FileWork> work, const wxString& directory,
                     std::vector<ComparisonRequest> requests, size_t first, bool olderOnLeft,
                     int& filesWidth);

#endif
