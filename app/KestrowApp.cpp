// The application object's own state: its handlers, the messages' file,
// and what happens when the program ends.

#include "KestrowApp.h"

#include "TemporaryFiles.h"

#include <wx/filename.h>
#include <wx/fs_arc.h>
#include <wx/image.h>

KestrowApp* theApp = nullptr;

KestrowApp::~KestrowApp()
{
    RemoveTemporaryDirectory();
}

void KestrowApp::RegisterHandlers()
{
    wxFileSystem::AddHandler(new wxArchiveFSHandler);
    wxImage::AddHandler(new wxBMPHandler);
    wxImage::AddHandler(new wxPNGHandler);
    wxImage::AddHandler(new wxJPEGHandler);
    wxImage::AddHandler(new wxXPMHandler);
}

wxString KestrowApp::MessagesPath() const
{
    return wxPathOnly(m_config->FileName()) + "/Messages";
}
