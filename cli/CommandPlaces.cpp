// Telling the places a command is given apart, and reading a list of them.

#include "CommandPlaces.h"

#include "CliText.h"

#include <wx/intl.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>

namespace {

// The line without the blanks around it and the carriage return a list
// written on another system may end its lines with.
std::string Trimmed(const std::string& line)
{
    const char* const blanks = " \t\r\n";
    const size_t first = line.find_first_not_of(blanks);
    if (first == std::string::npos)
        return std::string();
    return line.substr(first, line.find_last_not_of(blanks) - first + 1);
}

// Adds the places of the stream's lines to given; false when it could not
// be read to its end.
bool ReadPlaceLines(FILE* in, std::vector<std::string>& given, size_t& named)
{
    char* line = nullptr;
    size_t size = 0;
    ssize_t length;
    while ((length = getline(&line, &size, in)) >= 0) {
        const std::string place = Trimmed(std::string(line, static_cast<size_t>(length)));
        // Tested after trimming, so an indented # line is skipped too, as is a line of blanks.
        if (place.empty() || place.front() == '#')
            continue;
        given.push_back(place);
        ++named;
    }
    std::free(line);
    // getline returns -1 both at the end and on an error; the stream's error flag tells them
    // apart.
    return !std::ferror(in);
}

} // namespace

std::string CommandPlace::ShownPrefix() const
{
    if (!elsewhere)
        return std::string();
    RemoteAddress where = address;
    where.path.clear();
    return AddressText(where);
}

std::vector<CommandPlace> PlacesOf(const std::vector<std::string>& given)
{
    std::vector<CommandPlace> places;
    for (const std::string& text : given) {
        CommandPlace place;
        place.given = text;
        // Whatever is not a local path counts as elsewhere; a refusal is kept with its place, not
        // reported here.
        place.elsewhere = ParseAddress(text, place.address, place.refusal) != AddressKind::Local;
        places.push_back(place);
    }
    if (places.empty())
        places.push_back({".", false, {}, {}, true});
    return places;
}

std::string CheckPlacesHere(const std::vector<CommandPlace>& places, std::vector<ListedPath>& paths)
{
    // One entry for each place, so that index i means the same in both lists; those of places
    // elsewhere stay as constructed.
    paths.assign(places.size(), ListedPath());
    for (size_t i = 0; i < places.size(); ++i)
        if (!places[i].elsewhere)
            if (const int error = CheckListedPath(places[i].given, places[i].current, paths[i]))
                return Problem(places[i].given, error);
    return std::string();
}

std::string ReadPlacesFile(const std::string& file, std::vector<std::string>& given)
{
    const bool standardInput = file == "-";
    FILE* in = standardInput ? stdin : std::fopen(file.c_str(), "re");
    if (!in)
        return Filled(_("cannot read the list of places %s"), {Problem(file, errno)});
    size_t named = 0;
    const bool read = ReadPlaceLines(in, given, named);
    // Taken before fclose, which may change errno.
    const int error = errno;
    if (!standardInput)
        std::fclose(in);
    const std::string shown = standardInput ? Filled(_("(standard input)"), {}) : file;
    if (!read)
        return Filled(_("cannot read the list of places %s"), {Problem(shown, error)});
    // named counts the places of this list alone, as given may already hold others.
    if (named == 0)
        return Filled(_("the list of places %s names no place"), {shown});
    return std::string();
}

std::string TakeJobs(const char* text, unsigned& jobs)
{
    const std::string digits(text);
    errno = 0;
    // strtoul alone would take blanks, a sign and trailing words: "-1" becomes the largest value
    // and "4x" becomes 4. The test for digits refuses both. errno is cleared first because strtoul
    // sets it on overflow but does not reset it, and the bound of UINT_MAX keeps the cast below
    // from cutting the value, where 4294967296 would become 0.
    const unsigned long value = std::strtoul(text, nullptr, 10);
    if (digits.empty() || digits.find_first_not_of("0123456789") != std::string::npos ||
        errno == ERANGE || value == 0 || value > UINT_MAX)
        return Filled(_("--jobs takes a number of places from 1, not %s"), {digits});
    jobs = static_cast<unsigned>(value);
    return std::string();
}
