// When a lost place is tried again: waits that grow to a minute, a place
// given up after its tries, a connection that drops as soon as it is made
// backing off as a failure does, one that lasted counting as back, and
// the user's own try.

#include "Reconnects.h"

#include <gtest/gtest.h>

namespace {

using Clock = Reconnects::Clock;
using std::chrono::milliseconds;
using std::chrono::seconds;

// The time of a test: seconds from an origin.
Clock::time_point At(double seconds)
{
    return Clock::time_point() +
           std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(seconds));
}

// The wait before the next try, found by asking when it is due, in
// tenths of a second from now; -1 when none is due within ten minutes.
double WaitFrom(Reconnects& reconnects, double now)
{
    for (int tenth = 0; tenth <= 6000; ++tenth)
        if (reconnects.Due(At(now + tenth / 10.0)))
            return tenth / 10.0;
    return -1;
}

} // namespace

TEST(ReconnectsTest, TriesThatFailWaitLongerEachTimeUntilThePlaceIsGivenUp)
{
    Reconnects reconnects;
    reconnects.Reached(At(0));
    double now = 100;
    reconnects.Lost(At(now));
    std::vector<double> waits;
    for (double wait; (wait = WaitFrom(reconnects, now)) >= 0;) {
        waits.push_back(wait);
        now += wait + 2; // the try takes two seconds to fail
        reconnects.Failed(At(now));
    }
    EXPECT_EQ(waits, (std::vector<double>{0, 5, 10, 30, 60, 60, 60, 60}));
    EXPECT_TRUE(reconnects.GivenUp());

    // The user's own try is due at once, and its tries are counted anew.
    reconnects.TryAgain(At(now + 500));
    EXPECT_FALSE(reconnects.GivenUp());
    EXPECT_EQ(WaitFrom(reconnects, now + 500), 0);
    reconnects.Failed(At(now + 501));
    EXPECT_EQ(WaitFrom(reconnects, now + 501), 5);
}

// An agent that drops the connection right after its greeting: each
// connection reached is lost at once, and the waits grow all the same.
TEST(ReconnectsTest, AConnectionLostAsSoonAsItIsMadeBacksOff)
{
    Reconnects reconnects;
    double now = 0;
    reconnects.Reached(At(now));
    std::vector<double> waits;
    for (int login = 0; login < 12 && !reconnects.GivenUp(); ++login) {
        reconnects.Lost(At(now + 0.5));
        const double wait = WaitFrom(reconnects, now + 0.5);
        if (wait < 0)
            break;
        waits.push_back(wait);
        now += 0.5 + wait + 0.5;
        reconnects.Reached(At(now));
    }
    EXPECT_EQ(waits, (std::vector<double>{0, 5, 10, 30, 60, 60, 60, 60}));
    EXPECT_TRUE(reconnects.GivenUp());
}

// A connection that lasted a minute is back: its loss is tried again at
// once, with the waits starting over.
TEST(ReconnectsTest, AConnectionThatLastedCountsAsBack)
{
    Reconnects reconnects;
    reconnects.Reached(At(0));
    reconnects.Lost(At(1));
    EXPECT_EQ(WaitFrom(reconnects, 1), 0);
    reconnects.Failed(At(2));
    EXPECT_EQ(WaitFrom(reconnects, 2), 5);
    reconnects.Reached(At(8));
    reconnects.Lost(At(70));
    EXPECT_EQ(WaitFrom(reconnects, 70), 0);

    // Another place opened: nothing more is tried.
    reconnects.Failed(At(71));
    reconnects.Forget();
    EXPECT_EQ(WaitFrom(reconnects, 71), -1);
    EXPECT_FALSE(reconnects.GivenUp());
}
