// Kestrow as the askpass program of the ssh and sudo it starts: a run
// without the main window, the question alone.

#include "AskPassRun.h"

#include "KestrowAskPass.h"
#include "Translations.h"

#include <wx/app.h>
#include <wx/uilocale.h>

#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

class AskPassApp : public wxApp
{
public:
    AskPassApp(std::string question, AskKind kind) : m_question(std::move(question)), m_kind(kind)
    {}

    // The toolkit's own command line is not read: the question is no
    // option.
    bool OnInit() override
    {
        wxUILocale::UseDefault();
        UseUsersLanguage(ProgramDirectory());
        return true;
    }

    int OnRun() override
    {
        KestrowAskPass window(nullptr, m_question, m_kind);
        if (window.ShowModal() != wxID_OK)
            return 1;
        const std::string answer = window.Answer() + "\n";
        std::fwrite(answer.data(), 1, answer.size(), stdout);
        return std::fflush(stdout) == 0 ? 0 : 1;
    }

private:
    const std::string m_question;
    const AskKind m_kind;
};

} // namespace

bool IsAskPassRun()
{
    const char* asked = std::getenv("KESTROW_ASKPASS");
    return asked && *asked;
}

int RunAskPass(int argc, char** argv)
{
    wxApp::SetInstance(
        new AskPassApp(argc > 1 ? argv[1] : "", AskKindOf(std::getenv("SSH_ASKPASS_PROMPT"))));
    int programOnly = 1;
    return wxEntry(programOnly, argv);
}
