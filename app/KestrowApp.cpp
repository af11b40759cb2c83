#include "KestrowApp.h"

#include "KestrowFrame.h"
#include "rcsfuncs.h"

#include <wx/filename.h>
#include <wx/fs_arc.h>
#include <wx/image.h>
#include <wx/log.h>
#include <wx/stdpaths.h>

KestrowApp* theApp = nullptr;

KestrowApp::~KestrowApp()
{
    RemoveTemporaryDirectory();
}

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

    RegisterHandlers();

    KestrowFrame* frame = new KestrowFrame(nullptr, position, size);
    frame->Show();
    return true;
}

void KestrowApp::RegisterHandlers()
{
    wxFileSystem::AddHandler(new wxArchiveFSHandler);
    wxImage::AddHandler(new wxBMPHandler);
    wxImage::AddHandler(new wxPNGHandler);
    wxImage::AddHandler(new wxJPEGHandler);
    wxImage::AddHandler(new wxXPMHandler);
}

void KestrowApp::RemoveTemporaryFiles()
{
    for (const wxString& path : m_tempFiles) {
        if (!wxFileName::Exists(path, wxFILE_EXISTS_ANY))
            continue;
        if (!wxIsWritable(path))
            wxFileName(path).SetPermissions(0222);
        wxRemoveFile(path);
    }
    m_tempFiles.clear();
}
