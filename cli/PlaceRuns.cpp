// The places elsewhere read on a few threads, their steps queued a place
// each and taken on the command's thread in the places' order.

#include "PlaceRuns.h"

#include "CliText.h"

#include <algorithm>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>

namespace {

// The steps of every place, as they are handed over and taken.
class Lanes
{
public:
    // All lanes are made here and the vector never grows, so the reference Take holds to its lane
    // stays valid while readers fill others.
    explicit Lanes(size_t places) : m_lanes(places) {}

    void Hand(size_t place, std::function<void()> step)
    {
        const std::lock_guard<std::mutex> lock(m_mutex);
        m_lanes[place].steps.push_back(std::move(step));
        // One condition serves all lanes, so a step for another place may wake Take; its predicate
        // then sends it back to waiting.
        m_came.notify_all();
    }

    void Done(size_t place)
    {
        const std::lock_guard<std::mutex> lock(m_mutex);
        m_lanes[place].done = true;
        m_came.notify_all();
    }

    // Runs the place's steps as they come, until it is done and none is left.
    void Take(size_t place)
    {
        Lane& lane = m_lanes[place];
        std::unique_lock<std::mutex> lock(m_mutex);
        for (;;) {
            m_came.wait(lock, [&lane] { return lane.done || !lane.steps.empty(); });
            // Woken with nothing queued means the place is done. Steps still queued when done is
            // set are run first, and the next round returns.
            if (lane.steps.empty())
                return;
            std::deque<std::function<void()>> steps;
            // Taken out as a batch and run unlocked, so readers can go on handing over steps
            // during a slow write; the order is kept.
            steps.swap(lane.steps);
            lock.unlock();
            for (const std::function<void()>& step : steps)
                step();
            // Frees the steps and the text they own before the lock is taken again.
            steps.clear();
            lock.lock();
        }
    }

private:
    struct Lane
    {
        std::deque<std::function<void()>> steps;
        bool done = false;
    };

    std::mutex m_mutex;
    std::condition_variable m_came;
    std::vector<Lane> m_lanes;
};

class LaneSteps : public PlaceSteps
{
public:
    LaneSteps(Lanes& lanes, size_t place) : m_lanes(lanes), m_place(place) {}
    void Hand(std::function<void()> step) override { m_lanes.Hand(m_place, std::move(step)); }

private:
    Lanes& m_lanes;
    size_t m_place;
};

} // namespace

void ReadPlaces(const std::vector<CommandPlace>& places, unsigned jobs,
                const std::function<void(size_t place)>& readHere,
                const std::function<void(size_t place, PlaceSteps& steps)>& readElsewhere)
{
    std::vector<size_t> elsewhere;
    for (size_t i = 0; i < places.size(); ++i)
        if (places[i].elsewhere)
            elsewhere.push_back(i);
    Lanes lanes(places.size());
    std::mutex taking;
    size_t next = 0;
    std::vector<std::thread> readers;
    // At least one reader if any place is elsewhere, since Take would otherwise wait forever: with
    // 3 such places, jobs 0 gives 1 thread and jobs 8 gives 3.
    const size_t threads = std::min<size_t>(std::max(jobs, 1u), elsewhere.size());
    for (size_t i = 0; i < threads; ++i)
        readers.emplace_back([&] {
            for (;;) {
                size_t place;
                {
                    // The test and the increment share one lock, so no two readers get the same
                    // place.
                    const std::lock_guard<std::mutex> lock(taking);
                    if (next == elsewhere.size())
                        return;
                    place = elsewhere[next++];
                }
                LaneSteps steps(lanes, place);
                readElsewhere(place, steps);
                // Comes after the place's last step; without it Take would never return.
                lanes.Done(place);
            }
        });
    for (size_t i = 0; i < places.size(); ++i) {
        if (places[i].elsewhere)
            lanes.Take(i);
        else
            readHere(i);
    }
    // A reader may still be running after its last Done. It uses the locals above, and destroying
    // an unjoined thread would end the program.
    for (std::thread& reader : readers)
        reader.join();
}

void PlaceOutput::Write(std::string text, bool shown)
{
    if (text.empty())
        return;
    // The stream is copied so that the step does not capture this, and can run after the
    // PlaceOutput is gone.
    FILE* out = m_out;
    auto write = [out, shown, text = std::move(text)] {
        if (shown)
            WriteShown(out, text);
        else
            std::fwrite(text.data(), 1, text.size(), out);
        std::fflush(out);
    };
    if (!m_steps)
        return write();
    m_steps->Hand(std::move(write));
}

void PlaceOutput::Say(std::string line)
{
    FILE* err = m_err;
    auto say = [err, line = std::move(line)] { SayError(err, line); };
    if (!m_steps)
        return say();
    // Uses the same queue as Write, so a place's error lines and text keep the order they were
    // given in.
    m_steps->Hand(std::move(say));
}
