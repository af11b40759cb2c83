// Writing the rows of a status listing for people, for pipelines and as JSON.

#ifndef KESTROW_CLI_ROWWRITER_H
#define KESTROW_CLI_ROWWRITER_H

#include "FolderReading.h"

#include <chrono>
#include <cstdio>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

enum class RowFormat
{
    Plain, // aligned columns in the user's language, a line each, with why an
           // archive cannot be read after its path
    Nul,   // the same fields in English, separated by tabs, each record ended by a NUL byte
    Json   // a JSON object a line, in English
};

// The place a writer's rows are of: as it was given, which JSON writes as
// "place", and what the plain and NUL forms write before each path (a
// machine's name, for the rows of another machine).
struct RowPlace
{
    std::string given;
    std::string prefix;
};

// Where written text goes, in parts as they fill.
using TextSink = std::function<void(std::string text)>;

// Writes rows as they come, each with the path it is shown under on its
// machine (bytes). Plain lines are aligned: the status column is as wide as
// the longest status word of the user's language, and the revision and
// lock columns widen as longer values come, so that a stream keeps its
// columns without holding rows back.
class RowWriter
{
public:
    RowWriter(RowFormat format, RowPlace place, TextSink sink);
    ~RowWriter();
    RowWriter(const RowWriter&) = delete;
    RowWriter& operator=(const RowWriter&) = delete;

    void Write(std::string_view path, const FileRow& row);
    // Hands what is written so far to the sink.
    void Flush();
    // The same, the first time and then when rows have waited for a
    // moment: a listing calls it between folders, so that the first rows
    // show at once and a slow tree's rows as they are read.
    void FlushIfDue();

private:
    void WritePlain(std::string_view path, const FileRow& row);
    void WriteNul(std::string_view path, const FileRow& row);
    void WriteJson(std::string_view path, const FileRow& row);
    void Pad(std::string_view text, size_t& width);
    const std::string& TranslatedWord(const char* word) const;

    RowFormat m_format;
    RowPlace m_place;
    TextSink m_sink;
    std::string m_buffer;
    std::chrono::steady_clock::time_point m_lastFlush;
    std::vector<std::string> m_translated; // of StatusWords, in their order
    size_t m_statusWidth = 0;
    size_t m_revisionWidth = 4;
    size_t m_lockWidth = 8;
};

#endif
