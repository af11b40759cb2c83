// The files of this machine, listed by this program.

#include "Place.h"

#include <mutex>
#include <unordered_map>

PlaceId PlaceIdOf(const std::string& key)
{
    static std::mutex guard;
    static std::unordered_map<std::string, PlaceId> numbers = {{std::string(), ThisMachine}};
    const std::lock_guard<std::mutex> lock(guard);
    return numbers.emplace(key, static_cast<PlaceId>(numbers.size())).first->second;
}

std::string LocalPlace::List(const std::string& dir, const WalkSteps& steps, const RowUpdates&)
{
    WalkTree(dir, std::string(), steps);
    return std::string();
}
