#include "TemporaryFiles.h"

#include "rcsfuncs.h"

#include <wx/filefn.h>
#include <wx/filename.h>

#include <cstdlib>
#include <filesystem>

namespace {

// The run's private directory and the base it was made under.
struct PrivateTemporaryDirectory
{
    wxString base;
    wxString path;
};

PrivateTemporaryDirectory& TemporaryDirectory()
{
    static PrivateTemporaryDirectory directory;
    return directory;
}

wxString TemporaryBase()
{
    const char* temp = std::getenv("TEMP");
    if (temp && *temp)
        return wxString(temp, wxConvFile);
    return wxFileName::GetTempDir();
}

wxString MakePrivateDirectory(const wxString& base)
{
    wxString absoluteBase = base;
    if (!absoluteBase.StartsWith("/"))
        absoluteBase = wxGetCwd() + "/" + absoluteBase;
    wxCharBuffer pattern = (absoluteBase + "/kestrow-XXXXXX").fn_str();
    // When no directory can be made the paths name one that does not exist,
    // so that writing a copy fails instead of landing in a shared directory.
    if (!mkdtemp(pattern.data()))
        return absoluteBase + "/kestrow-unavailable";
    return wxString(pattern.data(), wxConvFile);
}

} // namespace

wxString TemporaryPath(const wxString& filename, const wxString& version)
{
    PrivateTemporaryDirectory& dir = TemporaryDirectory();
    const wxString base = TemporaryBase();
    if (dir.path.empty() || dir.base != base || !wxDirExists(dir.path)) {
        RemoveTemporaryDirectory();
        dir.base = base;
        dir.path = MakePrivateDirectory(base);
    }
    const wxString name = version.empty() ? filename : CreateVersionedName(filename, version);
    return dir.path + "/" + name;
}

void RemoveTemporaryFiles()
{
    const PrivateTemporaryDirectory& dir = TemporaryDirectory();
    if (dir.path.empty())
        return;
    std::error_code ignored;
    for (const auto& entry :
         std::filesystem::directory_iterator(std::string(ToBytes(dir.path)), ignored))
        std::filesystem::remove_all(entry.path(), ignored);
}

void RemoveTemporaryDirectory()
{
    PrivateTemporaryDirectory& dir = TemporaryDirectory();
    if (!dir.path.empty() && wxDirExists(dir.path))
        wxFileName::Rmdir(dir.path, wxPATH_RMDIR_RECURSIVE);
    dir = PrivateTemporaryDirectory();
}
