// Tests of the refresh policy, without a display.

#include "ConsoleLoop.h"
#include "Refresher.h"
#include "TestEnvironment.h"

#include <wx/app.h>
#include <wx/evtloop.h>
#include <wx/time.h>

#include <functional>
#include <set>
#include <string>

namespace {

// A refresher on the test's directory with the system's notifications
// delivered by a running event loop, as in the program; what it asks of
// its owner is counted.
class RefresherTest : public TempDirTest
{
protected:
    void SetUp() override
    {
        TempDirTest::SetUp();
        m_dir = Path("work");
        MakeDirectory(m_dir + "/RCS");
    }

    Refresher::Readers Counting()
    {
        return {[this](const TouchedFiles& touched) {
                    ++m_reports;
                    m_relisted |= touched.relist;
                    m_names.insert(touched.names.begin(), touched.names.end());
                },
                [this] { ++m_checks; }};
    }

    bool RunUntil(const std::function<bool()>& done, long deadline = 5000)
    {
        return RunLoopUntil(m_loop, done, deadline);
    }

    // Lets the loop run for a while, so that every late report has come.
    void Settle()
    {
        RunUntil([] { return false; }, 2 * DirectoryWatcher::ReportDelay + 100);
    }

    std::string m_dir;
    wxConsoleEventLoop m_loop;
    int m_reports = 0;
    int m_checks = 0;
    bool m_relisted = false;
    std::set<std::string> m_names;
};

} // namespace

// Two thousand files written and checked in at once come as a few reports
// that name every one of them, working files and archives alike.
TEST_F(RefresherTest, ABurstOfChangesComesAsAFewReportsNamingEveryFile)
{
    wxEventLoopActivator running(&m_loop);
    Refresher refresher(Counting());
    refresher.Watch(wxString::FromUTF8(m_dir));
    ASSERT_FALSE(refresher.Polling());

    std::set<std::string> written;
    for (int i = 0; i < 2000; ++i) {
        const std::string name = "burst" + std::to_string(i) + ".conf";
        WriteFile(m_dir + "/" + name, "x\n");
        WriteFile(m_dir + "/RCS/" + name + ",v", "archive\n");
        written.insert(name);
    }
    EXPECT_TRUE(RunUntil([&] { return m_names.size() == written.size(); }));
    Settle();

    EXPECT_EQ(m_names, written);
    EXPECT_TRUE(m_relisted) << "new names came";
    EXPECT_GT(m_reports, 0);
    EXPECT_LT(m_reports, 100) << "reports for 4,000 changes";
    EXPECT_EQ(m_checks, 0);
    EXPECT_FALSE(refresher.Polling());
}

// Notifications the system could not keep (its queue overflowed while the
// loop was busy) make one report that reads everything again, and from
// then on the rows are checked every PollTicks ticks while the user works.
TEST_F(RefresherTest, LostNotificationsRelistAndFallBackToPolling)
{
    wxEventLoopActivator running(&m_loop);
    Refresher refresher(Counting());
    refresher.Watch(wxString::FromUTF8(m_dir));
    const long queued = std::stol(ReadFile("/proc/sys/fs/inotify/max_queued_events"));
    ASSERT_LT(queued, 200000) << "too many files to make for an overflow";
    for (long i = 0; i < queued + 1000; ++i)
        WriteFile(m_dir + "/n" + std::to_string(i), "");

    EXPECT_TRUE(RunUntil([&] { return refresher.Polling(); }, 20000));
    EXPECT_TRUE(RunUntil([&] { return m_relisted; }));

    m_checks = 0;
    for (int tick = 0; tick < 6; ++tick)
        refresher.Tick(true);
    EXPECT_EQ(m_checks, 6 / Refresher::PollTicks);
    for (int tick = 0; tick < 6; ++tick)
        refresher.Tick(false);
    EXPECT_EQ(m_checks, 6 / Refresher::PollTicks) << "nobody works in the program";
}

// Coming back to the program checks every row once, watched or not.
TEST_F(RefresherTest, ComingBackChecksEveryRowOnce)
{
    wxEventLoopActivator running(&m_loop);
    Refresher refresher(Counting());
    refresher.Watch(wxString::FromUTF8(m_dir));
    ASSERT_FALSE(refresher.Polling());

    const struct
    {
        bool active;
        int checks; // so far
    } ticks[] = {{true, 0}, {true, 0}, {false, 0}, {false, 0},
                 {true, 1}, {true, 1}, {false, 1}, {true, 2}};
    for (const auto& tick : ticks) {
        refresher.Tick(tick.active);
        EXPECT_EQ(m_checks, tick.checks);
    }
}

// A folder that cannot be watched is polled instead, without a message.
TEST_F(RefresherTest, AFolderThatCannotBeWatchedIsPolled)
{
    wxEventLoopActivator running(&m_loop);
    Refresher refresher(Counting());
    refresher.Watch(wxString::FromUTF8(Path("gone")));
    EXPECT_TRUE(refresher.Polling());
    refresher.Tick(true);
    refresher.Tick(true);
    EXPECT_EQ(m_checks, 1);
}

// Without a running event loop nothing is watched yet (the system's
// notifications would reach no one): the watch starts at the first tick in
// a loop, which checks every row for what changed meanwhile.
TEST_F(RefresherTest, WithoutAnEventLoopTheWatchWaitsForOne)
{
    Refresher refresher(Counting());
    refresher.Watch(wxString::FromUTF8(m_dir));
    refresher.Tick(true);
    EXPECT_EQ(m_checks, 0);
    WriteFile(m_dir + "/meanwhile.c", "x\n");

    wxEventLoopActivator running(&m_loop);
    refresher.Tick(true);
    EXPECT_EQ(m_checks, 1);
    EXPECT_FALSE(refresher.Polling());
    WriteFile(m_dir + "/later.c", "x\n");
    EXPECT_TRUE(RunUntil([&] { return m_names.count("later.c") == 1; }));
    EXPECT_EQ(m_names.count("meanwhile.c"), 0u) << "made before the watch: read by the check";
}
