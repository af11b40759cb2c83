// Tests of the refresh policy of a live listing, without a display: what
// it tells as files change, when it looks, and what it leaves alone.

#include "HoardedInstances.h"
#include "LiveListing.h"
#include "RcsFiles.h"
#include "TestEnvironment.h"

#include <wx/time.h>
#include <wx/utils.h>

#include <ctime>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <thread>
#include <utime.h>

namespace {

// A listing of the test's folder, its updates gathered as they come.
class LiveListingTest : public TempDirTest
{
protected:
    void SetUp() override
    {
        TempDirTest::SetUp();
        m_dir = Path("work");
        MakeRcsFiles(m_dir,
                     {{"kept.c", FileState::LockedUnchanged}, {"other.c", FileState::Unmodified}});
    }

    void TearDown() override
    {
        if (m_listing)
            m_listing->Stop();
        if (m_watch.joinable())
            m_watch.join();
        TempDirTest::TearDown();
    }

    std::string File(const std::string& name) const { return m_dir + "/" + name; }

    // Lists the folder; the rows listed are counted.
    void List()
    {
        m_listing = std::make_unique<LiveListing>(m_dir + "/", false, Updates());
        WalkSteps steps;
        steps.stopped = [] { return false; };
        steps.hand = [this](FolderRows folder) { m_listed += folder.rows.size(); };
        m_listing->List(steps);
    }

    // Watches what was listed on a thread of the test's.
    void Watch()
    {
        m_watch = std::thread([this] { m_listing->Watch(); });
    }

    RowUpdates Updates()
    {
        return {[this](std::vector<FileRow> rows) {
                    const std::lock_guard<std::mutex> lock(m_mutex);
                    ++m_updates;
                    for (FileRow& row : rows)
                        m_told[row.name] = std::move(row);
                },
                [this](std::vector<FileRow> rows) {
                    const std::lock_guard<std::mutex> lock(m_mutex);
                    ++m_updates;
                    for (const FileRow& row : rows)
                        m_gone.push_back(row.name);
                }};
    }

    // Whether done holds, the updates locked, within deadline
    // milliseconds.
    bool Until(const std::function<bool()>& done, long deadline = 5000)
    {
        const wxLongLong start = wxGetLocalTimeMillis();
        for (;;) {
            {
                const std::lock_guard<std::mutex> lock(m_mutex);
                if (done())
                    return true;
            }
            if (wxGetLocalTimeMillis() - start > deadline)
                return false;
            wxMilliSleep(10);
        }
    }

    // Whether the row told last for name has these status flags.
    bool Told(const std::string& name, uint32_t flags) const
    {
        const auto told = m_told.find(name);
        return told != m_told.end() && (told->second.status & flags) == flags;
    }

    size_t Updated()
    {
        const std::lock_guard<std::mutex> lock(m_mutex);
        return m_updates;
    }

    void EditKept() { AppendToFile(File("kept.c"), "edited\n"); }

    std::string m_dir;
    std::unique_ptr<LiveListing> m_listing;
    std::thread m_watch;
    size_t m_listed = 0;
    std::mutex m_mutex; // guards what follows
    size_t m_updates = 0;
    std::map<std::string, FileRow> m_told;
    std::vector<std::string> m_gone;
};

} // namespace

// Two thousand files written and checked in at once come as a few
// updates that tell every one of them.
TEST_F(LiveListingTest, ABurstOfChangesComesAsAFewUpdatesTellingEveryFile)
{
    List();
    Watch();
    std::vector<std::string> argv = {"ci", "-q", "-u", "-t-", "-mBurst"};
    for (int i = 0; i < 2000; ++i) {
        const std::string name = "burst" + std::to_string(1000 + i) + ".conf";
        WriteFile(File(name), "setting = " + std::to_string(i) + "\n");
        argv.push_back(File(name));
    }
    RunRcs(argv, TestUser);

    EXPECT_TRUE(Until(
        [this] {
            for (int i = 0; i < 2000; ++i)
                if (!Told("burst" + std::to_string(1000 + i) + ".conf", STATUS_UNMODIFIED))
                    return false;
            return true;
        },
        20000));
    EXPECT_GT(Updated(), 0u);
    EXPECT_LT(Updated(), 100u) << "updates for 2,000 files made and checked in";
}

// Files made while the folder is read, before its watch runs, are told
// once it does: the folder is watched from before it is read on.
TEST_F(LiveListingTest, NothingMadeWhileTheFolderIsListedIsMissed)
{
    List();
    EXPECT_EQ(m_listed, 2u);
    WriteFile(File("meanwhile.txt"), "x\n");
    EditKept();
    Watch();
    EXPECT_TRUE(Until([this] {
        return Told("meanwhile.txt", STATUS_NOT_VERSIONED) &&
               Told("kept.c", STATUS_LOCALLY_CHANGED);
    }));
}

// Notifications the system could not keep (its queue overflowed while no
// one read it) have every row checked, and watching goes on.
TEST_F(LiveListingTest, LostNotificationsHaveEveryRowChecked)
{
    const long queued = std::stol(ReadFile("/proc/sys/fs/inotify/max_queued_events"));
    ASSERT_LT(queued, 200000) << "too many files to make for an overflow";
    List();
    ASSERT_EQ(m_listing->Unwatched(), 0u) << "the system gives notices";
    for (long i = 0; i < queued + 1000; ++i)
        WriteFile(File("n" + std::to_string(i)), "");
    Watch();
    EXPECT_TRUE(Until([&] { return m_told.size() == static_cast<size_t>(queued) + 1000; }, 20000));
    EXPECT_EQ(m_listing->Unwatched(), 0u) << "watching goes on";

    EditKept();
    EXPECT_TRUE(Until([this] { return Told("kept.c", STATUS_LOCALLY_CHANGED); }));
}

// Where nothing can be watched (no notices left to have), the folder is
// checked every few seconds while it is in use; while it is not, nothing
// is looked at, and coming back reads every row whose files changed at
// once.
TEST_F(LiveListingTest, WhereNothingIsWatchedTheFolderIsCheckedWhileInUse)
{
    const HoardedInstances hoard;
    ASSERT_EQ(hoard.Refusal(), EMFILE) << "the limit on watch instances";
    List();
    Watch();
    EXPECT_EQ(m_listing->Unwatched(), 1u);
    EditKept();
    EXPECT_TRUE(Until([this] { return Told("kept.c", STATUS_LOCALLY_CHANGED); },
                      (LiveListing::FolderPollSeconds + 2) * 1000));

    m_listing->InUse(false);
    WriteFile(File("added.txt"), "x\n");
    EXPECT_FALSE(Until([this] { return m_told.count("added.txt") > 0; },
                       (LiveListing::FolderPollSeconds + 1) * 1000))
        << "nobody works with the rows";
    m_listing->InUse(true);
    EXPECT_TRUE(Until([this] { return m_told.count("added.txt") > 0; }, 1000));
}

// A tool's lock file that was young when its row was read makes the row
// read busy once it has stood for over a minute, without any change to
// the files.
TEST_F(LiveListingTest, ALockFileThatGrowsStaleMakesItsArchiveBusy)
{
    const std::string lockFile = File("RCS/,other.c,");
    WriteFile(lockFile, "");
    const time_t young = time(nullptr) - StaleLockSeconds + 1;
    const struct utimbuf times = {young, young};
    ASSERT_EQ(utime(lockFile.c_str(), &times), 0);
    List();
    Watch();
    EXPECT_TRUE(Until([this] { return Told("other.c", STATUS_ARCHIVE_BUSY); }, 5000));
}

// A command's files are read again at once, whatever the system said, and
// told before ReadAgain returns; a file not listed is left alone.
TEST_F(LiveListingTest, ReadAgainTellsTheRowsBeforeItReturns)
{
    List();
    EditKept();
    m_listing->ReadAgain({"kept.c", "not-there"});
    const std::lock_guard<std::mutex> lock(m_mutex);
    EXPECT_TRUE(Told("kept.c", STATUS_LOCALLY_CHANGED));
    EXPECT_EQ(m_told.size(), 1u);
    EXPECT_EQ(m_updates, 1u);
}

// Stopped, a listing tells nothing more, and its watch ends at once.
TEST_F(LiveListingTest, AStoppedListingTellsNothingMore)
{
    List();
    Watch();
    m_listing->Stop();
    m_watch.join();
    EditKept();
    m_listing->ReadAgain({"kept.c"});
    m_listing->CheckAll();
    EXPECT_EQ(Updated(), 0u);
}
