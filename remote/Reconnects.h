// When a place that was lost is tried again, and when it is given up.

#ifndef KESTROW_REMOTE_RECONNECTS_H
#define KESTROW_REMOTE_RECONNECTS_H

#include <chrono>
#include <cstddef>
#include <optional>
#include <vector>

// A lost place is tried again at once, then after waits that grow (5, 10,
// 30, then 60 seconds each time), as long-lived remote connections back
// off; after a number of tries in a row that came to nothing it is given
// up, until the user asks again. A connection counts as back only once it
// has lasted a while: one lost as soon as it is made (an agent that drops
// the connection right after its greeting) goes on backing off, so that a
// broken server costs a few logins, not one a second.
class Reconnects
{
public:
    using Clock = std::chrono::steady_clock;

    struct Policy
    {
        std::vector<Clock::duration> waits; // before each try; the last one repeats
        size_t tries = 0;                   // in a row, before the place is given up
        Clock::duration lasting{};          // how long a connection lasts to count as back
    };

    // 0, 5, 10, 30, 60 seconds; given up after eight tries; back once a
    // connection lasted a minute.
    static Policy Usual();

    explicit Reconnects(Policy policy = Usual()) : m_policy(std::move(policy)) {}

    // The place was reached at now.
    void Reached(Clock::time_point now);
    // The place, reached before, was lost at now: a try is planned, or,
    // when it keeps being lost as soon as it is reached, it is given up.
    void Lost(Clock::time_point now);
    // A try came to nothing at now: the next is planned, or the place is
    // given up.
    void Failed(Clock::time_point now);
    // Whether a try is due at now. Once it says so, the try is under way:
    // nothing more is due until it is reached, lost or failed.
    bool Due(Clock::time_point now);
    bool GivenUp() const { return m_givenUp; }
    // The user asks for the place again: a try is due at once, the tries
    // counted anew.
    void TryAgain(Clock::time_point now);
    // Nothing is to be reached any more (another place was opened).
    void Forget();

private:
    void Plan(Clock::time_point now);

    Policy m_policy;
    size_t m_tries = 0; // since the place was last back
    std::optional<Clock::time_point> m_next;
    std::optional<Clock::time_point> m_reached;
    bool m_givenUp = false;
};

#endif
