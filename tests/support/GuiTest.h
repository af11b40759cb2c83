#ifndef KESTROW_TESTS_GUITEST_H
#define KESTROW_TESTS_GUITEST_H

#include "KestrowApp.h"
#include "TestEnvironment.h"

#include <wx/toplevel.h>

// A window test: the fresh environment of TempDirTest plus the process's
// application object reset to the defaults of a first start, with the test's
// directory as the program's own directory.
class GuiTest : public TempDirTest
{
protected:
    void SetUp() override;
    void TearDown() override;

    // Lets the toolkit handle what is pending: events, idle processing and
    // windows waiting to be destroyed.
    static void Flush();

    KestrowApp& App() { return *theApp; }
};

// Destroys every top-level window still open, so that no test sees the
// windows of another.
void DestroyTopLevelWindows();

#endif
