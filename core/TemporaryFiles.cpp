// The private directory of the run's temporary copies, and their folders.

#include "TemporaryFiles.h"

#include "TextBytes.h"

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

wxString AbsolutePath(const wxString& path)
{
    return path.StartsWith("/") ? path : wxGetCwd() + "/" + path;
}

// A new directory in parent, private to this user; a path that does not
// exist when none can be made.
wxString MakeDirectoryIn(const wxString& parent, const wxString& prefix)
{
    wxCharBuffer pattern = ToBytes(parent + "/" + prefix + "XXXXXX");
    if (!mkdtemp(pattern.data()))
        return parent + "/" + prefix + "unavailable";
    return FromBytes(pattern.data());
}

const wxString& PrivateDirectory()
{
    PrivateTemporaryDirectory& dir = TemporaryDirectory();
    const wxString base = TemporaryBase();
    if (dir.path.empty() || dir.base != base || !wxDirExists(dir.path)) {
        RemoveTemporaryDirectory();
        dir.base = base;
        dir.path = MakeDirectoryIn(AbsolutePath(base), "kestrow-");
    }
    return dir.path;
}

} // namespace

wxString NewCopyFolder()
{
    return MakeDirectoryIn(PrivateDirectory(), "copies-");
}

void RemoveCopyFolder(const wxString& folder)
{
    std::error_code ignored;
    std::filesystem::remove_all(std::string(ToBytes(folder)), ignored);
}

void RemoveTemporaryDirectory()
{
    PrivateTemporaryDirectory& dir = TemporaryDirectory();
    if (!dir.path.empty())
        RemoveCopyFolder(dir.path);
    dir = PrivateTemporaryDirectory();
}
