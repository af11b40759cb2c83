#ifndef KESTROW_APP_KESTROWAPP_H
#define KESTROW_APP_KESTROWAPP_H

#include "IniFile.h"
#include "RcsTools.h"

#include <wx/app.h>
#include <wx/arrstr.h>
#include <wx/gdicmn.h>
#include <wx/string.h>

#include <memory>

// The application object: finds where the program and its configuration
// live, opens the main window, and owns for the whole run the settings, the
// recent directories for the whole run.
class KestrowApp : public wxApp
{
public:
    ~KestrowApp() override;

    bool OnInit() override;

    // Reads the settings, the recent directories and, into the non-null
    // arguments, the stored window geometry (-1 where none is stored).
    void LoadSettings(wxPoint* position, wxSize* size);

    // Writes every setting and the recent directories; the geometry only when
    // both arguments are given.
    void SaveSettings(const wxPoint* position, const wxSize* size);

    // Puts the settings back to the values of a start without a settings
    // file, before the tools are looked for (no tool directory, no
    // comparison program), and empties the recent directories.
    void ResetSettings();

    // The settings that say how the tools are run; the RCS tools are taken
    // from the program's own directory when the RCS setting is empty.
    ToolSettings Tools() const;

    // The file of the last check-in messages, beside the settings.
    wxString MessagesPath() const;

    std::unique_ptr<IniFile> m_config;
    wxString m_programDir;
    wxString m_userDataDir;
    wxString m_rcsDir;
    wxString m_diffTool;
    bool m_diffOrder = false;
    wxString m_binaryExtensions;
    bool m_useRcsSubdir = true;
    wxArrayString m_recentDirs;
    // Which files the main window's list shows: 0 all, 1 the changed ones,
    // 2 the locked ones, 3 those not under revision control.
    int m_fileFilter = 0;
    // The directory named on the command line, listed first; empty for none.
    wxString m_startDirectory;

private:
    void RegisterHandlers();
    void WriteSettings(IniChanges& config, const wxPoint* position, const wxSize* size) const;
};

// The one application object; set first thing in OnInit and never cleared.
extern KestrowApp* theApp;

#endif
