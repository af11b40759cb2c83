// The keyword mode dialog's behaviour.

#ifndef KESTROW_DIALOGS_KESTROWKEYWORDMODE_H
#define KESTROW_DIALOGS_KESTROWKEYWORDMODE_H

#include "FileWork.h"
#include "KeywordMode.h"
#include "WorkingDirectory.h"

#include <memory>
#include <vector>

// Sets how the archives of versioned files expand the RCS keywords
// (rcs -k): the dialog opens on the mode the files have, and OK gives
// every file the mode chosen. The working files stay as they are.
class KestrowKeywordMode : public KeywordMode
{
public:
    // Sets the mode of files (at least one) where work carries commands out.
    KestrowKeywordMode(wxWindow* parent, std::vector<FileTarget> files,
                       std::shared_ptr<FileWork> work);

protected:
    void OnInitDialog(wxInitDialogEvent& event) override;
    void OnCancel(wxCommandEvent& event) override;
    void OnOK(wxCommandEvent& event) override;

private:
    void ChooseMode(const wxString& mode);
    wxString ChosenMode() const;

    const std::vector<FileTarget> m_files;
    const std::shared_ptr<FileWork> m_work;
};

#endif
