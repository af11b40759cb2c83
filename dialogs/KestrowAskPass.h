// The behaviour of the window in which ssh or sudo asks the user something.

#ifndef KESTROW_DIALOGS_KESTROWASKPASS_H
#define KESTROW_DIALOGS_KESTROWASKPASS_H

#include "AskPass.h"

#include <string>

// What the asking program wants: a typed answer, or only OK (a
// confirmation) or only to be read (a notice).
enum class AskKind
{
    Answer,
    Confirmation,
    Notice,
};

// How ssh tells an askpass program what it asks: SSH_ASKPASS_PROMPT
// ("confirm", "none", or unset for an answer).
AskKind AskKindOf(const char* sshAskPassPrompt);

// Shows the asking program's words as it wrote them (bytes, UTF-8 or
// not); a question to be answered yes or no is typed in the open, any
// other answer (a password, a passphrase) hidden. The field is named for
// screen readers by the question's last line, the one it answers. The
// answer is read from Answer() after OK.
class KestrowAskPass : public AskPass
{
public:
    KestrowAskPass(wxWindow* parent, const std::string& question, AskKind kind);

    // The answer as typed, in UTF-8.
    std::string Answer() const;
};

#endif
