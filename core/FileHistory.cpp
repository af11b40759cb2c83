// Reading a file's history with rlog.

#include "FileHistory.h"

FileHistory ReadFileHistory(const ToolSettings& settings, const FileTarget& file)
{
    FileHistory history;
    // The log is read as rlog writes it: a long history costs little more
    // than rlog itself.
    RevisionLogReader reader;
    const ToolRun rlog = RunRcs(settings, "rlog", {file.Path()}, history.problems,
                                [&reader](const wxString& line) { reader.Read(line); });
    history.read = rlog.status != -1;
    if (history.read)
        history.log = reader.Take();
    return history;
}
