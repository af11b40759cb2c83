// Answering message boxes and choosers in tests.

#ifndef KESTROW_TESTS_MODAL_H
#define KESTROW_TESTS_MODAL_H

#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/dirdlg.h>
#include <wx/filedlg.h>
#include <wx/msgdlg.h>
#include <wx/testing.h>
#include <wx/time.h>
#include <wx/utils.h>

#include <gtk/gtk.h>

#include <vector>

// The testing hook, with every unexpected or missing message box or
// chooser failing the running test (an unexpected one is cancelled). The program's own dialogs run for real
// (the test drives them from inside their modal loop, see
// GuiTest::WhenShown).
class TestModalHook : public wxTestingModalHook
{
public:
    using wxTestingModalHook::wxTestingModalHook;

protected:
    int Enter(wxDialog* dialog) override
    {
        const bool standard = dynamic_cast<wxMessageDialogBase*>(dialog) ||
                              dynamic_cast<wxDirDialogBase*>(dialog) ||
                              dynamic_cast<wxFileDialogBase*>(dialog);
        if (!standard)
            return wxID_NONE;
        // A box nobody expected fails the test (the hook says so) and is
        // cancelled: shown for real, it would wait for an answer for ever.
        const int answer = wxTestingModalHook::Enter(dialog);
        return answer == wxID_NONE ? wxID_CANCEL : answer;
    }

    void ReportFailure(const wxString& message) override { ADD_FAILURE() << message.utf8_string(); }
};
#undef wxTEST_DIALOG_HOOK_CLASS
#define wxTEST_DIALOG_HOOK_CLASS TestModalHook

// A message box with exactly this text and the program's caption, answered
// with the given button.
class ExpectMessage : public wxExpectModalBase<wxMessageDialog, ExpectMessage>
{
public:
    explicit ExpectMessage(const wxString& message, int answer = wxID_OK)
        : m_message(message), m_answer(answer)
    {}

protected:
    int OnInvoked(wxMessageDialog* dialog) const override
    {
        EXPECT_EQ(dialog->GetMessage(), m_message);
        EXPECT_EQ(dialog->GetCaption(), "Kestrow");
        // Over the window the user works in, not loose on the desktop.
        EXPECT_NE(dialog->GetParent(), nullptr);
        return m_answer;
    }

    wxString GetDefaultDescription() const override { return "message box \"" + m_message + "\""; }

private:
    wxString m_message;
    int m_answer;
};

// The message that lists what the RCS tools refused: its heading, then
// their own words, of which the test names fragments.
class ExpectRefusal : public wxExpectModalBase<wxMessageDialog, ExpectRefusal>
{
public:
    explicit ExpectRefusal(std::vector<wxString> fragments) : m_fragments(std::move(fragments)) {}

protected:
    int OnInvoked(wxMessageDialog* dialog) const override
    {
        const wxString heading = "The RCS tools reported a problem:\n\n";
        EXPECT_TRUE(dialog->GetMessage().StartsWith(heading)) << dialog->GetMessage();
        for (const wxString& fragment : m_fragments)
            EXPECT_NE(dialog->GetMessage().Find(fragment), wxNOT_FOUND)
                << "no \"" << fragment << "\" in " << dialog->GetMessage();
        EXPECT_EQ(dialog->GetCaption(), "Kestrow");
        EXPECT_NE(dialog->GetParent(), nullptr);
        return wxID_OK;
    }

    wxString GetDefaultDescription() const override { return "the RCS tools' refusal"; }

private:
    std::vector<wxString> m_fragments;
};

// The folder a native chooser shows; it takes a folder in once it has read
// it, which takes longer on a busy machine.
inline wxString ShownFolder(wxDialog* dialog)
{
    GtkFileChooser* chooser = GTK_FILE_CHOOSER(dialog->GetHandle());
    wxString folder;
    const wxLongLong deadline = wxGetLocalTimeMillis() + 5000;
    do {
        wxTheApp->Yield(true);
        if (gchar* current = gtk_file_chooser_get_current_folder(chooser)) {
            folder = wxString::FromUTF8(current);
            g_free(current);
        }
    } while (folder.empty() && wxGetLocalTimeMillis() < deadline && (wxMilliSleep(5), true));
    return folder;
}

// The directory chooser: opens in the folder openedIn, then chooses path
// (OK) or, with an empty path, is cancelled. The native chooser reports the
// chosen directory only once the user accepts it, so the choice is put
// where acceptance puts it.
class ExpectDirectoryChoice : public wxExpectModalBase<wxDirDialog, ExpectDirectoryChoice>
{
public:
    ExpectDirectoryChoice(const wxString& path, const wxString& openedIn)
        : m_path(path), m_openedIn(openedIn)
    {}

protected:
    int OnInvoked(wxDirDialog* dialog) const override
    {
        EXPECT_EQ(dialog->GetMessage(), "Select directory");
        EXPECT_TRUE(dialog->HasFlag(wxDD_DIR_MUST_EXIST));
        EXPECT_EQ(ShownFolder(dialog), m_openedIn);
        if (m_path.empty())
            return wxID_CANCEL;
        dialog->wxDirDialogBase::SetPath(m_path);
        return wxID_OK;
    }

private:
    wxString m_path;
    wxString m_openedIn;
};

// What a file chooser must offer, and what the user chooses in it.
struct FileChoice
{
    wxString message;
    wxString wildcard;
    wxString offeredName;
    wxString folder; // where the chooser opens
    long style;
    wxString path; // empty: the user cancels
};

// The file chooser: checks what it offers, then chooses the path (OK) or
// is cancelled.
class ExpectFileChoice : public wxExpectModalBase<wxFileDialog, ExpectFileChoice>
{
public:
    explicit ExpectFileChoice(const FileChoice& choice) : m_choice(choice) {}

protected:
    int OnInvoked(wxFileDialog* dialog) const override
    {
        EXPECT_EQ(dialog->GetMessage(), m_choice.message);
        EXPECT_EQ(dialog->GetWildcard(), m_choice.wildcard);
        EXPECT_EQ(dialog->GetFilename(), m_choice.offeredName);
        EXPECT_EQ(dialog->GetDirectory(), m_choice.folder);
        EXPECT_EQ(dialog->GetWindowStyle() & m_choice.style, m_choice.style);
        if (m_choice.path.empty())
            return wxID_CANCEL;
        dialog->SetPath(m_choice.path);
        // The native chooser takes the path in once it has read the folder,
        // which takes longer on a busy machine.
        const wxLongLong deadline = wxGetLocalTimeMillis() + 5000;
        while (dialog->GetPath() != m_choice.path && wxGetLocalTimeMillis() < deadline) {
            wxTheApp->Yield(true);
            wxMilliSleep(5);
        }
        EXPECT_EQ(dialog->GetPath(), m_choice.path);
        return wxID_OK;
    }

    wxString GetDefaultDescription() const override
    {
        return "file chooser \"" + m_choice.message + "\"";
    }

private:
    FileChoice m_choice;
};

#endif
