#include "KestrowFrame.h"

#include "KestrowApp.h"

#include <wx/filefn.h>
#include <wx/icon.h>

#include "kestrow_icon.xpm"

KestrowFrame::KestrowFrame(wxWindow* parent, const wxPoint& position, const wxSize& size)
    : Kestrow(parent, wxID_ANY, "Kestrow", wxDefaultPosition, wxDefaultSize,
              wxDEFAULT_FRAME_STYLE | wxTAB_TRAVERSAL)
{
    SetIcon(wxIcon(kestrow_icon_xpm));
    ApplyStoredGeometry(position, size);
    ShowStartDirectory();
    AddListColumns();
}

// A field of -1 means that nothing was stored for it: the window keeps the
// value its sizers and centring gave it.
void KestrowFrame::ApplyStoredGeometry(const wxPoint& position, const wxSize& size)
{
    SetSize(wxDefaultCoord, wxDefaultCoord, size.x, size.y, wxSIZE_USE_EXISTING);
    Move(position.x, position.y, wxSIZE_USE_EXISTING);
}

void KestrowFrame::ShowStartDirectory()
{
    const wxArrayString& recent = theApp->m_recentDirs;
    m_currentDir = recent.empty() ? wxString() : recent[0];
    if (m_currentDir.empty())
        m_currentDir = wxGetCwd();

    m_comboPath->SetValue(m_currentDir);
    for (const wxString& dir : recent) {
        if (dir.empty())
            break;
        m_comboPath->Append(dir);
    }
}

void KestrowFrame::AddListColumns()
{
    const char* const headings[] = {"Name", "Date", "Size", "Version", "Status", "Lock"};
    for (const char* heading : headings)
        m_listFiles->AppendColumn(heading, wxLIST_FORMAT_LEFT, wxLIST_AUTOSIZE);
}

void KestrowFrame::OnCloseWindow(wxCloseEvent& event)
{
    theApp->m_recentDirs = m_comboPath->GetStrings();
    const wxPoint position = GetPosition();
    const wxSize size = GetSize();
    theApp->SaveSettings(&position, &size);
    theApp->RemoveTemporaryFiles();
    event.Skip();
}

void KestrowFrame::OnRecentPath(wxCommandEvent&)
{}

void KestrowFrame::OnPathEntered(wxCommandEvent&)
{}

void KestrowFrame::OnBrowse(wxCommandEvent&)
{}

void KestrowFrame::OnSettings(wxCommandEvent&)
{}

void KestrowFrame::OnFileSelected(wxListEvent&)
{}

void KestrowFrame::OnCheckIn(wxCommandEvent&)
{}

void KestrowFrame::OnCheckOut(wxCommandEvent&)
{}

void KestrowFrame::OnCompare(wxCommandEvent&)
{}

void KestrowFrame::OnHistory(wxCommandEvent&)
{}

void KestrowFrame::OnTags(wxCommandEvent&)
{}

void KestrowFrame::OnTimer(wxTimerEvent&)
{}
