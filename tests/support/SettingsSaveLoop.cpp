// Saves the program's settings with the program's own code, for the test
// that kills a save half-way. "settings-save-loop FILE a" or "... b" saves
// one of two sets of settings and ends; "... loop" saves them in turn until
// it is killed.

#include "KestrowApp.h"

#include <cstring>
#include <memory>

namespace {

void Choose(KestrowApp& app, bool first)
{
    const wxString which = first ? "first" : "second, a little longer";
    app.m_settings.rcsDir = "/opt/rcs/" + which;
    app.m_settings.diffTool = "\"/usr/bin/compare files\" --" + which;
    app.m_settings.diffToolChosen = true;
    app.m_settings.diffOrder = first;
    app.m_settings.binaryExtensions = first ? "png zip" : "pdf odt ods jpg";
    app.m_settings.useRcsSubdir = !first;
    app.m_settings.recentDirs.clear();
    for (int i = 0; i < 40; ++i)
        app.m_settings.recentDirs.Add(
            wxString::Format("/home/someone/projects/%s/directory %d", which, i));
}

void Save(KestrowApp& app, bool first)
{
    Choose(app, first);
    const wxPoint position(first ? 10 : 200, 20);
    const wxSize size(first ? 640 : 1024, 480);
    app.SaveSettings(&position, &size);
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 3)
        return 2;
    // The application object holds the settings; the toolkit itself is not
    // started, since saving needs no window.
    KestrowApp* app = new KestrowApp;
    app->m_config = std::make_unique<IniFile>(wxString::FromUTF8(argv[1]));
    if (std::strcmp(argv[2], "loop") != 0) {
        Save(*app, std::strcmp(argv[2], "a") == 0);
        return 0;
    }
    for (bool first = true;; first = !first)
        Save(*app, first);
}
