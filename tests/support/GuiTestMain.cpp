// Test main for the window tests: starts the toolkit once for the whole
// process, with a KestrowApp as the application object, then runs the tests.

#include "KestrowApp.h"

#include <gtest/gtest.h>
#include <wx/init.h>
#include <wx/log.h>

#include <cstdio>

namespace {

// Our own assertions fail the running test; the toolkit's own are reported
// but left to the toolkit.
void OnAssert(const wxString& file, int line, const wxString& func, const wxString& cond,
              const wxString& msg)
{
    const wxString where = wxString::Format("%s:%d in %s: %s %s", file, line, func, cond, msg);
    if (file.StartsWith(KESTROW_SOURCE_DIR))
        ADD_FAILURE() << "assertion failed at " << where.utf8_string();
    else
        std::fprintf(stderr, "toolkit assertion: %s\n", where.utf8_str().data());
}

} // namespace

int main(int argc, char** argv)
{
    ::testing::InitGoogleTest(&argc, argv);
    wxSetAssertHandler(OnAssert);
    wxApp::SetInstance(new KestrowApp);
    if (!wxEntryStart(argc, argv)) {
        std::fprintf(stderr, "The window tests need an X display (run them under xvfb-run).\n");
        return 1;
    }
    // Toolkit errors go to the test output instead of message boxes that
    // nobody would answer.
    delete wxLog::SetActiveTarget(new wxLogStderr);
    const int result = RUN_ALL_TESTS();
    wxEntryCleanup();
    return result;
}
