// Reading a file's history with rlog.

#include "FileHistory.h"

FileHistory ReadFileHistory(const ToolSettings& settings, const FileTarget& file)
{
    FileHistory history;
    const wxString path = file.Path();
    const ToolRun rlog = RunRcs(settings, "rlog", wxArrayString(1, &path), history.problems);
    history.read = rlog.status != -1;
    if (history.read)
        history.log = ParseRevisionLog(rlog.output);
    return history;
}
