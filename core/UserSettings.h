// The settings the user chooses.

#ifndef KESTROW_CORE_USERSETTINGS_H
#define KESTROW_CORE_USERSETTINGS_H

#include "RcsTools.h"

#include <wx/arrstr.h>
#include <wx/string.h>

#include <string>
#include <vector>

// What the user chose, as the settings file keeps it: the application
// loads it, hands it to the windows that show or change it, and saves it.
struct UserSettings
{
    wxString rcsDir;   // the RCS tools' directory; empty: the program's own
    wxString diffTool; // the comparison program; empty: Kestrow's own window
    // Whether the user set diffTool, empty included; until then the default
    // comparison program is taken wherever it is installed, and nothing is
    // stored.
    bool diffToolChosen = false;
    bool diffOrder = false;
    wxString binaryExtensions;
    bool useRcsSubdir = true;
    // Which files the main window's list shows: 0 all, 1 the changed ones,
    // 2 the locked ones, 3 those not under revision control, 4 those the
    // user locked, 5 those someone else locked.
    int fileFilter = 0;
    // The list holds every file below the listed folder, not only its own.
    bool subfolders = false;
    // The column the list is sorted by (-1: the listing's own order, folder
    // then name), and which way.
    int sortColumn = -1;
    bool sortAscending = true;
    // The width of the history's revision graph; 0: the window's own.
    int historyGraphWidth = 0;
    // The width the user dragged the comparison window's file list to; 0:
    // fitted to its names.
    int comparisonFilesWidth = 0;
    wxArrayString recentDirs; // most recent first
    // Where the program itself is; not stored.
    wxString programDir;
    // How ssh is run for folders on other machines: a command and its
    // options (KESTROW_SSH), split as a shell splits words; empty for ssh
    // itself. Not stored.
    wxString sshCommand;
    // The window itself runs as root (sudo kestrow); not stored.
    bool runningAsRoot = false;
    // The folders root's agent is kept within (kestrow-cli serve --within
    // each), separated by ':', to match a sudo rule that names that command
    // line; empty: kestrow-cli serve, every folder.
    wxString sudoWithin;
    // The same as KESTROW_SUDO_WITHIN gives it, which stands over
    // sudoWithin while it is set; not stored.
    wxString sudoWithinFromEnvironment;

    // The RCS folder shown and used: rcsDir, or the program's own when
    // rcsDir is empty.
    wxString RcsFolder() const { return rcsDir.empty() ? programDir : rcsDir; }

    // How the tools are run.
    ToolSettings Tools() const;

    // The folders root's agent is kept within, in their order, as bytes.
    std::vector<std::string> SudoWithinFolders() const;
};

#endif
