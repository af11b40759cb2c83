#ifndef KESTROW_FRAME_KESTROWFRAME_H
#define KESTROW_FRAME_KESTROWFRAME_H

#include "Kestrow.h"
#include "archive_header.h"

#include <wx/arrstr.h>

#include <cstdint>
#include <unordered_set>
#include <vector>

struct FileFacts;
struct RevisionFile;

// The main window's behaviour: lists the current directory with the
// revision-control state of every file and runs the commands on them.
class KestrowFrame : public Kestrow
{
public:
    KestrowFrame(wxWindow* parent, const wxPoint& position, const wxSize& size);

    // Rebuilds the file list for m_currentDir.
    void ScanDirectory();

    // Brings one row's revision, status, lock, colour and flags up to date
    // and collects its archive's tag names; returns the row's status flags.
    uint32_t FileUpdateStatus(long row);

    // Enables the command buttons that fit the selected file.
    void UpdateButtons();

protected:
    wxString m_currentDir;
    wxArrayString m_tagNames;
    bool m_wasActive = true;

    void OnCloseWindow(wxCloseEvent& event) override;
    void OnRecentPath(wxCommandEvent& event) override;
    void OnPathEntered(wxCommandEvent& event) override;
    void OnBrowse(wxCommandEvent& event) override;
    void OnSettings(wxCommandEvent& event) override;
    void OnFileSelected(wxListEvent& event) override;
    void OnCheckIn(wxCommandEvent& event) override;
    void OnCheckOut(wxCommandEvent& event) override;
    void OnCompare(wxCommandEvent& event) override;
    void OnHistory(wxCommandEvent& event) override;
    void OnTags(wxCommandEvent& event) override;
    void OnTimer(wxTimerEvent& event) override;

    // Whether the user is working in this application; the timer refreshes
    // the list when this turns true.
    virtual bool IsApplicationActive() const;

    // Puts m_currentDir at the top of the path box's list, once.
    void AddRecentPath();

private:
    void ApplyStoredGeometry(const wxPoint& position, const wxSize& size);
    void ShowStartDirectory();
    void AddListColumns();
    void SizeColumns();
    void AddTagNames(const ArchiveHeader& header);
    void AddTagName(const wxString& name);
    void AddTag(const wxString& tag);
    void ExportTag(const wxString& tag, const wxString& dir);
    wxString TaggedRevision(const wxString& path, const wxString& tag);
    bool AnyArchiveBinds(const std::vector<RevisionFile>& files, const wxString& tag);
    void RefreshChangedRows();
    void UpdateRow(long row, const FileFacts& facts);
    long SelectedRow() const;
    void AfterFileChanged(long row);
    template <typename FileDialog> void RunFileDialog();
    void ChangeDirectoryTo(const wxString& dir);
    wxString RowPath(long row) const;

    // Lower-case forms of m_tagNames, for finding a name in any letter case.
    std::unordered_set<std::wstring> m_tagNameKeys;
    // Room for the symbolic names of one archive, kept between reads.
    std::vector<SymbolEntry> m_symbols;

    friend struct KestrowFrameAccess;
};

#endif
