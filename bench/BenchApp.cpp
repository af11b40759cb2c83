// The application object and event loop of the benchmarks that open windows.

#include "BenchApp.h"

#include "Corpus.h"
#include "KestrowApp.h"

#include <wx/init.h>
#include <wx/timer.h>
#include <wx/log.h>

#include <cstdlib>
#include <memory>

namespace fs = std::filesystem;

BenchApp::BenchApp(const char* name, char** argv) : m_root(BenchDirectory(name))
{
    // The directory and the environment must be ready before the toolkit starts and reads HOME.
    fs::create_directories(m_root / "home");
    setenv("HOME", (m_root / "home").c_str(), 1);
    setenv("TEMP", m_root.c_str(), 1);

    wxSetAssertHandler(nullptr);
    wxLog::SetLogLevel(wxLOG_Info);
    // The toolkit sees only the program's name, not the benchmark's own arguments.
    int toolkitArgc = 1;
    wxApp::SetInstance(new KestrowApp);
    if (!wxEntryStart(toolkitArgc, argv))
        Fail("no X display: run it under xvfb-run -a");
    // wxEntryStart does not call OnInit, so the global pointer and the settings file are set up
    // here.
    theApp = static_cast<KestrowApp*>(wxTheApp);
    theApp->m_config = std::make_unique<IniFile>((m_root / "home" / "Kestrow.ini").string());
    m_loop = std::make_unique<wxGUIEventLoop>();
    m_running = std::make_unique<wxEventLoopActivator>(m_loop.get());
}

BenchApp::~BenchApp()
{
    // The activator goes before the loop it points to, and the directory last, once the
    // application object is gone.
    m_running.reset();
    m_loop.reset();
    wxEntryCleanup();
    fs::remove_all(m_root);
}

void RunIdle(int seconds)
{
    wxGUIEventLoop loop;
    wxTimer stop;
    stop.Bind(wxEVT_TIMER, [&loop](wxTimerEvent&) { loop.Exit(); });
    stop.StartOnce(seconds * 1000);
    loop.Run();
}
