// The last check-in messages, kept in a file of their own.

#include "MessageHistory.h"

#include "TextBytes.h"
#include "replace_file.h"

#include <fstream>

namespace {

// Messages are stored as one escaped UTF-8 line each and read back through the inverse mapping.
// Nothing is cached: Remember loads the list, moves the message to the front and replaces the
// whole file, so the file is the only state between calls.
std::string Escaped(const wxString& message)
{
    std::string out;
    for (char c : std::string(message.utf8_str())) {
        if (c == '\\')
            out += "\\\\";
        else if (c == '\n')
            out += "\\n";
        else if (c == '\r')
            out += "\\r";
        else
            out += c;
    }
    return out;
}

wxString Unescaped(const std::string& line)
{
    std::string out;
    for (size_t i = 0; i < line.size(); ++i) {
        // A backslash that ends the line has no partner and is kept as it is.
        if (line[i] != '\\' || i + 1 == line.size()) {
            out += line[i];
            continue;
        }
        const char next = line[++i];
        // Taking both characters of a pair at once keeps an escaped backslash before a plain n
        // from turning into a line feed. Any other escaped character stands for itself.
        out += next == 'n' ? '\n' : next == 'r' ? '\r' : next;
    }
    return wxString::FromUTF8(out);
}

} // namespace

wxArrayString MessageHistory::Load() const
{
    wxArrayString messages;
    std::ifstream in(ToBytes(m_path).data());
    std::string line;
    while (messages.size() < MaxMessagesKept && std::getline(in, line))
        messages.Add(Unescaped(line));
    return messages;
}

void MessageHistory::Remember(const wxString& message) const
{
    if (message.Strip(wxString::both).empty())
        return;
    wxArrayString messages = Load();
    const int earlier = messages.Index(message);
    if (earlier != wxNOT_FOUND)
        messages.RemoveAt(static_cast<size_t>(earlier));
    messages.Insert(message, 0);
    std::string text;
    // A full history of 20 that gains a new message holds 21 here, and the bound drops the oldest.
    for (size_t i = 0; i < messages.size() && i < MaxMessagesKept; ++i)
        text += Escaped(messages[i]) + '\n';
    replace_file(ToBytes(m_path), text.data(), text.size());
}
