// The forms of kestrow-cli diff's output.

#include "DiffWriter.h"

#include "JsonText.h"

#include <algorithm>
#include <cstring>

namespace {

// What is gathered before it goes to the stream at once.
const size_t BufferSize = 64 * 1024;
// diffstat's width: the line fits 80 columns, its graph keeps 10 at least.
const size_t StatWidth = 80;
const size_t StatGraphMinimum = 10;

// The bytes are taken as unsigned, so that those from 0x80 up do not count as below 0x20. A
// backslash alone, or a byte that is not UTF-8, does not ask for quotes: both are escaped only in
// a name quoted for another reason.
bool NeedsQuotes(std::string_view path)
{
    for (unsigned char c : path)
        if (c < 0x20 || c == 0x7f || c == '"')
            return true;
    return false;
}

// Three digits each time, so that a digit that follows in the name is not read as part of the
// escape: 0x1b gives \033, 0xff gives \377.
void AppendOctal(std::string& out, unsigned char c)
{
    out += '\\';
    out += static_cast<char>('0' + (c >> 6));
    out += static_cast<char>('0' + ((c >> 3) & 7));
    out += static_cast<char>('0' + (c & 7));
}

void AppendEscaped(std::string& out, unsigned char c)
{
    static const char plain[] = "\a\b\t\n\v\f\r\"\\";
    static const char letters[] = "abtnvfr\"\\";
    // strchr finds the closing NUL of plain too, so a zero byte is kept from it and goes out as
    // \000 below.
    const char* at = c ? std::strchr(plain, c) : nullptr;
    if (at) {
        out += '\\';
        out += letters[at - plain];
    } else if (c < 0x20 || c == 0x7f) {
        AppendOctal(out, c);
    } else {
        out += static_cast<char>(c);
    }
}

std::string Plural(size_t count, const char* one, const char* many)
{
    return std::to_string(count) + " " + (count == 1 ? one : many);
}

} // namespace

std::string DiffPathName(std::string_view path)
{
    if (!NeedsQuotes(path))
        return std::string(path);
    std::string quoted = "\"";
    for (size_t i = 0; i < path.size();) {
        const unsigned char c = static_cast<unsigned char>(path[i]);
        const size_t length = c < 0x80 ? 1 : Utf8SequenceLength(path.substr(i));
        if (c < 0x80)
            AppendEscaped(quoted, c);
        else if (length == 0)
            AppendOctal(quoted, c);
        else
            quoted.append(path.substr(i, length));
        // After a byte that is not UTF-8 the next one is tried as the start of a sequence of its
        // own; the step of 1 also keeps the loop from standing still.
        i += length ? length : 1;
    }
    return quoted + "\"";
}

DiffWriter::DiffWriter(DiffForm form, FILE* out) : m_form(form), m_out(out)
{
    // Write flushes after it appends, so the buffer runs past BufferSize. The extra room takes a
    // small overrun; a larger patch still makes it grow.
    m_buffer.reserve(BufferSize + 4096);
}

DiffWriter::~DiffWriter()
{
    // The statistics are not written here, only by Finish. The stream is left open, and must still
    // be open at this point.
    Flush();
}

void DiffWriter::Write(std::string_view path, const WorkingDiff& diff)
{
    const std::string name = DiffPathName(path);
    switch (m_form) {
    case DiffForm::Patch:
        WritePatch(name, diff);
        break;
    case DiffForm::Stat:
        // The hunks are dropped, so what is held until Finish grows with the number of files and
        // not with the size of their diffs.
        m_stats.push_back({name, diff.added, diff.removed, diff.kind == WorkingDiff::Kind::Binary});
        break;
    case DiffForm::NamesOnly:
        m_buffer.append(name).append("\n");
        break;
    }
    if (m_buffer.size() >= BufferSize)
        Flush();
}

void DiffWriter::Flush()
{
    if (!m_buffer.empty())
        std::fwrite(m_buffer.data(), 1, m_buffer.size(), m_out);
    m_buffer.clear();
    // Done even with an empty buffer. Comparison::Trouble relies on it: what was found so far is
    // out before the error line is written.
    std::fflush(m_out);
}

void DiffWriter::Finish()
{
    if (m_form == DiffForm::Stat)
        WriteStats();
    Flush();
}

void DiffWriter::WritePatch(const std::string& name, const WorkingDiff& diff)
{
    if (diff.kind == WorkingDiff::Kind::Binary) {
        m_buffer.append("Binary files differ: ").append(name).append("\n");
        return;
    }
    // The tab ends the name, which may hold spaces; a tab within the name was already escaped by
    // DiffPathName.
    m_buffer.append("--- ").append(name).append("\t").append(diff.revision).append("\n");
    m_buffer.append("+++ ").append(name).append("\t").append(diff.workingTime).append("\n");
    m_buffer.append(diff.hunks);
}

// As diffstat draws it: the names in their order, padded to the longest;
// the lines changed; and a '+' a line added and a '-' a line removed,
// scaled down when the largest file's would not fit the line.
void DiffWriter::WriteStats()
{
    std::sort(m_stats.begin(), m_stats.end(),
              [](const Stat& a, const Stat& b) { return a.name < b.name; });
    size_t nameWidth = 0;
    size_t largest = 0;
    size_t added = 0;
    size_t removed = 0;
    for (const Stat& stat : m_stats) {
        nameWidth = std::max(nameWidth, stat.name.size());
        largest = std::max(largest, stat.added + stat.removed);
        added += stat.added;
        removed += stat.removed;
    }
    // The 9 columns are the space before the name, " |" and the six of "%5zu ". A longest name of
    // 20 leaves 80 - 29 = 51 for the graph; one of 75 gives 10, the inner min keeping the unsigned
    // subtraction from wrapping.
    const size_t graph = std::max(StatGraphMinimum, StatWidth - std::min(StatWidth, nameWidth + 9));
    for (const Stat& stat : m_stats) {
        m_buffer.append(" ").append(stat.name).append(nameWidth - stat.name.size(), ' ');
        m_buffer.append(" |");
        if (stat.binary) {
            m_buffer.append("binary\n");
            continue;
        }
        const size_t total = stat.added + stat.removed;
        char count[32];
        std::snprintf(count, sizeof count, "%5zu ", total);
        m_buffer.append(count);
        const bool scaled = largest > graph;
        const size_t plus = scaled ? stat.added * graph / largest : stat.added;
        // The '-' marks are what is left of the scaled total, so the two roundings cannot overrun
        // the graph: with 51 columns and a largest file of 200 lines, 100 added and 100 removed
        // draw 25 '+' and 26 '-'. A file of 3 lines draws none there.
        const size_t marks = scaled ? total * graph / largest : total;
        m_buffer.append(plus, '+').append(marks - plus, '-').append("\n");
    }
    m_buffer.append(" ").append(Plural(m_stats.size(), "file changed", "files changed"));
    if (added > 0)
        m_buffer.append(", ").append(Plural(added, "insertion(+)", "insertions(+)"));
    if (removed > 0)
        m_buffer.append(", ").append(Plural(removed, "deletion(-)", "deletions(-)"));
    m_buffer.append("\n");
}
