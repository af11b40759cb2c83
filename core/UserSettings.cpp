// The user's settings, and how the tools are run from them.

#include "UserSettings.h"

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
