// Reading and applying a threshold range of the Monitoring Plugins.

#include "PluginRange.h"

#include <clocale>
#include <cstdlib>
#include <cstring>

namespace {

// A decimal number, with a sign, a fraction and an exponent, written
// whole: nothing else strtod reads (no "inf", no hexadecimal).
bool ReadNumber(const std::string& text, double& value)
{
    if (text.empty() || text.find_first_not_of("+-.0123456789eE") != std::string::npos)
        return false;
    // strtod reads the locale's decimal point; the ranges are written with
    // a full stop whatever the language.
    std::string written = text;
    const char* point = std::localeconv()->decimal_point;
    if (std::strcmp(point, ".") != 0) {
        const size_t at = written.find('.');
        if (at != std::string::npos)
            written.replace(at, 1, point);
    }
    char* end = nullptr;
    value = std::strtod(written.c_str(), &end);
    return end && *end == '\0';
}

} // namespace

bool ParsePluginRange(const std::string& text, PluginRange& range)
{
    range = PluginRange();
    range.text = text;
    if (text.empty())
        return true;
    std::string rest = text;
    if (rest[0] == '@') {
        range.inside = true;
        rest.erase(0, 1);
    }
    const size_t colon = rest.find(':');
    if (colon == std::string::npos)
        return ReadNumber(rest, range.end) && range.end >= 0;
    const std::string start = rest.substr(0, colon);
    const std::string end = rest.substr(colon + 1);
    if (start == "~")
        range.fromMinusInfinity = true;
    else if (!start.empty() && !ReadNumber(start, range.start))
        return false;
    if (end.empty())
        range.toInfinity = true;
    else if (!ReadNumber(end, range.end))
        return false;
    return range.fromMinusInfinity || range.toInfinity || range.start <= range.end;
}

bool Alerts(const PluginRange& range, double value)
{
    if (range.text.empty())
        return false;
    const bool within = (range.fromMinusInfinity || value >= range.start) &&
                        (range.toInfinity || value <= range.end);
    return range.inside ? within : !within;
}
