// The program's entry: the command line, then the toolkit with the application object.

#include "AskPassRun.h"
#include "CommandLine.h"
#include "KestrowApp.h"
#include "Translations.h"

#include <wx/log.h>

wxIMPLEMENT_APP_NO_MAIN(KestrowApp);

int main(int argc, char** argv)
{
    // As in the toolkit's release builds: no assertion dialogs, no debug log.
    wxSetAssertHandler(nullptr);
    wxLog::SetLogLevel(wxLOG_Info);
    UseUsersLanguageBeforeStart(ProgramDirectory());
    if (IsAskPassRun())
        return RunAskPass(argc, argv);
    const CommandLine line = ParseCommandLine(argc, argv, stdout, stderr);
    if (!line.start)
        return line.exitCode;
    KestrowApp* app = new KestrowApp;
    app->m_startDirectory = line.directory;
    app->m_startRecursive = line.recursive;
    wxApp::SetInstance(app);
    return wxEntry(argc, argv);
}
