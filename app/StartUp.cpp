// Start-up and shutdown: the part of the application object that opens
// the main window with the settings and stores them when it closes.

#include "KestrowApp.h"
#include "KestrowFrame.h"
#include "TemporaryFiles.h"
#include "Translations.h"

#include <wx/filefn.h>
#include <wx/log.h>
#include <wx/stdpaths.h>
#include <wx/uilocale.h>

#include <csignal>
#include <cstdlib>
#include <unistd.h>

namespace {

// The end of a session (a logout, a shutdown, systemd or kill) closes the
// window as the user's close does, once the loop is back from any dialog.
void CloseOnSignal(int)
{
    theApp->CloseForEndOfSession();
}

} // namespace

bool KestrowApp::OnInit()
{
    theApp = this;

    // GTK draws its own texts (buttons, file choosers) in the C library's
    // locale; what Kestrow reads and writes for files never depends on it.
    wxUILocale::UseDefault();
    const wxStandardPaths& paths = wxStandardPaths::Get();
    m_settings.programDir = wxPathOnly(paths.GetExecutablePath());
    UseUsersLanguage(m_settings.programDir);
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
        wxArrayString& recent = m_settings.recentDirs;
        const int known = recent.Index(m_startDirectory);
        if (known != wxNOT_FOUND)
            recent.RemoveAt(static_cast<size_t>(known));
        recent.Insert(m_startDirectory, 0);
    }

    if (m_startRecursive)
        m_settings.subfolders = true;
    const char* ssh = std::getenv("KESTROW_SSH");
    m_settings.sshCommand = wxString::FromUTF8(ssh ? ssh : "");
    const char* within = std::getenv("KESTROW_SUDO_WITHIN");
    m_settings.sudoWithinFromEnvironment = within ? wxString(within, wxConvFile) : wxString();
    m_settings.runningAsRoot = geteuid() == 0;

    RegisterHandlers();
    for (int signal : {SIGTERM, SIGHUP, SIGINT})
        SetSignalHandler(signal, CloseOnSignal);
    Bind(wxEVT_END_SESSION, [this](wxCloseEvent&) { CloseForEndOfSession(); });
    m_mainWindow = CreateMainWindow(position, size);
    m_mainWindow->Show();
    return true;
}

// Open dialogs are cancelled first, the innermost first: the main window
// closes once their loops have ended and what asked has gone on as after a
// Cancel.
void KestrowApp::CloseForEndOfSession()
{
    m_openDialogs.CancelAll([this] {
        if (m_mainWindow)
            m_mainWindow->Close(true);
    });
}

KestrowFrame* KestrowApp::CreateMainWindow(const wxPoint& position, const wxSize& size)
{
    auto* frame =
        new KestrowFrame(nullptr, m_settings, MessageHistory(MessagesPath()), position, size);
    StoreSettingsOnClose(frame);
    return frame;
}

void KestrowApp::StoreSettingsOnClose(KestrowFrame* frame)
{
    frame->Bind(wxEVT_CLOSE_WINDOW, &KestrowApp::OnMainWindowClosing, this);
}

// The window's position and size are stored as they are, maximised or not;
// the program ends with the window, and so do the copies that comparison
// programs still show.
void KestrowApp::OnMainWindowClosing(wxCloseEvent& event)
{
    const auto* frame = static_cast<const KestrowFrame*>(event.GetEventObject());
    m_settings.recentDirs = frame->RecentDirectories();
    const wxPoint position = frame->GetPosition();
    const wxSize size = frame->GetSize();
    SaveSettings(&position, &size);
    RemoveTemporaryDirectory();
    if (frame == m_mainWindow)
        m_mainWindow = nullptr;
    event.Skip();
}
