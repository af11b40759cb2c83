// The window tests' toolkit helpers.

#include "GuiTest.h"

#include "KestrowWaiting.h"

#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/time.h>
#include <wx/timer.h>
#include <wx/utils.h>
#include <wx/window.h>

#include <wx/uiaction.h>

#include <gtk/gtk.h>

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
    int m_attemptsLeft = 500;
};

} // namespace

bool GuiTest::WaitRuns()
{
    for (wxWindow* window : wxTopLevelWindows)
        if (auto* waiting = dynamic_cast<KestrowWaiting*>(window); waiting && waiting->IsModal())
            return true;
    return false;
}

void GuiTest::WhenAnyShown(std::function<bool()> tryAction)
{
    wxTheApp->CallAfter([tryAction] {
        if (!tryAction())
            (new RetriedAction(tryAction))->Start(10);
    });
}

namespace {

// The message box the program shows, once it is on the screen.
GtkMessageDialog* ShownMessageBox()
{
    GtkMessageDialog* found = nullptr;
    GList* windows = gtk_window_list_toplevels();
    for (GList* window = windows; window && !found; window = window->next)
        if (GTK_IS_MESSAGE_DIALOG(window->data) && gtk_widget_get_mapped(GTK_WIDGET(window->data)))
            found = GTK_MESSAGE_DIALOG(window->data);
    g_list_free(windows);
    return found;
}

wxString MessageBoxText(GtkMessageDialog* box)
{
    gchar* text = nullptr;
    gchar* secondary = nullptr;
    g_object_get(box, "text", &text, "secondary-text", &secondary, nullptr);
    wxString all = wxString::FromUTF8(text ? text : "");
    if (secondary && *secondary)
        all += "\n\n" + wxString::FromUTF8(secondary);
    g_free(text);
    g_free(secondary);
    return all;
}

// Answers the first message box it sees with Return, then watches until no
// message box is open. The box still open after five seconds, or another
// one shown after it (the question that Yes would lead to), fails the test
// and is answered No, so that the test ends.
class ReturnOnQuestion : public wxTimer
{
public:
    void Notify() override
    {
        GtkMessageDialog* open = ShownMessageBox();
        if (!open)
            return;
        if (!m_answered)
            return PressReturn(open);
        if (open == m_answered && --m_checksLeft > 0)
            return;
        ADD_FAILURE() << (open == m_answered ? "Return did not answer \"" : "then came \"")
                      << MessageBoxText(open).utf8_string() << "\"";
        gtk_dialog_response(GTK_DIALOG(open), GTK_RESPONSE_NO);
        m_answered = open;
    }

    wxString question;

private:
    // The key goes where the keyboard's focus is, which the box takes only
    // once the X server has said so.
    void PressReturn(GtkMessageDialog* box)
    {
        if (!gtk_window_is_active(GTK_WINDOW(box))) {
            gtk_window_present(GTK_WINDOW(box));
            return;
        }
        question = MessageBoxText(box);
        wxUIActionSimulator().Char(WXK_RETURN);
        m_answered = box;
    }

    GtkMessageDialog* m_answered = nullptr; // compared, never used: it may be gone
    int m_checksLeft = 500;
};

} // namespace

wxString GuiTest::ReturnOnQuestionOf(const std::function<void()>& command)
{
    ReturnOnQuestion answer;
    answer.Start(10);
    command();
    answer.Stop();
    if (answer.question.empty())
        ADD_FAILURE() << "no question was asked";
    return answer.question;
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
