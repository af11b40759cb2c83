// The keys that confirm each dialog: its default button, Return where a
// field or an option has the focus, and Ctrl+Return everywhere, in a
// multi-line field too.

#include "Modal.h"
#include "ToolsTest.h"
#include "WindowAccess.h"

#include <wx/timer.h>
#include <wx/uiaction.h>
#include <wx/weakref.h>

namespace {

class KeysTest : public ToolsTest
{
protected:
    // Shows the dialog modally, lets prepare fill it in and name the control
    // to focus, and presses the key there as the user does; a dialog the key
    // left open ends with wxID_ABORT.
    template <typename Dialog>
    int ShowAndPress(Dialog& dialog, std::function<wxWindow*(Dialog&)> prepare, int modifiers,
                     TestModalHook& hook)
    {
        GuiTest::WhenShown<Dialog>([this, prepare, modifiers](Dialog& shown) {
            wxWindow* focus = prepare(shown);
            shown.Raise();
            focus->SetFocus();
            Flush();
            wxUIActionSimulator().Char(WXK_RETURN, modifiers);
            EndIfStillOpen(shown);
        });
        const int result = dialog.ShowModal();
        m_guard.Stop();
        hook.CheckUnmetExpectations();
        return result;
    }

    void EndIfStillOpen(wxDialog& shown)
    {
        wxWeakRef<wxDialog> dialog(&shown);
        m_guard.Bind(wxEVT_TIMER, [dialog](wxTimerEvent&) {
            if (dialog && dialog->IsModal())
                dialog->EndModal(wxID_ABORT);
        });
        m_guard.StartOnce(1500);
    }

    // Types text at the end of the field, as the user does.
    static void Type(wxTextCtrl* field, const char* text)
    {
        field->SetFocus();
        field->SetInsertionPointEnd();
        Flush();
        wxUIActionSimulator().Text(text);
        Flush();
    }

    wxTimer m_guard;
};

} // namespace

// In the check-in dialog, Return on "Keep locked" checks in (the box keeps
// its value), Ctrl+Return in the message checks in with no line added, and
// Return in the message makes a new line.
TEST_F(KeysTest, CheckInIsConfirmedFromTheOptionsAndTheMessage)
{
    const struct
    {
        const char* what;
        bool onKeepLocked;
        int modifiers;
        int result;
        const char* message; // the message field's text after the key
    } cases[] = {
        {"Return on Keep locked", true, wxMOD_NONE, wxID_OK, "Moved"},
        {"Ctrl+Return in the message", false, wxMOD_CONTROL, wxID_OK, "Moved"},
        {"Return in the message", false, wxMOD_NONE, wxID_ABORT, "Moved\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        MakeRcsFiles(m_dir, {{"a.txt", FileState::LockedChanged}});
        KestrowCheckIn dialog(
            nullptr, {{m_dir, "a.txt", STATUS_LOCALLY_CHANGED | STATUS_LOCKED_BY_CURRENT_USER}},
            Work(), Messages());
        EXPECT_EQ(dialog.GetDefaultItem(), CheckInAccess(&dialog).OK());
        bool keptLocked = false;
        TestModalHook hook;
        const int result = ShowAndPress<KestrowCheckIn>(
            dialog,
            [&c, &keptLocked](KestrowCheckIn& shown) -> wxWindow* {
                CheckInAccess controls(&shown);
                Type(controls.TextModifications(), "Moved");
                keptLocked = controls.KeepLocked()->GetValue();
                return c.onKeepLocked ? static_cast<wxWindow*>(controls.KeepLocked())
                                      : controls.TextModifications();
            },
            c.modifiers, hook);
        EXPECT_EQ(result, c.result);
        EXPECT_EQ(CheckInAccess(&dialog).TextModifications()->GetValue(), c.message);
        EXPECT_EQ(CheckInAccess(&dialog).KeepLocked()->GetValue(), keptLocked);
        const std::string log = Rlog(File("a.txt"));
        EXPECT_EQ(log.find("revision 1.2") != std::string::npos, c.result == wxID_OK) << log;
        std::remove(File("RCS/a.txt,v").c_str());
    }
}

// Every other dialog has its default button, which Ctrl+Return presses
// wherever the focus is, and Return too in the dialogs that are filled in;
// in a window that only shows, Return in its search field leaves it open.
TEST_F(KeysTest, EveryDialogHasADefaultThatTheKeysPress)
{
    MakeRcsFiles(m_dir, {{"b.txt", FileState::Unmodified}});
    {
        KestrowCheckOut dialog(nullptr, {{m_dir, "b.txt", STATUS_UNMODIFIED}}, Work());
        EXPECT_EQ(dialog.GetDefaultItem(), CheckOutAccess(&dialog).OK());
        TestModalHook hook;
        EXPECT_EQ(ShowAndPress<KestrowCheckOut>(
                      dialog, [](KestrowCheckOut& shown) { return CheckOutAccess(&shown).Lock(); },
                      wxMOD_NONE, hook),
                  wxID_OK)
            << "check-out, Return on Lock file";
    }
    {
        KestrowSettings dialog(nullptr, App().m_settings, Wx(m_dir));
        EXPECT_EQ(dialog.GetDefaultItem(), SettingsAccess(&dialog).OK());
        TestModalHook hook;
        EXPECT_EQ(ShowAndPress<KestrowSettings>(
                      dialog,
                      [](KestrowSettings& shown) { return SettingsAccess(&shown).Binary(); },
                      wxMOD_NONE, hook),
                  wxID_OK)
            << "settings, Return in a field";
    }
    {
        KestrowMessageEdit dialog(nullptr, "1.1", "First");
        EXPECT_EQ(dialog.GetDefaultItem(), MessageEditAccess(&dialog).OK());
        TestModalHook hook;
        EXPECT_EQ(ShowAndPress<KestrowMessageEdit>(
                      dialog,
                      [](KestrowMessageEdit& shown) {
                          Type(MessageEditAccess(&shown).Message(), " and more");
                          return MessageEditAccess(&shown).Message();
                      },
                      wxMOD_CONTROL, hook),
                  wxID_OK)
            << "message edit, Ctrl+Return in the message";
        EXPECT_EQ(dialog.Message(), "First and more");
    }
    {
        const wxString names[] = {"REL_1"};
        KestrowTags dialog(nullptr, wxArrayString(1, names), Wx(m_dir));
        EXPECT_EQ(dialog.GetDefaultItem(), TagsAccess(&dialog).Add());
    }
    for (const int modifiers : {wxMOD_NONE, wxMOD_CONTROL}) {
        SCOPED_TRACE(modifiers ? "Ctrl+Return" : "Return");
        KestrowHistory dialog(nullptr, {m_dir, "b.txt"}, Work());
        EXPECT_EQ(dialog.GetDefaultItem(), HistoryAccess(&dialog).Close());
        TestModalHook hook;
        EXPECT_EQ(ShowAndPress<KestrowHistory>(
                      dialog, [](KestrowHistory& shown) { return HistoryAccess(&shown).Search(); },
                      modifiers, hook),
                  modifiers ? wxID_CANCEL : wxID_ABORT)
            << "history, in the search field";
    }
}
