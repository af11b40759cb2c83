// The window tests' toolkit helpers.

#include "GuiTest.h"

#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/time.h>
#include <wx/timer.h>
#include <wx/utils.h>
#include <wx/window.h>

#include <utility>

// Needs a test main that installed a KestrowApp, since the cast is not checked.
void GuiTest::SetUp()
{
    TempDirTest::SetUp();
    theApp = static_cast<KestrowApp*>(wxTheApp);
    App().m_config = std::make_unique<IniFile>(wxString::FromUTF8(m_home + "/Kestrow.ini"));
    App().m_settings.programDir = m_root;
    App().ResetSettings();
    App().m_startDirectory.clear();
    App().m_startRecursive = false;
}

// The windows go before the base fixture takes down the environment they were opened on.
void GuiTest::TearDown()
{
    Flush();
    DestroyTopLevelWindows();
    TempDirTest::TearDown();
}

// Handling one event may queue another, hence several rounds. It does not wait for work that takes
// time; use Eventually for that.
void GuiTest::Flush()
{
    for (int round = 0; round < 5; ++round) {
        wxTheApp->Yield(true);
        wxTheApp->ProcessPendingEvents();
        wxTheApp->ProcessIdle();
    }
}

namespace {

// Tries the action at each tick and deletes itself when finished, so it must be created with new.
class RetriedAction : public wxTimer
{
public:
    explicit RetriedAction(std::function<bool()> tryAction) : m_tryAction(std::move(tryAction)) {}

    void Notify() override
    {
        if (m_tryAction())
            return Finish();
        // At 10 ms a tick, 100 attempts make the one second; the hundredth miss reports the
        // failure.
        if (--m_attemptsLeft > 0)
            return;
        ADD_FAILURE() << "the expected dialog was not shown";
        Finish();
    }

private:
    void Finish()
    {
        Stop();
        // Deletion waits until Notify has returned, as the timer is still running its own code
        // here.
        wxTheApp->CallAfter([this] { delete this; });
    }

    std::function<bool()> m_tryAction;
    int m_attemptsLeft = 100;
};

} // namespace

void GuiTest::WhenAnyShown(std::function<bool()> tryAction)
{
    wxTheApp->CallAfter([tryAction] {
        if (!tryAction())
            (new RetriedAction(tryAction))->Start(10);
    });
}

// The handler runs before this returns, and whether the button is enabled is not looked at.
void GuiTest::Press(wxButton* button)
{
    wxCommandEvent click(wxEVT_BUTTON, button->GetId());
    click.SetEventObject(button);
    button->ProcessWindowEvent(click);
}

bool GuiTest::Eventually(const std::function<bool()>& done, long deadline)
{
    const wxLongLong start = wxGetLocalTimeMillis();
    while (!done()) {
        if (wxGetLocalTimeMillis() - start > deadline)
            return false;
        Flush();
        wxMilliSleep(10);
    }
    return true;
}

void DestroyTopLevelWindows()
{
    // Deleting takes a window off the list at once, which ends the loop; Destroy would leave it
    // there until idle time. The list is read afresh because one window may take others with it.
    while (!wxTopLevelWindows.empty()) {
        wxWindow* window = wxTopLevelWindows.GetFirst()->GetData();
        delete window;
    }
}
