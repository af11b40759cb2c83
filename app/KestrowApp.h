// The application object: the settings it loads, hands down and stores.

#ifndef KESTROW_APP_KESTROWAPP_H
#define KESTROW_APP_KESTROWAPP_H

#include "IniFile.h"
#include "MessageHistory.h"
#include "OpenDialogs.h"
#include "UserSettings.h"

#include <wx/app.h>
#include <wx/gdicmn.h>
#include <wx/string.h>

#include <memory>

class KestrowFrame;
class wxCloseEvent;

// The application object: finds where the program and its configuration
// live, loads the settings, opens the main window with them, and stores
// what the user changed when the main window closes. It owns the settings
// and the recent directories for the whole run.
class KestrowApp : public wxApp
{
public:
    ~KestrowApp() override;

    bool OnInit() override;

    // Reads the settings, the recent directories and, into the non-null
    // arguments, the stored window geometry (-1 where none is stored).
    void LoadSettings(wxPoint* position, wxSize* size);

    // Writes every setting and the recent directories, in one write of the
    // file; the geometry only when both arguments are given.
    void SaveSettings(const wxPoint* position, const wxSize* size);

    // Puts the settings back to the values of a start without a settings
    // file, before the tools are looked for (no tool directory, no
    // comparison program), and empties the recent directories.
    void ResetSettings();

    // The file of the last check-in messages, beside the settings.
    wxString MessagesPath() const;

    // Opens a main window at the stored geometry (-1: the window's own)
    // on the settings, stored when it closes (StoreSettingsOnClose).
    KestrowFrame* CreateMainWindow(const wxPoint& position, const wxSize& size);

    // Closing frame stores the settings with its geometry and recent
    // directories, and ends the run's temporary copies.
    void StoreSettingsOnClose(KestrowFrame* frame);

    // Ends the run as the user's close of the main window does, for a
    // signal that ends a session (SIGTERM, SIGHUP, SIGINT) or the session
    // manager's end of the session.
    void CloseForEndOfSession();

    std::unique_ptr<IniFile> m_config;
    wxString m_userDataDir;
    UserSettings m_settings;
    // The directory named on the command line, listed first; empty for none.
    wxString m_startDirectory;
    // The command line asked for the subfolders' files too.
    bool m_startRecursive = false;
    // The comparison program taken while the user has set none, when it is
    // installed.
    wxString m_defaultComparer = "/usr/bin/meld";

private:
    void RegisterHandlers();
    void WriteSettings(IniChanges& config, const wxPoint* position, const wxSize* size) const;
    void OnMainWindowClosing(wxCloseEvent& event);

    KestrowFrame* m_mainWindow = nullptr; // the window opened at start, while open
    OpenDialogs m_openDialogs;
};

// The one application object; set first thing in OnInit and never cleared.
// Only the program's entry, the tests and the benchmarks reach it: the
// windows are handed what they need.
extern KestrowApp* theApp;

#endif
