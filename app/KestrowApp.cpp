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

ToolSettings KestrowApp::Tools() const
{
    ToolSettings tools;
    tools.rcsDir = m_rcsDir.empty() ? m_programDir : m_rcsDir;
    tools.diffCommand = m_diffTool;
    tools.diffOrder = m_diffOrder;
    tools.binaryExtensions = m_binaryExtensions;
    tools.useRcsSubdir = m_useRcsSubdir;
    return tools;
}

wxString KestrowApp::MessagesPath() const
{
    return wxPathOnly(m_config->FileName()) + "/Messages";
}
