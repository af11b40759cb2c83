// How archives expand the RCS keywords, set with rcs -k.

#include "KeywordWork.h"

#include "ToolBatches.h"

#include <wx/intl.h>

#include <algorithm>

const std::vector<wxString>& KeywordModes()
{
    static const std::vector<wxString> modes = {"kv", "kvl", "k", "o", "b", "v"};
    return modes;
}

ToolProblems SetKeywordMode(const ToolSettings& settings, const std::vector<FileTarget>& files,
                            const wxString& mode)
{
    ToolProblems problems;
    const std::vector<wxString>& modes = KeywordModes();
    if (std::find(modes.begin(), modes.end(), mode) == modes.end()) {
        problems.Refuse(wxString::Format(_("%s is no keyword mode"), mode));
        return problems;
    }
    RunBatches(settings, "rcs",
               GroupRuns({EveryFile(ToolArguments({"-q", "-k" + mode}), files.size())},
                         PathArguments(files)),
               problems);
    return problems;
}
