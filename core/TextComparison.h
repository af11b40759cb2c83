// Two texts lined up for the comparison window, and their unified diff.

#ifndef KESTROW_CORE_TEXTCOMPARISON_H
#define KESTROW_CORE_TEXTCOMPARISON_H

#include <cstddef>
#include <string>
#include <vector>

// Two texts lined up for the comparison window: which lines they share,
// which one side removed, added or changed, the changed words inside a
// changed line, and the unified diff that makes the newer from the older.
// The differences themselves come from dtl.

// A file's text as lines, without their line feeds; a carriage return
// before a line feed stays part of its line.
struct ComparedText
{
    std::vector<std::string> lines;
    bool finalNewline = true; // false when the last line has no line feed
    bool binary = false;      // a NUL byte in the first 8 KiB
};

ComparedText SplitText(const std::string& bytes);

struct ComparisonOptions
{
    // "$Id: x,v 1.2 ... $" counts as "$Id$", so that a file the status
    // calls unmodified shows no changes.
    bool ignoreKeywordValues = true;
    // Lines that differ only in white space (blanks, tabs, a carriage
    // return, the last line feed) count as equal.
    bool ignoreWhiteSpace = false;
};

enum class RowKind
{
    Same,
    Removed, // a line of the left side only
    Added,   // a line of the right side only
    Changed  // a line of each side, paired within one change
};

// One row of the aligned view: a line of each side, or a line of one side
// beside a filler (-1).
struct AlignedRow
{
    RowKind kind;
    long left;
    long right;
};

struct Alignment
{
    std::vector<AlignedRow> rows;
    std::vector<size_t> changes; // the first row of each change
};

// Lines up right against left. Within a change, removed and added lines
// are paired as changed lines in their order; the rest stand beside
// fillers.
Alignment AlignTexts(const ComparedText& left, const ComparedText& right,
                     const ComparisonOptions& options);

struct CharacterSpan
{
    size_t begin;
    size_t end;
};

struct ChangedWords
{
    std::vector<CharacterSpan> left;
    std::vector<CharacterSpan> right;
};

// The words (runs of letters and digits, runs of white space, single other
// characters) in which two paired lines differ, in characters.
ChangedWords FindChangedWords(const std::wstring& left, const std::wstring& right);

// The hunks of a unified diff that makes newer from older, as `diff -u`
// writes them below its headers, with context common lines either side of
// each change (changes closer than twice that share a hunk), and how many
// lines they add and remove. Empty hunks when the texts are the same.
struct UnifiedHunks
{
    std::string text;
    size_t added = 0;
    size_t removed = 0;
};

UnifiedHunks UnifiedDiffHunks(const ComparedText& older, const ComparedText& newer, size_t context);

// A unified diff with three lines of context, as `diff -u` writes it, that
// `patch` applies to the older text to give the newer exactly. The headers
// follow "--- " and "+++ ".
std::string UnifiedDiff(const ComparedText& older, const ComparedText& newer,
                        const std::string& olderHeader, const std::string& newerHeader);

// The header of a file in a unified diff: its name, a tab and its
// modification time as `diff -u` writes it, in the local time zone.
std::string PatchHeader(const std::string& name, const std::string& path);

// The header of a file that does not exist yet, dated as patch takes one.
std::string AbsentFileHeader(const std::string& name);

#endif
