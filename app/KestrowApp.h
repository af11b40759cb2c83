#ifndef KESTROW_APP_KESTROWAPP_H
#define KESTROW_APP_KESTROWAPP_H

#include <wx/app.h>
#include <wx/arrstr.h>
#include <wx/string.h>

// The application object: finds where the program and its configuration
// live, opens the main window, and owns for the whole run the settings, the
// recent directories and the registry of temporary files.
class KestrowApp : public wxApp
{
public:
    ~KestrowApp() override;

    bool OnInit() override;

    // Deletes every registered temporary file that still exists, read-only
    // ones included, and empties the registry whatever happened to each file.
    void RemoveTemporaryFiles();

    wxString m_programDir;
    wxString m_userDataDir;
    wxString m_rcsDir;
    wxString m_diffTool;
    bool m_diffOrder = false;
    wxString m_binaryExtensions;
    bool m_useRcsSubdir = true;
    wxArrayString m_recentDirs;
    wxArrayString m_tempFiles;

private:
    void RegisterHandlers();
};

// The one application object; set first thing in OnInit and never cleared.
extern KestrowApp* theApp;

#endif
