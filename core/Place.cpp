// The files of this machine, listed and watched by this program.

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

LocalPlace::~LocalPlace()
{
    const std::lock_guard<std::mutex> lock(m_mutex);
    EndWatch();
    if (m_ended.joinable())
        m_ended.join();
}

// The listing ends on its own thread, and gives up its notices there (the
// system takes a while to): the next listing need not wait for it. The
// one that ended before is waited for now, long since done.
void LocalPlace::EndWatch()
{
    if (m_listing)
        m_listing->Stop();
    m_listing.reset();
    if (m_ended.joinable())
        m_ended.join();
    m_ended = std::move(m_watch);
}

// The listing before is given up first, so that one listing at a time is
// watched. A listing stopped by its reader is watched as far as it went;
// one given up for the next is not.
std::string LocalPlace::List(const std::string& dir, const WalkSteps& steps,
                             const RowUpdates& updates)
{
    auto listing = std::make_shared<LiveListing>(dir, steps.subfolders, updates);
    {
        const std::lock_guard<std::mutex> lock(m_mutex);
        EndWatch();
        m_listing = listing;
        listing->InUse(m_inUse);
    }
    listing->List(steps);
    const std::lock_guard<std::mutex> lock(m_mutex);
    if (m_listing == listing && !listing->Stopped())
        m_watch = std::thread([listing] { listing->Watch(); });
    return std::string();
}

std::shared_ptr<LiveListing> LocalPlace::Listing() const
{
    const std::lock_guard<std::mutex> lock(m_mutex);
    return m_listing;
}

void LocalPlace::ReadAgain(const std::vector<std::string>& files)
{
    if (const std::shared_ptr<LiveListing> listing = Listing())
        listing->ReadAgain(files);
}

void LocalPlace::InUse(bool inUse)
{
    std::shared_ptr<LiveListing> listing;
    {
        const std::lock_guard<std::mutex> lock(m_mutex);
        m_inUse = inUse;
        listing = m_listing;
    }
    if (listing)
        listing->InUse(inUse);
}

size_t LocalPlace::Unwatched() const
{
    const std::shared_ptr<LiveListing> listing = Listing();
    return listing ? listing->Unwatched() : 0;
}
