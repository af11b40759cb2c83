// What a place may call its files: the names and folders another machine
// sends, checked before this program makes paths of them, and what is
// said of what it sends.

#ifndef KESTROW_CORE_PLACENAMES_H
#define KESTROW_CORE_PLACENAMES_H

#include <cstddef>
#include <string>
#include <string_view>

// Whether name is one entry of a folder: not empty, not "." or "..", with
// no '/' and no NUL byte. Only such a name, put below a folder, stays in it.
bool IsPlainName(std::string_view name);

// Whether folder is a folder below the listed one, as rows name it: plain
// names (IsPlainName) joined by single '/', with none before or after
// them; "" is the listed folder itself.
bool IsPlainFolder(std::string_view folder);

// The sentences that refuse what a place (named as the window names it,
// "web1" or "alice@web1") sent: a file name, or a folder, that is not
// plain, and a file name sent twice for one folder. The name is shown as
// the windows show texts, cut after MaxShownCharacters.
std::string RefusedFileName(const std::string& place, const std::string& name);
std::string RefusedFolder(const std::string& place, const std::string& folder);
std::string FileNamedTwice(const std::string& place, const std::string& path);

// What a place said in its own words (a refusal of its agent, what its
// tools said) as the place's: "web1 says: ...", the words cut after
// MaxShownCharacters, so that no text of another machine passes for one
// of this program's.
std::string PlaceSays(const std::string& place, const std::string& words);

// How many characters of a place's words or names are shown; "..." marks
// what was cut.
const size_t MaxShownCharacters = 500;

#endif
