// The rename dialog's behaviour.

#ifndef KESTROW_DIALOGS_KESTROWRENAME_H
#define KESTROW_DIALOGS_KESTROWRENAME_H

#include "FileWork.h"
#include "Rename.h"
#include "WorkingDirectory.h"

#include <memory>
#include <string>
#include <vector>

// Renames or moves files together with their archives, within the place:
// one file to the new name or path typed, several into the folder typed.
// A path that does not begin with '/' is read from the listed folder.
class KestrowRename : public Rename
{
public:
    // Moves files (at least one) of the place whose listed folder is
    // listed, where work carries commands out.
    KestrowRename(wxWindow* parent, std::vector<FileTarget> files, const wxString& listed,
                  std::shared_ptr<FileWork> work);

    // Where each file goes, as typed.
    std::vector<FileTarget> Destinations() const;

protected:
    void OnInitDialog(wxInitDialogEvent& event) override;
    void OnText(wxCommandEvent& event) override;
    void OnCancel(wxCommandEvent& event) override;
    void OnOK(wxCommandEvent& event) override;

private:
    bool Several() const { return m_files.size() > 1; }
    // The path (bytes) from the listed folder, when it is below it.
    std::string RelativeToListed(const std::string& path) const;

    const std::vector<FileTarget> m_files;
    const wxString m_listed;
    const std::shared_ptr<FileWork> m_work;
};

#endif
