#include "BenchApp.h"

#include "Corpus.h"
#include "KestrowApp.h"

#include <wx/init.h>

#include <cstdlib>
#include <memory>

namespace fs = std::filesystem;

BenchApp::BenchApp(const char* name, char** argv) : m_root(BenchDirectory(name))
{
    fs::create_directories(m_root / "home");
    setenv("HOME", (m_root / "home").c_str(), 1);
    setenv("TEMP", m_root.c_str(), 1);

    int toolkitArgc = 1;
    wxApp::SetInstance(new KestrowApp);
    if (!wxEntryStart(toolkitArgc, argv))
        Fail("no X display: run it under xvfb-run -a");
    theApp = static_cast<KestrowApp*>(wxTheApp);
    theApp->m_config = std::make_unique<IniFile>((m_root / "home" / "Kestrow.ini").string());
}

BenchApp::~BenchApp()
{
    wxEntryCleanup();
    fs::remove_all(m_root);
}

std::vector<long> BenchSizes(int argc, char** argv, std::vector<long> defaults)
{
    if (argc > 1)
        return {std::atol(argv[1])};
    return defaults;
}
