// Messages of the command line, in the user's language, paths as bytes.

#include "CliText.h"

#include "TextBytes.h"

#include <wx/intl.h>

#include <getopt.h>
#include <unistd.h>

std::string Filled(const wxString& format, std::initializer_list<std::string> values)
{
    const std::string text(format.utf8_str());
    std::string filled;
    size_t from = 0;
    for (const std::string& value : values) {
        // The search resumes after the placeholder in the format, never in what was filled in, so
        // a path that itself holds "%s" is left as it is. Spare values are dropped, and a
        // placeholder without a value stays.
        const size_t at = text.find("%s", from);
        if (at == std::string::npos)
            break;
        filled.append(text, from, at - from);
        filled += value;
        from = at + 2;
    }
    filled.append(text, from, std::string::npos);
    return filled;
}

std::string OptionRefusal(char** argv, int firstLongOnly, bool valueMissing)
{
    const bool letter = optopt && optopt < firstLongOnly;
    // After a long option optind is past its word, so this is what the user typed, and
    // "--colour=3" is named "--colour". Within a word of several letters, as in -xr, optind may
    // not have moved on yet, so a letter is taken from optopt.
    const std::string written = argv[optind - 1];
    const std::string option = letter ? std::string("-") + static_cast<char>(optopt)
                                      : written.substr(0, written.find('='));
    if (valueMissing)
        return Filled(_("the option %s needs a value"), {option});
    if (letter || !optopt)
        return Filled(_("unknown option %s"), {option});
    return Filled(_("the option %s takes no value"), {option});
}

void SayError(FILE* err, const std::string& line)
{
    WriteShown(err, "kestrow-cli: " + line + "\n");
}

void WriteShown(FILE* out, const std::string& bytes)
{
    const std::string shown = isatty(fileno(out)) ? VisibleBytes(bytes) : bytes;
    std::fwrite(shown.data(), 1, shown.size(), out);
}

void Say(FILE* out, const wxString& text)
{
    std::fputs(text.utf8_str(), out);
}
