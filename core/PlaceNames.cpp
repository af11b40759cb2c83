// The names a place may send, and the sentences that say what it sent.

#include "PlaceNames.h"

#include "TextBytes.h"

#include <wx/intl.h>

namespace {

std::string Utf8(const wxString& text)
{
    // The std::string takes its copy before the temporary buffer of utf8_str() is gone.
    return std::string(text.utf8_str());
}

wxString FromUtf8(const std::string& text)
{
    // The size is passed so that a NUL byte inside does not end the text early; bytes that are not
    // valid UTF-8 give an empty string.
    return wxString::FromUTF8(text.data(), text.size());
}

// The bytes as the windows show them, cut after MaxShownCharacters.
wxString Shown(const std::string& bytes)
{
    const wxString text = ShownText(bytes);
    // A text of exactly 500 characters stays whole; one of 501 becomes its first 500 and "...",
    // 503 in all.
    return text.length() > MaxShownCharacters ? text.Left(MaxShownCharacters) + "..." : text;
}

} // namespace

bool IsPlainName(std::string_view name)
{
    // The length 2 keeps the NUL in the set searched for: taken as a C string, "/\0" would end
    // after the slash. Names such as "..." and ".profile" pass.
    return !name.empty() && name != "." && name != ".." &&
           name.find_first_of(std::string_view("/\0", 2)) == std::string_view::npos;
}

bool IsPlainFolder(std::string_view folder)
{
    if (folder.empty())
        return true;
    for (size_t start = 0;;) {
        const size_t slash = folder.find('/', start);
        // For the last part slash is npos, and substr cuts the oversized count down to what is
        // left. In "a//b" the second part is empty, and in "a/" start ends up equal to the size,
        // which substr allows and answers with an empty part; both are refused.
        if (!IsPlainName(folder.substr(start, slash - start)))
            return false;
        if (slash == std::string_view::npos)
            return true;
        start = slash + 1;
    }
}

std::string RefusedFileName(const std::string& place, const std::string& name)
{
    return Utf8(wxString::Format(_("%s sent a file name Kestrow will not use: '%s'"),
                                 FromUtf8(place), Shown(name)));
}

std::string RefusedFolder(const std::string& place, const std::string& folder)
{
    return Utf8(wxString::Format(_("%s sent a folder name Kestrow will not use: '%s'"),
                                 FromUtf8(place), Shown(folder)));
}

std::string FileNamedTwice(const std::string& place, const std::string& path)
{
    return Utf8(wxString::Format(_("%s sent the file '%s' twice; Kestrow shows it once"),
                                 FromUtf8(place), Shown(path)));
}

std::string PlaceSays(const std::string& place, const std::string& words)
{
    return Utf8(wxString::Format(_("%s says: %s"), FromUtf8(place), Shown(words)));
}
