#include "KestrowApp.h"

#include "rcsfuncs.h"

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
