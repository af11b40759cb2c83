// The status listing's three forms: aligned lines, NUL-ended records and
// JSON lines.

#include "RowWriter.h"

#include "CliText.h"
#include "JsonText.h"
#include "RowStatus.h"

#include <wx/intl.h>

#include <algorithm>
#include <cstring>

namespace {

// What is gathered before it goes to the stream at once, and how long
// rows may wait for more while a slow folder is read.
const size_t BufferSize = 64 * 1024;
const auto FlushInterval = std::chrono::milliseconds(100);

// The word as the user reads it, in UTF-8.
std::string Translated(const char* word)
{
    return std::string(wxGetTranslation(word).utf8_str());
}

// How many characters a UTF-8 text shows, a byte for each one that is not
// UTF-8.
size_t ShownWidth(std::string_view text)
{
    size_t width = 0;
    for (size_t i = 0; i < text.size(); ++width) {
        const size_t length = Utf8SequenceLength(text.substr(i));
        i += length ? length : 1;
    }
    return width;
}

void AppendJsonOrNull(std::string& out, const std::string& value)
{
    if (value.empty())
        out += "null";
    else
        AppendJsonString(out, value);
}

} // namespace

RowWriter::RowWriter(RowFormat format, RowPlace place, TextSink sink)
    : m_format(format), m_place(std::move(place)), m_sink(std::move(sink)),
      m_lastFlush(std::chrono::steady_clock::now() - FlushInterval)
{
    m_buffer.reserve(BufferSize + 4096);
    for (size_t i = 0; i < StatusWordCount; ++i) {
        m_translated.push_back(Translated(StatusWords[i]));
        m_statusWidth = std::max(m_statusWidth, ShownWidth(m_translated.back()));
    }
}

const std::string& RowWriter::TranslatedWord(const char* word) const
{
    for (size_t i = 0; i < StatusWordCount; ++i)
        if (std::strcmp(StatusWords[i], word) == 0)
            return m_translated[i];
    return m_translated.back();
}

RowWriter::~RowWriter()
{
    Flush();
}

void RowWriter::Write(std::string_view path, const FileRow& row)
{
    switch (m_format) {
    case RowFormat::Plain:
        WritePlain(path, row);
        break;
    case RowFormat::Nul:
        WriteNul(path, row);
        break;
    case RowFormat::Json:
        WriteJson(path, row);
        break;
    }
    if (m_buffer.size() >= BufferSize)
        Flush();
}

void RowWriter::Flush()
{
    if (!m_buffer.empty())
        m_sink(std::move(m_buffer));
    m_buffer.clear();
    m_buffer.reserve(BufferSize + 4096);
    m_lastFlush = std::chrono::steady_clock::now();
}

void RowWriter::FlushIfDue()
{
    if (!m_buffer.empty() && std::chrono::steady_clock::now() - m_lastFlush >= FlushInterval)
        Flush();
}

// The text, then blanks to the column's width and two more; the column
// widens for a longer text.
void RowWriter::Pad(std::string_view text, size_t& width)
{
    const size_t shown = ShownWidth(text);
    width = std::max(width, shown);
    m_buffer.append(text);
    m_buffer.append(width - shown + 2, ' ');
}

void RowWriter::WritePlain(std::string_view path, const FileRow& row)
{
    static const std::string none = "-";
    Pad(TranslatedWord(StatusWord(row)), m_statusWidth);
    Pad(row.head.empty() ? none : row.head, m_revisionWidth);
    Pad(row.lockHolder.empty() ? none : LockText(row), m_lockWidth);
    m_buffer.append(m_place.prefix);
    m_buffer.append(path);
    if (const wxString reason = StatusReason(row); !reason.empty())
        m_buffer.append("  (").append(reason.utf8_str()).append(")");
    m_buffer += '\n';
}

void RowWriter::WriteNul(std::string_view path, const FileRow& row)
{
    m_buffer.append(StatusWord(row));
    m_buffer += '\t';
    m_buffer.append(row.head);
    m_buffer += '\t';
    m_buffer.append(LockText(row));
    m_buffer += '\t';
    m_buffer.append(m_place.prefix);
    m_buffer.append(path);
    m_buffer += '\0';
}

void RowWriter::WriteJson(std::string_view path, const FileRow& row)
{
    m_buffer += "{\"place\":";
    AppendJsonString(m_buffer, m_place.given);
    m_buffer += ",\"path\":";
    AppendJsonString(m_buffer, path);
    m_buffer += ",\"status\":";
    AppendJsonString(m_buffer, StatusWord(row));
    m_buffer += ",\"revision\":";
    AppendJsonOrNull(m_buffer, row.head);
    m_buffer += ",\"locker\":";
    AppendJsonOrNull(m_buffer, row.lockHolder);
    m_buffer += ",\"lock_revision\":";
    AppendJsonOrNull(m_buffer, row.lockHolder.empty() ? std::string() : row.lockRevision);
    m_buffer += ",\"reason\":";
    AppendJsonOrNull(m_buffer, std::string(StatusReason(row, false).utf8_str()));
    m_buffer += "}\n";
}
