// The RCS keywords of files: how an archive expands them, and a line that
// asks for them in a working file.

#ifndef KESTROW_CORE_KEYWORDWORK_H
#define KESTROW_CORE_KEYWORDWORK_H

#include "RcsTools.h"
#include "WorkingDirectory.h"

#include <wx/string.h>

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

#endif
