// The waits between tries to reach a lost place again.

#include "Reconnects.h"

#include <algorithm>

// Keeps a retry schedule without a timer or clock of its own: callers pass in the time, Plan sets
// the next try, and Due hands it out once.
Reconnects::Policy Reconnects::Usual()
{
    using std::chrono::seconds;
    return {{seconds(0), seconds(5), seconds(10), seconds(30), seconds(60)}, 8, seconds(60)};
}

void Reconnects::Reached(Clock::time_point now)
{
    // m_tries is left as it is: Lost resets it later if the connection lasted.
    m_reached = now;
    m_next.reset();
    m_givenUp = false;
}

void Reconnects::Lost(Clock::time_point now)
{
    if (m_reached && now - *m_reached >= m_policy.lasting)
        m_tries = 0;
    m_reached.reset();
    Plan(now);
}

void Reconnects::Failed(Clock::time_point now)
{
    Plan(now);
}

void Reconnects::Plan(Clock::time_point now)
{
    // Empty waits must stop here, or size() - 1 below would wrap round.
    if (m_tries >= m_policy.tries || m_policy.waits.empty()) {
        m_givenUp = true;
        m_next.reset();
        return;
    }
    // Usual() gives waits of 0, 5, 10, 30, then 60 seconds four times; a ninth plan in a row gives
    // up.
    m_next = now + m_policy.waits[std::min(m_tries, m_policy.waits.size() - 1)];
    ++m_tries;
}

bool Reconnects::Due(Clock::time_point now)
{
    if (!m_next || now < *m_next)
        return false;
    m_next.reset();
    return true;
}

void Reconnects::TryAgain(Clock::time_point now)
{
    m_tries = 0;
    m_givenUp = false;
    m_reached.reset();
    Plan(now);
}

void Reconnects::Forget()
{
    m_tries = 0;
    m_givenUp = false;
    m_next.reset();
    m_reached.reset();
}
