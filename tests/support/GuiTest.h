// The window tests' fixture and toolkit helpers.

#ifndef KESTROW_TESTS_GUITEST_H
#define KESTROW_TESTS_GUITEST_H

#include "FileWork.h"
#include "KestrowApp.h"
#include "TestEnvironment.h"

#include <wx/app.h>
#include <wx/button.h>
#include <wx/toplevel.h>

#include <functional>
#include <memory>

// A window test: the fresh environment of TempDirTest plus the process's
// application object reset to the defaults of a first start, with the test's
// directory as the program's own directory.
class GuiTest : public TempDirTest
{
protected:
    void SetUp() override;
    void TearDown() override;

    // Lets the toolkit handle what is pending: events, idle processing and
    // windows waiting to be destroyed.
    static void Flush();

    KestrowApp& App() { return *theApp; }
    // What the application hands its windows: the tools as the settings
    // say, and the kept check-in messages.
    ToolSettings Tools() { return App().m_settings.Tools(); }
    // The commands carried out here, with those tools.
    std::shared_ptr<FileWork> Work() { return std::make_shared<LocalWork>(Tools()); }
    // What makes the commands carried out here.
    static WorkMaker LocalWorkMaker()
    {
        return [](const ToolSettings& tools) { return std::make_shared<LocalWork>(tools); };
    }
    MessageHistory Messages() { return MessageHistory(App().MessagesPath()); }

    // Queues an action on the dialog of type Dialog that is about to be
    // shown modally: the dialog's own event loop runs it, after the dialog's
    // real initialisation. The action must end the dialog.
    template <typename Dialog> static void WhenShown(std::function<void(Dialog&)> action)
    {
        WhenAnyShown([action] {
            // A dialog that waits for its place's work as it opens is not
            // in its own loop yet.
            if (WaitRuns())
                return false;
            for (wxWindow* window : wxTopLevelWindows) {
                Dialog* dialog = dynamic_cast<Dialog*>(window);
                if (dialog && dialog->IsModal()) {
                    action(*dialog);
                    return true;
                }
            }
            return false;
        });
    }

    // Whether a window waits for a place's work (KestrowWaiting).
    static bool WaitRuns();

    // Runs `tryAction` once the pending events are handled. A dialog opened
    // by a simulated key only comes once the key is back from the X server,
    // so while `tryAction` finds nothing to act on it is tried again every
    // 10 ms, for five seconds, between the toolkit's own events.
    static void WhenAnyShown(std::function<bool()> tryAction);

    // Runs the command and presses Return on the message box it shows, as
    // a user would who trusts its default button; gives the box's text. A
    // command that asks nothing, a box that Return does not close within
    // five seconds, or a second box after it, fails the test (and such a
    // box is answered No, so that the test goes on).
    static wxString ReturnOnQuestionOf(const std::function<void()>& command);

    // Sends the event a click on the button sends.
    static void Press(wxButton* button);

    // Lets the toolkit run until done says so, for at most the deadline in
    // milliseconds; returns whether it did.
    static bool Eventually(const std::function<bool()>& done, long deadline = 5000);
};

// Destroys every top-level window still open, so that no test sees the
// windows of another.
void DestroyTopLevelWindows();

#endif
