#ifndef KESTROW_APP_MESSAGEHISTORY_H
#define KESTROW_APP_MESSAGEHISTORY_H

#include <wx/arrstr.h>
#include <wx/string.h>

// The last check-in messages, most recent first, kept across runs in a file
// of their own beside the settings: one message per line, with a backslash
// written as "\\", a line feed as "\n" and a carriage return as "\r", so
// that no message can break the file into other lines.

const size_t MaxMessagesKept = 20;

wxArrayString LoadMessages(const wxString& path);

// Puts the message first (an earlier copy of it goes), keeps the last
// MaxMessagesKept and writes the file anew in one replacement
// (replace_file.h). A blank message is not kept.
void RememberMessage(const wxString& path, const wxString& message);

#endif
