// The window in which ssh or sudo asks the user something: what it shows
// for each kind of question, and the answer it gives back.

#include "GuiTest.h"
#include "KestrowAskPass.h"
#include "Modal.h"

#include <wx/uiaction.h>

struct AskPassAccess
{
    static wxTextCtrl* Field(KestrowAskPass& window) { return window.m_textAnswer; }
    static wxButton* Cancel(KestrowAskPass& window) { return window.m_btnCancel; }
    static wxButton* Ok(KestrowAskPass& window) { return window.m_btnOK; }
    static wxString Question(KestrowAskPass& window) { return window.m_staticQuestion->GetLabel(); }
};

namespace {

using AskPassTest = GuiTest;

} // namespace

// A password or passphrase is typed hidden, a yes or no in the open; a
// confirmation has no field, a notice not even Cancel; the words are the
// asking program's, also when they are not UTF-8.
TEST_F(AskPassTest, EachKindOfQuestionIsShownAsItIsAsked)
{
    const struct
    {
        const char* question;
        const char* askPassPrompt; // SSH_ASKPASS_PROMPT
        const char* shown;
        bool field;
        bool secret;
        bool cancel;
    } cases[] = {
        {"alice@server's password: ", nullptr, "alice@server's password:", true, true, true},
        {"Enter passphrase for key '/home/alice/.ssh/id_ed25519': ", nullptr,
         "Enter passphrase for key '/home/alice/.ssh/id_ed25519':", true, true, true},
        {"The authenticity of host 'server' can't be established.\n"
         "Are you sure you want to continue connecting (yes/no/[fingerprint])? ",
         nullptr,
         "The authenticity of host 'server' can't be established.\n"
         "Are you sure you want to continue connecting (yes/no/[fingerprint])?",
         true, false, true},
        {"[sudo] Passwort f\xfcr bob: ", nullptr, "[sudo] Passwort f\u00fcr bob:", true, true,
         true},
        {"Allow use of key /home/alice/.ssh/id_ed25519?", "confirm",
         "Allow use of key /home/alice/.ssh/id_ed25519?", false, false, true},
        {"Confirm user presence for key ED25519", "none", "Confirm user presence for key ED25519",
         false, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.question);
        KestrowAskPass window(nullptr, c.question, AskKindOf(c.askPassPrompt));
        EXPECT_EQ(AskPassAccess::Question(window).ToStdWstring(),
                  wxString::FromUTF8(c.shown).ToStdWstring());
        wxTextCtrl* field = AskPassAccess::Field(window);
        ASSERT_EQ(field != nullptr, c.field);
        if (field) {
            EXPECT_EQ(field->HasFlag(wxTE_PASSWORD), c.secret);
        }
        EXPECT_EQ(AskPassAccess::Cancel(window)->IsShown(), c.cancel);
    }
}

// What is typed comes back after OK, in UTF-8; Cancel gives nothing back.
TEST_F(AskPassTest, OkGivesTheTypedAnswer)
{
    for (const bool ok : {true, false}) {
        SCOPED_TRACE(ok ? "OK" : "Cancel");
        KestrowAskPass window(nullptr, "bob@server's password: ", AskKind::Answer);
        WhenShown<KestrowAskPass>([ok](KestrowAskPass& shown) {
            AskPassAccess::Field(shown)->SetFocus();
            Flush();
            wxUIActionSimulator().Text("s3cret");
            Flush();
            Press(ok ? AskPassAccess::Ok(shown) : AskPassAccess::Cancel(shown));
        });
        TestModalHook noMessages;
        EXPECT_EQ(window.ShowModal(), ok ? wxID_OK : wxID_CANCEL);
        noMessages.CheckUnmetExpectations();
        if (ok) {
            EXPECT_EQ(window.Answer(), "s3cret");
        }
    }
}

// Return answers as OK does: in the field after the typed answer, and on OK
// itself where the question has no field; OK is the default.
TEST_F(AskPassTest, ReturnAnswersAsOkDoes)
{
    for (const AskKind kind : {AskKind::Answer, AskKind::Confirmation}) {
        const bool answer = kind == AskKind::Answer;
        SCOPED_TRACE(answer ? "a password" : "a confirmation");
        KestrowAskPass window(nullptr, answer ? "bob@server's password: " : "Allow use of key?",
                              kind);
        EXPECT_EQ(window.GetDefaultItem(), AskPassAccess::Ok(window));
        WhenShown<KestrowAskPass>([answer](KestrowAskPass& shown) {
            shown.Raise();
            Flush();
            if (answer)
                wxUIActionSimulator().Text("s3cret");
            Flush();
            wxUIActionSimulator().Char(WXK_RETURN);
            Flush();
            if (shown.IsModal())
                shown.EndModal(wxID_ABORT);
        });
        TestModalHook noMessages;
        EXPECT_EQ(window.ShowModal(), wxID_OK);
        noMessages.CheckUnmetExpectations();
        EXPECT_EQ(window.Answer(), answer ? "s3cret" : "");
    }
}
