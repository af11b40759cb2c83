// Archive paths, versioned names and tag names as the RCS tools have them.

#include "RcsNames.h"

#include "TextBytes.h"

#include <climits>
#include <cstring>

// Derives names by text alone, except that the archive search asks the file system through
// find_archive. Working names and lock names both cut the archive suffix through
// archive_working_name_length, so the two stay in step. A search that finds no regular file ends
// in an empty string.
wxString ArchivePath(const wxString& filename, const wxString& path)
{
    wxString prefix;
    if (!path.empty())
        prefix = path.EndsWith("/") ? path : path + "/";

    wxString base = filename;
    const int slash = filename.Find('/', true);
    if (slash != wxNOT_FOUND) {
        base = filename.Mid(slash + 1);
        const wxString dir = filename.Left(slash + 1);
        // With path "/w", "sub/a.c" is searched as "a.c" under "/w/sub/"; an absolute name drops
        // path.
        prefix = filename.StartsWith("/") ? dir : prefix + dir;
    }
    char archive[PATH_MAX];
    if (find_archive(ToBytes(prefix), ToBytes(base), archive, sizeof archive) != ARCHIVE_FOUND_FILE)
        return wxString();
    return FromBytes(archive);
}

wxString ArchiveFolderOf(const wxString& dir)
{
    return dir + "/" + ARCHIVE_FOLDER;
}

std::string ArchiveFolderOf(const std::string& dir)
{
    return dir + "/" + ARCHIVE_FOLDER;
}

std::string WorkingName(const std::string& entry)
{
    if (IsLockFileName(entry))
        return entry.substr(1, entry.size() - 2);
    return entry.substr(0, archive_working_name_length(entry.data(), entry.size()));
}

bool IsLockFileName(const std::string& entry)
{
    // The size test rejects ",,", so WorkingName cuts at least one character from between the
    // commas.
    return entry.size() > 2 && entry.front() == ',' && entry.back() == ',';
}

std::string LockFileOf(const std::string& archivePath)
{
    const size_t slash = archivePath.rfind('/');
    const size_t start = slash == std::string::npos ? 0 : slash + 1;
    const std::string entry = archivePath.substr(start);
    // "/w/RCS/main.c,v" gives "/w/RCS/,main.c,".
    return archivePath.substr(0, start) + "," +
           entry.substr(0, archive_working_name_length(entry.data(), entry.size())) + ",";
}

wxString CreateVersionedName(const wxString& filename, const wxString& version)
{
    const int dot = filename.Find('.', true);
    // ".profile" at 1.2 becomes ".profile-1.2", not "-1.2.profile".
    if (dot == wxNOT_FOUND || dot == 0)
        return filename + "-" + version;
    return filename.Left(dot) + "-" + version + filename.Mid(dot);
}

bool IsAcceptedTagName(const wxString& name)
{
    const wxScopedCharBuffer bytes = name.utf8_str();
    if (bytes.length() == 0)
        return false;
    for (size_t i = 0; i < bytes.length(); ++i) {
        const unsigned char c = static_cast<unsigned char>(bytes[i]);
        // The test is per byte, not per character: "À" is C3 80 and fails on its second byte,
        // while "é" is C3 A9 and passes.
        if (c <= 0x20 || (c >= 0x7F && c <= 0x9F) || std::strchr("$,.:;@", c))
            return false;
    }
    return true;
}
