// The user's settings, and how the tools are run from them.

#include "UserSettings.h"

#include "TextBytes.h"

ToolSettings UserSettings::Tools() const
{
    ToolSettings tools;
    tools.rcsDir = RcsFolder();
    tools.diffCommand = diffTool;
    tools.diffOrder = diffOrder;
    tools.binaryExtensions = binaryExtensions;
    tools.useRcsSubdir = useRcsSubdir;
    return tools;
}

std::vector<std::string> UserSettings::SudoWithinFolders() const
{
    // The environment's value, when set, replaces the stored list whole; the two are never merged.
    const wxString folders =
        sudoWithinFromEnvironment.empty() ? sudoWithin : sudoWithinFromEnvironment;
    std::vector<std::string> within;
    // The '\0' switches wxSplit's escaping off, so a backslash stays part of a path. Blank entries
    // are dropped: "/a: :/b" gives /a and /b.
    for (const wxString& folder : wxSplit(folders, ':', '\0'))
        if (!folder.Strip(wxString::both).empty())
            within.push_back(std::string(ToBytes(folder.Strip(wxString::both))));
    return within;
}
