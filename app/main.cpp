#include "KestrowApp.h"

#include <wx/log.h>

wxIMPLEMENT_APP_NO_MAIN(KestrowApp);

int main(int argc, char** argv)
{
    // As in the toolkit's release builds: no assertion dialogs, no debug log.
    wxSetAssertHandler(nullptr);
    wxLog::SetLogLevel(wxLOG_Info);
    return wxEntry(argc, argv);
}
