// Start-up: the part of the application object that opens the main window.
// It is built into the program itself (and into whatever else runs a whole
// application, such as the window tests), so that the application state
// below it never depends on a window.

#include "KestrowApp.h"
#include "KestrowFrame.h"

#include <wx/filefn.h>
#include <wx/log.h>
#include <wx/stdpaths.h>

bool KestrowApp::OnInit()
{
    theApp = this;

    const wxStandardPaths& paths = wxStandardPaths::Get();
    m_programDir = wxPathOnly(paths.GetExecutablePath());
    m_userDataDir = paths.GetUserDataDir();
    if (!wxDirExists(m_userDataDir)) {
        // Without the directory the settings are simply not saved later;
        // start-up goes on silently.
        wxLogNull quiet;
        wxMkdir(m_userDataDir, 0777);
    }

    m_config = std::make_unique<IniFile>(m_userDataDir + "/" + "Kestrow.ini");
    wxPoint position(-1, -1);
    wxSize size(-1, -1);
    LoadSettings(&position, &size);
    if (!m_startDirectory.empty()) {
        const int known = m_recentDirs.Index(m_startDirectory);
        if (known != wxNOT_FOUND)
            m_recentDirs.RemoveAt(static_cast<size_t>(known));
        m_recentDirs.Insert(m_startDirectory, 0);
    }

    RegisterHandlers();

    KestrowFrame* frame = new KestrowFrame(nullptr, position, size);
    frame->Show();
    return true;
}
