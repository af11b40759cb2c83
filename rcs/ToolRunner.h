// Starting the RCS tools and the comparison program.

#ifndef KESTROW_RCS_TOOLRUNNER_H
#define KESTROW_RCS_TOOLRUNNER_H

#include <wx/arrstr.h>
#include <wx/string.h>

#include <functional>
#include <string>

// Starting the RCS tools and the comparison program. Programs are always
// given as an argument vector: no shell ever sees a path, a message or a tag
// name, and every argument reaches the program whole. Nothing here shows a
// message; the callers decide what the user is told.

// What one tool run left behind.
struct ToolRun
{
    // The exit status (128 + the signal number when a signal ended it), or
    // -1 when the tool could not be started or its output could not be read.
    long status = -1;
    // Standard output and standard error, one element per line, without the
    // line terminator; a last line without terminator counts when not empty.
    wxArrayString output;
    wxArrayString errors;
};

// Runs toolDir + "/" + tool with the arguments and waits for it. The program
// file is executed directly (no search of PATH) and must be an executable
// regular file; otherwise nothing is started and the status is -1. The tool
// inherits the environment and the current directory, reads input as its
// standard input (an empty one unless given), and no events are handled
// while it runs. With outputLine, each line of standard output goes there
// as soon as the tool has written it (output stays empty), so that a long
// output is read while the tool still writes.
ToolRun RunTool(const wxString& toolDir, const wxString& tool, const wxArrayString& arguments,
                const std::function<void(const wxString&)>& outputLine = {},
                const std::string& input = std::string());

// Splits a command setting into words as a Unix shell would: blanks and tabs
// separate, single or double quotes group, a backslash takes the next
// character literally.
wxArrayString SplitCommandWords(const wxString& command);

// The executable regular file that a command's first word names: the word
// itself when it holds a slash, else the first match along PATH. Empty when
// there is none.
wxString FindProgram(const wxString& word);

// Starts the program named by words[0] (see FindProgram) with the other
// words as its arguments, without waiting for it. Returns the child's process
// id, or 0 when nothing was started. onExit, when given, is called on the
// event loop's thread once the program has ended.
long StartProgram(const wxArrayString& words, std::function<void()> onExit = {});

#endif
