/*
 * Finds archives, derives names for saved revisions, checks tag names and reads or changes file
 * modes. Paths go through ToBytes before they reach find_archive, stat or chmod, and a found
 * archive path returns through FromBytes. The functions keep no state of their own between calls.
 */
#include "rcsfuncs.h"

#include <wx/filefn.h>
#include <wx/filename.h>

#include <climits>
#include <cstdlib>
#include <cstring>
#include <sys/stat.h>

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
        // For src/main.c under /work, the prefix becomes /work/src/ and the base main.c.
        prefix = filename.StartsWith("/") ? dir : prefix + dir;
    }
    char archive[PATH_MAX];
    if (find_archive(ToBytes(prefix), ToBytes(base), archive, sizeof archive) != ARCHIVE_FOUND_FILE)
        return wxString();
    return FromBytes(archive);
}

wxString CreateVersionedName(const wxString& filename, const wxString& version)
{
    const int dot = filename.Find('.', true);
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
        // The range up to 0x9F also hits UTF-8 continuation bytes: À (C3 80) is refused, é (C3 A9)
        // passes.
        if (c <= 0x20 || (c >= 0x7F && c <= 0x9F) || std::strchr("$,.:;@", c))
            return false;
    }
    return true;
}

bool IsRegularFile(const wxString& path)
{
    struct stat st;
    return stat(ToBytes(path), &st) == 0 && S_ISREG(st.st_mode);
}

void AddWritePermission(const wxString& path)
{
    // The umask can be read only by setting it, so it is put back at once. With mask 022, mode
    // 0444 becomes 0644.
    const mode_t mask = umask(0);
    umask(mask);
    const wxCharBuffer bytes = ToBytes(path);
    struct stat st;
    if (stat(bytes, &st) == 0)
        chmod(bytes, (st.st_mode & 07777) | (0222 & ~mask));
}

wxCharBuffer ToBytes(const wxString& text)
{
    wxCharBuffer bytes = text.fn_str();
    return bytes.data() ? bytes : wxCharBuffer("");
}

wxString FromBytes(const char* bytes)
{
    return wxString(bytes, *wxConvFileName);
}
