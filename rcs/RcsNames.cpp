// Archive paths, versioned names and tag names as the RCS tools have them.

#include "RcsNames.h"

#include "TextBytes.h"
#include "ToolRunner.h"

#include <climits>
#include <cstring>

// Converts between the names of working files, archives, lock files and revision copies, and
// checks tag names. ArchivePath splits the name at its last slash and lets find_archive look for
// the base in the folder: "sub/main.c" with path "/src" is looked for as "main.c" in "/src/sub/".
// WorkingName and LockFileOf both cut an entry by archive_working_name_length, so they agree on
// the working file's name.
std::string ArchivePath(const std::string& filename, const std::string& path)
{
    std::string prefix;
    if (!path.empty())
        prefix = path.back() == '/' ? path : path + "/";

    std::string base = filename;
    const size_t slash = filename.rfind('/');
    if (slash != std::string::npos) {
        base = filename.substr(slash + 1);
        const std::string dir = filename.substr(0, slash + 1);
        prefix = filename.front() == '/' ? dir : prefix + dir;
    }
    char archive[PATH_MAX];
    if (find_archive(prefix.c_str(), base.c_str(), archive, sizeof archive) != ARCHIVE_FOUND_FILE)
        return std::string();
    return archive;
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
    // Tested first, as a lock name carries a comma at both ends: ",main.c," has 8 characters, and
    // the 6 from index 1 are "main.c".
    if (IsLockFileName(entry))
        return entry.substr(1, entry.size() - 2);
    return entry.substr(0, archive_working_name_length(entry.data(), entry.size()));
}

bool IsLockFileName(const std::string& entry)
{
    // The size test rules out "," and ",,", which hold no name between the commas.
    return entry.size() > 2 && entry.front() == ',' && entry.back() == ',';
}

std::string LockFileOf(const std::string& archivePath)
{
    const size_t slash = archivePath.rfind('/');
    const size_t start = slash == std::string::npos ? 0 : slash + 1;
    const std::string entry = archivePath.substr(start);
    return archivePath.substr(0, start) + "," +
           entry.substr(0, archive_working_name_length(entry.data(), entry.size())) + ",";
}

std::string CreateVersionedName(const std::string& filename, const wxString& version)
{
    const std::string revision = TextWord(version);
    const size_t dot = filename.rfind('.');
    // ".profile" and 1.4 give ".profile-1.4"; with several dots the last counts, so "a.tar.gz"
    // gives "a.tar-1.4.gz".
    if (dot == std::string::npos || dot == 0)
        return filename + "-" + revision;
    return filename.substr(0, dot) + "-" + revision + filename.substr(dot);
}

bool IsAcceptedTagName(const wxString& name)
{
    const wxScopedCharBuffer bytes = name.utf8_str();
    if (bytes.length() == 0)
        return false;
    for (size_t i = 0; i < bytes.length(); ++i) {
        const unsigned char c = static_cast<unsigned char>(bytes[i]);
        // Bytes are tested, not characters: "é" (C3 A9) passes, while "À" (C3 80) is refused for
        // its second byte. strchr would also match a zero byte, but the first test has already
        // caught that.
        if (c <= 0x20 || (c >= 0x7F && c <= 0x9F) || std::strchr("$,.:;@", c))
            return false;
    }
    return true;
}
