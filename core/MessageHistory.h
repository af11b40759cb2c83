// The last check-in messages, kept across runs.

#ifndef KESTROW_CORE_MESSAGEHISTORY_H
#define KESTROW_CORE_MESSAGEHISTORY_H

#include <wx/arrstr.h>
#include <wx/string.h>

// The last check-in messages, most recent first, kept across runs in a file
// of their own beside the settings: one message per line, with a backslash
// written as "\\", a line feed as "\n" and a carriage return as "\r", so
// that no message can break the file into other lines.

const size_t MaxMessagesKept = 20;

class MessageHistory
{
public:
    // The history kept in the file at path.
    explicit MessageHistory(const wxString& path) : m_path(path) {}

    // The messages, most recent first; none when the file cannot be read.
    wxArrayString Load() const;

    // Puts the message first (an earlier copy of it goes), keeps the last
    // MaxMessagesKept and writes the file anew in one replacement
    // (replace_file.h). A blank message is not kept.
    void Remember(const wxString& message) const;

private:
    wxString m_path;
};

#endif
