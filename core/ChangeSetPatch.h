// One change set as one patch.

#ifndef KESTROW_CORE_CHANGESETPATCH_H
#define KESTROW_CORE_CHANGESETPATCH_H

#include "ChangeLog.h"
#include "FileWork.h"
#include "RcsTools.h"

#include <string>

// What making a set's patch gave.
struct ChangeSetPatch
{
    std::string text; // the unified diffs of the set's files, by path
    ToolProblems problems;
    bool complete = false; // every file's two revisions were taken out
};

// The unified diff of every file of the set, from the revision it was made
// from to its revision, with three lines of context, as `diff -u` writes
// it: each file's headers name its path relative to the listed folder dir
// (bytes, with its trailing slash) and the revisions' dates, so that
// `patch -p0` in a folder that holds the older texts (as co writes them,
// keywords expanded) makes the newer ones. A file's first revision is made
// from nothing: its diff adds every line. The texts are read by work.
ChangeSetPatch MakeChangeSetPatch(FileWork& work, const std::string& dir, const ChangeSet& set);

#endif
