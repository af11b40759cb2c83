// The window that waits for a place's work, showing only when it lasts.

#include "KestrowWaiting.h"

#include <wx/modalhook.h>
#include <wx/utils.h>

namespace {

// How often the wait looks whether the work is done.
const int TickMilliseconds = 10;

} // namespace

KestrowWaiting::KestrowWaiting(wxWindow* parent, const wxString& what, std::function<bool()> done,
                               std::atomic<bool>& givenUp)
    : Waiting(parent), m_done(std::move(done)), m_givenUp(givenUp), m_ticks(this)
{
    m_staticWaiting->SetLabel(what);
    Fit();
    Bind(wxEVT_TIMER, &KestrowWaiting::OnTick, this);
    m_buttonCancel->Bind(wxEVT_BUTTON, &KestrowWaiting::OnCancel, this);
}

int KestrowWaiting::ShowModal()
{
    if (m_done())
        return wxID_OK;
    const int hooked = wxModalDialogHook::CallEnter(this);
    if (hooked != wxID_NONE) {
        wxModalDialogHook::CallExit(this);
        return hooked;
    }
    SetReturnCode(wxID_CANCEL);
    wxGUIEventLoop loop;
    {
        // No other window takes input while the work it asked for runs.
        wxWindowDisabler others(this);
        m_since = std::chrono::steady_clock::now();
        m_loop = &loop;
        m_ticks.Start(TickMilliseconds);
        loop.Run();
        m_ticks.Stop();
        m_loop = nullptr;
    }
    Hide();
    wxModalDialogHook::CallExit(this);
    return GetReturnCode();
}

void KestrowWaiting::EndModal(int code)
{
    SetReturnCode(code);
    if (m_loop)
        m_loop->Exit(code);
}

void KestrowWaiting::OnTick(wxTimerEvent&)
{
    if (m_done())
        return EndModal(wxID_OK);
    if (!IsShown() && std::chrono::steady_clock::now() - m_since >= ShowAfter) {
        Centre();
        Show();
        Raise();
        m_buttonCancel->SetFocus();
    }
}

// The work is told; the window waits on until it has stopped.
void KestrowWaiting::OnCancel(wxCommandEvent&)
{
    m_givenUp = true;
    m_buttonCancel->Disable();
    m_staticWaiting->SetLabel(_("Stopping..."));
    Layout();
}
