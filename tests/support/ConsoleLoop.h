// A console event loop driven by a test, for the modules without a display.

#ifndef KESTROW_TESTS_CONSOLELOOP_H
#define KESTROW_TESTS_CONSOLELOOP_H

#include <wx/app.h>
#include <wx/evtloop.h>
#include <wx/time.h>

#include <functional>

// Lets the loop deliver what is pending (timers, notifications, calls
// after) until done says so or deadline milliseconds pass; eachTurn is
// told of every turn. Returns whether done came.
inline bool RunLoopUntil(wxConsoleEventLoop& loop, const std::function<bool()>& done, long deadline,
                         const std::function<void()>& eachTurn = {})
{
    const wxLongLong start = wxGetLocalTimeMillis();
    while (!done()) {
        if (wxGetLocalTimeMillis() - start > deadline)
            return false;
        loop.DispatchTimeout(5);
        wxAppConsole::GetInstance()->ProcessPendingEvents();
        if (eachTurn)
            eachTurn();
    }
    return true;
}

#endif
