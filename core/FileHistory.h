// A file's history as rlog reports it.

#ifndef KESTROW_CORE_FILEHISTORY_H
#define KESTROW_CORE_FILEHISTORY_H

#include "RcsTools.h"
#include "RevisionLog.h"
#include "WorkingDirectory.h"

// A file's revisions as rlog reports them, for the history window.
struct FileHistory
{
    RevisionLog log;
    ToolProblems problems;
    bool read = false; // rlog ran (its refusals are in problems)
};

FileHistory ReadFileHistory(const ToolSettings& settings, const FileTarget& file);

#endif
