// Writing what kestrow-cli diff found: unified diffs that patch applies,
// a diffstat, or the names alone.

#ifndef KESTROW_CLI_DIFFWRITER_H
#define KESTROW_CLI_DIFFWRITER_H

#include "WorkingDiff.h"

#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

enum class DiffForm
{
    Patch,    // each file's unified diff, with headers patch reads
    Stat,     // a line a file with its lines added and removed, as diffstat writes it
    NamesOnly // the paths alone, a line each
};

// A path as a diff names it: as it is, or, when it holds a control
// character (a line break, a tab) or a '"', in double quotes with C's
// escapes, as GNU diff quotes it and patch reads it back. Bytes that are
// not UTF-8 are written in octal there.
std::string DiffPathName(std::string_view path);

// Writes the files that differ as they come, each with the path it is
// shown under (bytes); the statistics wait for the last file, as they are
// sorted by name and scaled to the largest.
class DiffWriter
{
public:
    DiffWriter(DiffForm form, FILE* out);
    ~DiffWriter();
    DiffWriter(const DiffWriter&) = delete;
    DiffWriter& operator=(const DiffWriter&) = delete;

    // A file that differs; the diff is not looked at for the names alone.
    void Write(std::string_view path, const WorkingDiff& diff);
    // Hands what is written so far to the stream.
    void Flush();
    // Writes the statistics, once every file was written.
    void Finish();

private:
    struct Stat
    {
        std::string name;
        size_t added;
        size_t removed;
        bool binary;
    };

    void WritePatch(const std::string& name, const WorkingDiff& diff);
    void WriteStats();

    DiffForm m_form;
    FILE* m_out;
    std::string m_buffer;
    std::vector<Stat> m_stats;
};

#endif
