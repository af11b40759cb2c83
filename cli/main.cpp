// kestrow-cli: Kestrow without a window. It reads the files with the same
// core as the window, needs no display and no settings file, and speaks
// the user's language except where a script reads it.

#include "CheckCommand.h"
#include "CliText.h"
#include "DiffCommand.h"
#include "LogCommand.h"
#include "ServeCommand.h"
#include "StatusCommand.h"
#include "Translations.h"

#include <wx/intl.h>
#include <wx/log.h>

#include <clocale>
#include <cstring>

#ifndef KESTROW_VERSION
#define KESTROW_VERSION "0"
#endif

namespace {

wxString Usage()
{
    return _("Usage: kestrow-cli COMMAND [OPTION]... [PATH]...\n"
             "Kestrow without a window: the state of files under the RCS tools.\n"
             "\n"
             "Commands:\n"
             "  status  list files with their state, revision and lock holder\n"
             "  log     show what changed, as sets of revisions checked in together\n"
             "  diff    show how the changed files differ, as unified diffs\n"
             "  check   the state of the files as a monitoring check (Nagios, Icinga)\n"
             "  serve   answer a Kestrow window over ssh or sudo (not run by hand)\n"
             "\n"
             "  -h, --help     show this help and exit\n"
             "  -v, --version  show the version and exit\n"
             "\n"
             "kestrow-cli COMMAND --help shows the command's options.\n");
}

// Words a command cannot take: said on standard error, exit status 2.
int RefuseWords(const std::string& refusal, FILE*, FILE* err)
{
    SayError(err, refusal);
    return 2;
}

// A command: its words read into a request, then its help or its run. A
// refusal of the words is the command's own to say: a monitoring check
// says it as its result.
template <typename Request>
int Command(int argc, char** argv, std::string (*parse)(int, char**, Request&), wxString (*usage)(),
            int (*run)(const Request&, FILE*, FILE*),
            int (*refuse)(const std::string&, FILE*, FILE*) = RefuseWords)
{
    Request request;
    const std::string refusal = parse(argc, argv, request);
    if (!refusal.empty())
        return refuse(refusal, stdout, stderr);
    if (request.help) {
        Say(stdout, usage());
        return 0;
    }
    return run(request, stdout, stderr);
}

} // namespace

int main(int argc, char** argv)
{
    // The system's own messages (why a path cannot be read) in the user's
    // language; numbers and everything else stay as the C locale writes them.
    std::setlocale(LC_MESSAGES, "");
    wxLog::EnableLogging(false);
    UseUsersLanguageBeforeStart(ProgramDirectory());
    const char* command = argc > 1 ? argv[1] : "";
    if (std::strcmp(command, "status") == 0)
        return Command(argc - 1, argv + 1, ParseStatusRequest, StatusUsage, RunStatus);
    if (std::strcmp(command, "log") == 0)
        return Command(argc - 1, argv + 1, ParseLogRequest, LogUsage, RunLog);
    if (std::strcmp(command, "diff") == 0)
        return Command(argc - 1, argv + 1, ParseDiffRequest, DiffUsage, RunDiff);
    if (std::strcmp(command, "check") == 0)
        return Command(argc - 1, argv + 1, ParseCheckRequest, CheckUsage, RunCheck, RefuseCheck);
    if (std::strcmp(command, "serve") == 0)
        return Command(argc - 1, argv + 1, ParseServeRequest, ServeUsage, RunServe);
    if (std::strcmp(command, "-h") == 0 || std::strcmp(command, "--help") == 0 ||
        std::strcmp(command, "help") == 0) {
        Say(stdout, Usage());
        return 0;
    }
    if (std::strcmp(command, "-v") == 0 || std::strcmp(command, "--version") == 0) {
        std::printf("kestrow-cli %s\n", KESTROW_VERSION);
        return 0;
    }
    SayError(stderr, *command ? Filled(_("unknown command %s; try kestrow-cli --help"), {command})
                              : Filled(_("a command is needed; try kestrow-cli --help"), {}));
    return 2;
}
