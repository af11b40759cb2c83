// Tests that Escape closes every dialog as Cancel or Close would.

#include "KestrowAskPass.h"
#include "Modal.h"
#include "ToolsTest.h"
#include "WindowAccess.h"

#include <wx/timer.h>
#include <wx/uiaction.h>
#include <wx/weakref.h>

namespace {

// Escape, pressed as the user presses it, closes each dialog as its Cancel
// or Close button would: nothing is run and nothing is stored.
class EscapeTest : public ToolsTest
{
protected:
    // Shows the dialog modally, lets change work its controls, and presses
    // Escape in it; returns the modal result.
    template <typename Dialog>
    int ShowAndPressEscape(Dialog& dialog, std::function<void(Dialog&)> change = {})
    {
        GuiTest::WhenShown<Dialog>([this, change](Dialog& shown) {
            if (change)
                change(shown);
            shown.Raise();
            shown.SetFocus();
            Flush();
            wxUIActionSimulator().Char(WXK_ESCAPE);
            EndIfStillOpen(shown);
        });
        TestModalHook noMessages;
        const int result = dialog.ShowModal();
        m_guard.Stop();
        noMessages.CheckUnmetExpectations();
        return result;
    }

    // A dialog that Escape leaves open fails the test and is ended, rather
    // than waiting forever.
    void EndIfStillOpen(wxDialog& shown)
    {
        wxWeakRef<wxDialog> dialog(&shown);
        m_guard.Bind(wxEVT_TIMER, [dialog](wxTimerEvent&) {
            if (dialog && dialog->IsModal()) {
                ADD_FAILURE() << "Escape left the dialog open";
                dialog->EndModal(wxID_ABORT);
            }
        });
        m_guard.StartOnce(3000);
    }

    wxTimer m_guard;
};

} // namespace

TEST_F(EscapeTest, EveryDialogClosesAsCancelOrCloseWould)
{
    MakeRcsFiles(m_dir, {{"a.txt", FileState::LockedChanged}, {"b.txt", FileState::Unmodified}});
    const wxString names[] = {"REL_1"};
    const wxArrayString tags(1, names);
    App().m_settings.diffOrder = false;
    m_tools->Clear();

    {
        KestrowCheckIn dialog(
            nullptr, {{m_dir, "a.txt", STATUS_LOCALLY_CHANGED | STATUS_LOCKED_BY_CURRENT_USER}},
            Work(), Messages());
        EXPECT_EQ(ShowAndPressEscape(dialog), wxID_CANCEL) << "check-in";
    }
    {
        KestrowCheckOut dialog(nullptr, {{m_dir, "b.txt", STATUS_UNMODIFIED}}, Work());
        EXPECT_EQ(ShowAndPressEscape(dialog), wxID_CANCEL) << "check-out";
    }
    {
        KestrowSettings dialog(nullptr, App().m_settings, Wx(m_dir));
        const std::function<void(KestrowSettings&)> tick = [](KestrowSettings& shown) {
            SettingsAccess(&shown).DiffOrder()->SetValue(true);
        };
        EXPECT_EQ(ShowAndPressEscape(dialog, tick), wxID_CANCEL) << "settings";
        EXPECT_FALSE(dialog.Chosen().diffOrder);
    }
    {
        KestrowTags dialog(nullptr, tags, Wx(m_dir));
        const std::function<void(KestrowTags&)> type = [](KestrowTags& shown) {
            TagsAccess(&shown).Text()->SetValue("NEW_TAG");
        };
        EXPECT_EQ(ShowAndPressEscape(dialog, type), wxID_CANCEL) << "tags";
        EXPECT_TRUE(dialog.SelectedTag().empty());
    }
    {
        KestrowAskPass dialog(nullptr, "alice@server's password: ", AskKind::Answer);
        EXPECT_EQ(ShowAndPressEscape(dialog), wxID_CANCEL) << "ssh's question";
    }
    EXPECT_TRUE(m_tools->Runs().empty());
    EXPECT_FALSE(App().m_settings.diffOrder);
}
