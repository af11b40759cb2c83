// Rows as a place lists them and tells of their changes, for the tests of
// the rows and of what reads them.

#ifndef KESTROW_TESTS_LISTEDROWS_H
#define KESTROW_TESTS_LISTEDROWS_H

#include "KnownRows.h"
#include "TextBytes.h"
#include "TreeWalk.h"
#include "WorkingDirectory.h"

#include <algorithm>
#include <string>

// Lists dir (absolute, without a trailing slash) into files, as this
// machine's place lists it: its own files, or with tree every folder below
// it; known, when given, knows the rows too. Returns whether dir could be
// read.
inline bool ListInto(WorkingDirectory& files, const std::string& dir, bool tree = false,
                     KnownRows* known = nullptr)
{
    files.BeginTree(wxString::FromUTF8(dir), tree);
    if (known)
        known->Begin(dir + "/", tree);
    const auto ignore = [](size_t) {};
    WalkSteps steps;
    steps.stopped = [] { return false; };
    steps.subfolders = tree;
    steps.hand = [&](FolderRows folder) {
        if (known)
            known->Add(folder);
        files.AddFolder(std::move(folder), {ignore, ignore, ignore});
    };
    WalkTree(dir + "/", std::string(), steps);
    const std::vector<std::string>& unreadable = files.UnreadableFolders();
    return std::find(unreadable.begin(), unreadable.end(), std::string()) == unreadable.end();
}

// Takes what a look at the files found into files, as the window takes
// its place's updates: the rows that went first, then those read.
inline void TakeFound(WorkingDirectory& files, FoundRows& found, const RowChanges& tell)
{
    for (const FileRow& row : found.gone)
        files.DropRow(row.folder, row.name, tell);
    for (FileRow& row : found.changed)
        files.PutRow(std::move(row), tell);
    for (const std::string& tag : found.tags)
        files.AddTagName(FromBytes(tag.c_str()));
    found = FoundRows();
}

#endif
