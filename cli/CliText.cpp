// Messages of the command line, in the user's language, paths as bytes.

#include "CliText.h"

std::string Filled(const wxString& format, std::initializer_list<std::string> values)
{
    const std::string text(format.utf8_str());
    std::string filled;
    size_t from = 0;
    for (const std::string& value : values) {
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

void SayError(FILE* err, const std::string& line)
{
    std::fprintf(err, "kestrow-cli: %s\n", line.c_str());
}

void Say(FILE* out, const wxString& text)
{
    std::fputs(text.utf8_str(), out);
}
