// The behaviour of the window in which ssh or sudo asks the user something.

#include "KestrowAskPass.h"

#include "ScreenReaderNames.h"
#include "TextBytes.h"

#include <wx/sizer.h>

#include <cstring>

namespace {

// ssh's questions about a host's key are answered "yes", "no" or the key's
// fingerprint: nothing to hide.
bool AnsweredInTheOpen(const std::string& question)
{
    return question.find("(yes/no") != std::string::npos;
}

// The question's last line that says something.
wxString LastLine(wxString text)
{
    text.Trim();
    const int newline = text.Find('\n', true);
    return newline == wxNOT_FOUND ? text : text.Mid(static_cast<size_t>(newline) + 1).Trim(false);
}

} // namespace

AskKind AskKindOf(const char* sshAskPassPrompt)
{
    if (sshAskPassPrompt && std::strcmp(sshAskPassPrompt, "confirm") == 0)
        return AskKind::Confirmation;
    if (sshAskPassPrompt && std::strcmp(sshAskPassPrompt, "none") == 0)
        return AskKind::Notice;
    return AskKind::Answer;
}

KestrowAskPass::KestrowAskPass(wxWindow* parent, const std::string& question, AskKind kind)
    : AskPass(parent, kind == AskKind::Answer, !AnsweredInTheOpen(question))
{
    const wxString words = ShownText(question).Trim();
    m_staticQuestion->SetLabel(words);
    m_staticQuestion->Wrap(m_staticQuestion->GetCharWidth() * 80);
    if (kind == AskKind::Notice)
        m_btnCancel->Hide();
    if (m_textAnswer) {
        NameForScreenReaders(m_textAnswer, LastLine(words));
        m_textAnswer->SetFocus();
    } else {
        m_btnOK->SetFocus();
    }
    GetSizer()->SetSizeHints(this);
    Centre(wxBOTH);
}

std::string KestrowAskPass::Answer() const
{
    return m_textAnswer ? std::string(m_textAnswer->GetValue().utf8_str()) : std::string();
}
