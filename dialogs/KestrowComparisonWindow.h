// Kestrow's own comparison window.

#ifndef KESTROW_DIALOGS_KESTROWCOMPARISONWINDOW_H
#define KESTROW_DIALOGS_KESTROWCOMPARISONWINDOW_H

#include "ComparisonWindow.h"
#include "TextComparison.h"

struct Comparison;
struct FileTarget;

// One side of a comparison: what it is called ("1.3", "working file"), its
// text, and its header in a patch (PatchHeader).
struct ComparedSide
{
    wxString label;
    std::string bytes;
    std::string patchHeader;
};

// Kestrow's own comparison of two versions of a file, for when no
// comparison program is set. The window holds both texts, so the files may
// go once it is open. The older text goes on the left when the Diff-order
// setting asks for it first, as the comparison program would get it;
// either way, lines only in the older text are tinted as removed and lines
// only in the newer one as added. Several may be open at once, beside the
// program's dialogs.
class KestrowComparisonWindow : public ComparisonWindow
{
public:
    // The patch is offered to be saved in directory.
    KestrowComparisonWindow(wxWindow* parent, const wxString& directory, const wxString& fileName,
                            ComparedSide older, ComparedSide newer, bool binaryArchive,
                            bool olderOnLeft);

protected:
    void OnPrevious(wxCommandEvent& event) override;
    void OnNext(wxCommandEvent& event) override;
    void OnOptions(wxCommandEvent& event) override;
    void OnSavePatch(wxCommandEvent& event) override;
    void OnClose(wxCommandEvent& event) override;

private:
    void ShowBinaryVerdict();
    void ShowDifferences();
    void GoToChange(size_t change);
    void EnableNavigation();
    const ComparedText& Left() const { return m_olderOnLeft ? m_olderText : m_newerText; }
    const ComparedText& Right() const { return m_olderOnLeft ? m_newerText : m_olderText; }

    wxString m_directory;
    wxString m_fileName;
    ComparedSide m_older;
    ComparedSide m_newer;
    ComparedText m_olderText;
    ComparedText m_newerText;
    bool m_olderOnLeft;
    Alignment m_alignment;
    long m_current = -1; // the change gone to last
};

// Shows what a comparison did: opens the built-in window on its two files
// (named by the two labels, the older on the left when olderOnLeft), or
// tells that the comparison program could not be started. What the RCS
// tools refused is for the caller to tell.
void OpenComparison(wxWindow* parent, const FileTarget& file, const Comparison& comparison,
                    const wxString& olderLabel, const wxString& newerLabel, bool olderOnLeft);

#endif
