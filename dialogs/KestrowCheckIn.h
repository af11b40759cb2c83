// The check-in dialog's behaviour.

#ifndef KESTROW_DIALOGS_KESTROWCHECKIN_H
#define KESTROW_DIALOGS_KESTROWCHECKIN_H

#include "CheckIn.h"
#include "FileWork.h"
#include "MessageHistory.h"
#include "RevisionWork.h"
#include "WorkingDirectory.h"

#include <cstdint>
#include <memory>
#include <vector>

// Checks working files in: creates the archive of a new file (with its
// description and, when chosen, the binary mode) and deposits each file as
// its new head revision, keeping the lock or leaving a read-only copy.
// Several files get one message, and the new ones among them one
// description; the message is kept among the last ones offered next time.
class KestrowCheckIn : public CheckIn
{
public:
    // Checks files in (at least one) where work carries commands out,
    // offering the messages kept in messages.
    KestrowCheckIn(wxWindow* parent, std::vector<FileTarget> files, std::shared_ptr<FileWork> work,
                   const MessageHistory& messages);

    const std::vector<FileTarget>& Files() const { return m_files; }

protected:
    void OnInitDialog(wxInitDialogEvent& event) override;
    void OnEarlierMessage(wxCommandEvent& event) override;
    void OnRevisionText(wxCommandEvent& event) override;
    void OnCancel(wxCommandEvent& event) override;
    void OnOK(wxCommandEvent& event) override;

private:
    void ShowFiles();
    void ReadRevisionsCreated();
    bool LockedFirst(size_t file) const;
    void ShowLockFirst();
    void ShowNewRevisions();
    wxString AskedRevision() const;
    const RevisionLog& LogOf(size_t file);
    void ShowEarlierMessages();

    const std::vector<FileTarget> m_files;
    std::vector<NewRevision> m_created; // per file; empty for a check-in onto the head
    std::vector<RevisionLog> m_logs;    // per file, read once a revision number is asked
    const std::shared_ptr<FileWork> m_work;
    const MessageHistory m_messages;
    wxArrayString m_earlierMessages;
};

#endif
