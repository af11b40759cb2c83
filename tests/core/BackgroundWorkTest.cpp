// Tests of the idiom for work off the window's thread.

#include "BackgroundWork.h"
#include "ConsoleLoop.h"

#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/evtloop.h>
#include <wx/time.h>

#include <chrono>
#include <functional>
#include <string>
#include <numeric>
#include <thread>

namespace {

// A job's results as the owner saw them, and the loop that delivers them.
class BackgroundWorkTest : public ::testing::Test
{
protected:
    BackgroundWork<int>::Handlers Recording()
    {
        return {[this](std::vector<int>& results) {
                    EXPECT_EQ(std::this_thread::get_id(), m_owner) << "delivered on the owner";
                    ++m_batches;
                    m_results.insert(m_results.end(), results.begin(), results.end());
                },
                [this] {
                    EXPECT_EQ(std::this_thread::get_id(), m_owner);
                    ++m_finished;
                }};
    }

    bool RunUntil(const std::function<bool()>& done, long deadline = 5000)
    {
        return RunLoopUntil(m_loop, done, deadline, [this] { ++m_turns; });
    }

    // A job that hands count numbers over, one every pause.
    static BackgroundWork<int>::Job Counting(int count, std::chrono::milliseconds pause)
    {
        return [count, pause](BackgroundWork<int>::Channel& channel) {
            for (int i = 0; i < count && !channel.Stopped(); ++i) {
                channel.Hand(i);
                std::this_thread::sleep_for(pause);
            }
        };
    }

    const std::thread::id m_owner = std::this_thread::get_id();
    wxConsoleEventLoop m_loop;
    wxEventLoopActivator m_running{&m_loop};
    std::vector<int> m_results;
    int m_turns = 0; // of the loop
    int m_batches = 0;
    int m_finished = 0;
};

} // namespace

// The results come in their order, in a few batches rather than one at a
// time, while the job still runs; the end is told once, after them.
TEST_F(BackgroundWorkTest, ResultsComeInBatchesAndTheEndOnceAfterThem)
{
    BackgroundWork<int> work(Recording());
    work.Start(Counting(60, std::chrono::milliseconds(5)));
    EXPECT_TRUE(work.Running());
    EXPECT_TRUE(RunUntil([&] { return !m_results.empty(); }));
    EXPECT_EQ(m_finished, 0) << "the first results come while the job runs";
    EXPECT_TRUE(RunUntil([&] { return m_finished == 1; }));

    std::vector<int> expected(60);
    for (int i = 0; i < 60; ++i)
        expected[static_cast<size_t>(i)] = i;
    EXPECT_EQ(m_results, expected);
    EXPECT_GT(m_batches, 1);
    // 60 results over at least 300 ms, at most one batch a delivery.
    EXPECT_LE(m_batches, 60 * 5 / BackgroundWork<int>::DeliveryInterval + 3);
    EXPECT_FALSE(work.Running());
}

// The first results, and the last when the job ends, are handed over at
// once, not at the next turn of the delivery interval.
TEST_F(BackgroundWorkTest, TheFirstAndLastResultsComeAtOnce)
{
    const auto soon = std::chrono::milliseconds(BackgroundWork<int>::DeliveryInterval * 6 / 10);
    BackgroundWork<int> work(Recording());
    std::atomic<bool> goOn{false};
    const auto started = std::chrono::steady_clock::now();
    work.Start([&goOn](BackgroundWork<int>::Channel& channel) {
        channel.Hand(1);
        while (!goOn && !channel.Stopped())
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        channel.Hand(2);
    });
    EXPECT_TRUE(RunUntil([&] { return !m_results.empty(); }));
    EXPECT_LT(std::chrono::steady_clock::now() - started, soon);
    EXPECT_EQ(m_finished, 0);
    // Past the first delivery, so that the end falls between two.
    RunUntil([] { return false; }, BackgroundWork<int>::DeliveryInterval * 13 / 10);
    const auto ending = std::chrono::steady_clock::now();
    goOn = true;
    EXPECT_TRUE(RunUntil([&] { return m_finished == 1; }));
    EXPECT_LT(std::chrono::steady_clock::now() - ending, soon);
    EXPECT_EQ(m_results, (std::vector<int>{1, 2}));
}

// Stop cancels at once: nothing more is delivered, the end is not told,
// and the worker ends by itself.
TEST_F(BackgroundWorkTest, StopDeliversNothingMore)
{
    BackgroundWork<int> work(Recording());
    std::atomic<bool> workerEnded{false};
    work.Start([&workerEnded](BackgroundWork<int>::Channel& channel) {
        for (int i = 0; !channel.Stopped(); ++i) {
            channel.Hand(i);
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        workerEnded = true;
    });
    EXPECT_TRUE(RunUntil([&] { return m_results.size() >= 10; }));
    const auto stopAsked = std::chrono::steady_clock::now();
    work.Stop();
    EXPECT_LT(std::chrono::steady_clock::now() - stopAsked, std::chrono::milliseconds(50));
    const size_t seen = m_results.size();
    EXPECT_FALSE(work.Running());
    EXPECT_TRUE(RunUntil([&] { return workerEnded.load(); }));
    RunUntil([] { return false; }, 3 * BackgroundWork<int>::DeliveryInterval);
    EXPECT_EQ(m_results.size(), seen);
    EXPECT_EQ(m_finished, 0);
}

// A new job replaces the running one: only the new job's results and end
// reach the owner.
TEST_F(BackgroundWorkTest, StartingAnotherJobCancelsTheRunningOne)
{
    BackgroundWork<int> work(Recording());
    work.Start([](BackgroundWork<int>::Channel& channel) {
        while (!channel.Stopped()) {
            channel.Hand(-1);
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    });
    work.Start(Counting(3, std::chrono::milliseconds(1)));
    EXPECT_TRUE(RunUntil([&] { return m_finished == 1; }));
    EXPECT_EQ(m_results, (std::vector<int>{0, 1, 2}));
}

// A large batch comes in slices bounded by time, with the event loop
// turning between them, in order: the first slice is one result, the
// next as many as the pace fits in; the views are brought up to date once
// after the last slice, and the end is told after that.
TEST_F(BackgroundWorkTest, ALargeBatchComesInSlicesBoundedByTime)
{
    std::vector<size_t> slices;
    std::vector<int> turns; // as each slice came
    std::vector<std::string> order;
    BackgroundWork<int> work(
        {[&](std::vector<int>& results) {
             slices.push_back(results.size());
             turns.push_back(m_turns);
             m_results.insert(m_results.end(), results.begin(), results.end());
             order.push_back("slice");
             // Each result costs 2 ms, as a slow machine's rows would.
             std::this_thread::sleep_for(std::chrono::milliseconds(2) * results.size());
         },
         [&] { order.push_back("finished"); }, [&] { order.push_back("batch end"); }},
        std::chrono::milliseconds(20));
    work.Start([](BackgroundWork<int>::Channel& channel) {
        for (int i = 0; i < 100; ++i)
            channel.Hand(i);
    });
    EXPECT_TRUE(RunUntil([&] { return !order.empty() && order.back() == "finished"; }));
    ASSERT_GE(slices.size(), 3u);
    EXPECT_EQ(slices[0], 1u);
    for (size_t i = 1; i < slices.size(); ++i)
        EXPECT_LE(slices[i], 10u) << "slice " << i << " keeps within 20 ms";
    EXPECT_LE(slices.size(), 100u / 5) << "and slices are not needlessly small";
    EXPECT_EQ(order.back(), "finished");
    EXPECT_EQ(order[order.size() - 2], "batch end");
    std::vector<int> expected(100);
    std::iota(expected.begin(), expected.end(), 0);
    EXPECT_EQ(m_results, expected);
    for (size_t i = 1; i < turns.size(); ++i)
        EXPECT_LT(turns[i - 1], turns[i])
            << "the loop turned between slices " << i - 1 << " and " << i;
}
