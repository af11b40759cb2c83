// The RCS keywords of files: how an archive expands them, and a line that
// asks for them in a working file.

#ifndef KESTROW_CORE_KEYWORDWORK_H
#define KESTROW_CORE_KEYWORDWORK_H

#include "RcsTools.h"
#include "WorkingDirectory.h"

#include <wx/string.h>

#include <string>
#include <vector>

// The keyword modes an archive may have, as rcs -k names them, in the
// order the keyword mode dialog offers them: kv (the default), kvl, k,
// o, b, v.
const std::vector<wxString>& KeywordModes();

// Sets each file's archive to the keyword mode (rcs -kMODE, one run over
// many files); the working files are left as they are. A mode that is
// none of KeywordModes is refused and nothing runs.
ToolProblems SetKeywordMode(const ToolSettings& settings, const std::vector<FileTarget>& files,
                            const wxString& mode);

// How a comment line is written in a file: what opens it, and what
// closes it ("" for a comment that runs to the line's end).
struct CommentSyntax
{
    std::string open;
    std::string close;
};

// The comment syntax of a file: by its name's extension (# for shell
// scripts and configuration files, // for C++, /* */ for C, ; for INI,
// <!-- --> for XML and HTML), or by its first line ("#!" a script,
// "<?xml" XML). An empty opening when neither says it.
CommentSyntax CommentSyntaxOf(const wxString& name, const std::string& firstLine);

// The text with a comment line holding $Id$ put at its top, in syntax,
// with the text's own line ending: after a "#!" line or an XML declaration
// (which must stay first), and after a byte order mark.
std::string WithIdLine(const std::string& text, const CommentSyntax& syntax);

// Puts a comment line holding $Id$ at the top of each working file, as
// WithIdLine does, so that the next check-in expands it. The new text is
// written beside the file and renamed over it; its owner, group and mode
// are kept as the user may. Refused, with the reason, for a file that
// holds an $Id$ keyword already, whose comment syntax is not known, that is
// stored as binary, read-only, or cannot be read or written.
ToolProblems InsertIdLines(const std::vector<FileTarget>& files);

#endif
