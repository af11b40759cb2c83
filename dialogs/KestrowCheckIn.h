#ifndef KESTROW_DIALOGS_KESTROWCHECKIN_H
#define KESTROW_DIALOGS_KESTROWCHECKIN_H

#include "CheckIn.h"
#include "WorkingDirectory.h"

#include <cstdint>
#include <vector>

// Checks working files in: creates the archive of a new file (with its
// description and, when chosen, the binary mode) and deposits each file as
// its new head revision, keeping the lock or leaving a read-only copy.
// Several files get one message, and the new ones among them one
// description; the message is kept among the last ones offered next time.
class KestrowCheckIn : public CheckIn
{
public:
    explicit KestrowCheckIn(wxWindow* parent);

    wxString Directory; // the working directory, without a trailing slash
    wxString FileName;  // the file's name in Directory
    uint32_t Flags = 0; // the file's status flags
    // Every file to check in, when more than the one above.
    std::vector<FileTarget> Files;

protected:
    void OnInitDialog(wxInitDialogEvent& event) override;
    void OnEarlierMessage(wxCommandEvent& event) override;
    void OnCancel(wxCommandEvent& event) override;
    void OnOK(wxCommandEvent& event) override;

private:
    std::vector<FileTarget> Targets() const;
    void ShowFiles(const std::vector<FileTarget>& files);
    void ShowEarlierMessages();

    wxArrayString m_earlierMessages;
};

#endif
