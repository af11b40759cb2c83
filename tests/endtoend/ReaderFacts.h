// What the reader scripts print, one fact per line, read back for the tests.

#ifndef KESTROW_TESTS_READERFACTS_H
#define KESTROW_TESTS_READERFACTS_H

#include <map>
#include <sstream>
#include <string>

// What a reader printed: each line's first word, and the rest of each
// line that began with it.
using Facts = std::multimap<std::string, std::string>;

inline Facts ReadFacts(const std::string& output)
{
    Facts facts;
    std::istringstream lines(output);
    for (std::string line; std::getline(lines, line);) {
        const size_t blank = line.find(' ');
        if (blank != std::string::npos)
            facts.emplace(line.substr(0, blank), line.substr(blank + 1));
    }
    return facts;
}

// Whether the reader printed key with exactly this value.
inline bool Has(const Facts& facts, const std::string& key, const std::string& value)
{
    const auto range = facts.equal_range(key);
    for (auto it = range.first; it != range.second; ++it)
        if (it->second == value)
            return true;
    return false;
}

#endif
