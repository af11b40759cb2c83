#ifndef KESTROW_TESTS_MODAL_H
#define KESTROW_TESTS_MODAL_H

#include <gtest/gtest.h>
#include <wx/dirdlg.h>
#include <wx/msgdlg.h>
#include <wx/testing.h>

// The testing hook, with every unexpected or missing dialog failing the
// running test.
class TestModalHook : public wxTestingModalHook
{
public:
    using wxTestingModalHook::wxTestingModalHook;

protected:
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
        return m_answer;
    }

    wxString GetDefaultDescription() const override { return "message box \"" + m_message + "\""; }

private:
    wxString m_message;
    int m_answer;
};

// The directory chooser: chooses path (OK) or, with an empty path, is
// cancelled. The native chooser reports the chosen directory only once the
// user accepts it, so the choice is put where acceptance puts it.
class ExpectDirectoryChoice : public wxExpectModalBase<wxDirDialog, ExpectDirectoryChoice>
{
public:
    explicit ExpectDirectoryChoice(const wxString& path) : m_path(path) {}

protected:
    int OnInvoked(wxDirDialog* dialog) const override
    {
        EXPECT_EQ(dialog->GetMessage(), "Select directory");
        EXPECT_TRUE(dialog->HasFlag(wxDD_DIR_MUST_EXIST));
        if (m_path.empty())
            return wxID_CANCEL;
        dialog->wxDirDialogBase::SetPath(m_path);
        return wxID_OK;
    }

private:
    wxString m_path;
};

#endif
