// The command line's messages: translated texts with the user's words and
// paths put in as the bytes they are.

#ifndef KESTROW_CLI_CLITEXT_H
#define KESTROW_CLI_CLITEXT_H

#include <wx/string.h>

#include <cstdio>
#include <initializer_list>
#include <string>

// The text in UTF-8 with each "%s" replaced by the next of values, in order.
std::string Filled(const wxString& format, std::initializer_list<std::string> values);

// Why getopt refused the option it read last, as the user wrote it:
// options numbered below firstLongOnly are letters; valueMissing says that
// the option takes a value, which was not given.
std::string OptionRefusal(char** argv, int firstLongOnly, bool valueMissing);

// Writes "kestrow-cli: " and the line to err, as WriteShown writes.
void SayError(FILE* err, const std::string& line);

// Writes bytes (what the plain forms say of files and archives) to a
// stream: as they are, unless the stream is a terminal, which gets their
// control characters escaped (VisibleBytes: \x1b, \u202e), as ls shows
// names, so that a name or a log message cannot move the cursor, clear
// the screen, retitle the terminal or turn the line round.
void WriteShown(FILE* out, const std::string& bytes);

// Writes a text in UTF-8 to a stream.
void Say(FILE* out, const wxString& text);

#endif
