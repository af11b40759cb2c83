// The window that waits for a place's work: the program's loop runs on, the
// other windows take no input meanwhile, and Cancel gives up waiting.

#ifndef KESTROW_DIALOGS_KESTROWWAITING_H
#define KESTROW_DIALOGS_KESTROWWAITING_H

#include "Waiting.h"

#include <wx/evtloop.h>
#include <wx/timer.h>

#include <atomic>
#include <chrono>
#include <functional>

// Waits until done says so, running the program's own loop meanwhile: the
// window shows only once the wait has lasted ShowAfter, naming what it
// waits for; until then nothing shows, and the other windows take no input
// either way. Cancel sets givenUp, which the work looks at (it may still
// take a moment to stop). The wait counts as a modal dialog, so that an
// ending session answers it in turn (as Cancel).
class KestrowWaiting : public Waiting
{
public:
    static constexpr std::chrono::milliseconds ShowAfter{300};

    KestrowWaiting(wxWindow* parent, const wxString& what, std::function<bool()> done,
                   std::atomic<bool>& givenUp);

    // wxID_OK once done, wxID_CANCEL when the wait was ended from outside
    // (the session ending) before.
    int ShowModal() override;
    void EndModal(int code) override;
    bool IsModal() const override { return m_loop != nullptr; }

private:
    void OnTick(wxTimerEvent& event);
    void OnCancel(wxCommandEvent& event);

    std::function<bool()> m_done;
    std::atomic<bool>& m_givenUp;
    wxTimer m_ticks;
    std::chrono::steady_clock::time_point m_since;
    wxGUIEventLoop* m_loop = nullptr;
};

#endif
