// Tests that the rows follow changes as they happen.

#include "FrameTest.h"
#include "RcsFiles.h"

#include <wx/time.h>

#include <ctime>
#include <unistd.h>
#include <utime.h>

#include <functional>

namespace {

// The main window stays in use all along: what changes on the rows is the
// watch's doing, never the refresh on coming back. The updates the place
// tells are counted as the window takes them.
class WatchedFrame : public KestrowFrame
{
public:
    using KestrowFrame::KestrowFrame;
    int reports = 0;

protected:
    bool IsApplicationActive() const override { return true; }
    void OnRowsUpdated() override
    {
        ++reports;
        KestrowFrame::OnRowsUpdated();
    }
};

class LiveRefreshTest : public FrameTest
{
protected:
    void SetUp() override
    {
        FrameTest::SetUp();
        m_dir = Path("work");
        MakeRcsFiles(m_dir, {{"mine.c", FileState::LockedUnchanged},
                             {"shared.c", FileState::Unmodified},
                             {"gone.c", FileState::Unmodified},
                             {"plain.txt", FileState::NotVersioned}});
        OpenOn<WatchedFrame>(m_dir);
        ASSERT_EQ(W().Unwatched(), 0u) << "the directory is watched";
    }

    std::string File(const std::string& name) const { return m_dir + "/" + name; }

    // Lets the window run until done says so or the deadline passes;
    // returns how long that took in milliseconds, or -1.
    static long WaitUntil(const std::function<bool()>& done, long deadline = 5000)
    {
        const wxLongLong start = wxGetLocalTimeMillis();
        while (wxGetLocalTimeMillis() - start < deadline) {
            Flush();
            if (done())
                return (wxGetLocalTimeMillis() - start).ToLong();
            wxMilliSleep(10);
        }
        return -1;
    }

    long UntilCell(const std::string& name, int column, const std::string& text)
    {
        return WaitUntil([&] {
            const long row = RowOf(name);
            return row >= 0 && Cell(row, column) == text;
        });
    }

    std::string m_dir;
};

} // namespace

// Edits, check-ins, locks taken and broken by anyone, in the same second:
// each row follows within the deadline without any key or click.
TEST_F(LiveRefreshTest, RowsFollowChangesByTheUserAndByOthers)
{
    AppendToFile(File("mine.c"), "edited\n");
    EXPECT_GE(UntilCell("mine.c", 4, "Locally changed"), 0);

    RunRcs({"co", "-q", "-l", File("shared.c")}, OtherUser);
    EXPECT_GE(UntilCell("shared.c", 5, OtherUser), 0);

    // A colleague checks a new revision in from a working copy of their own.
    const std::string theirs = Path("theirs");
    MakeDirectory(theirs);
    ASSERT_EQ(symlink((m_dir + "/RCS").c_str(), (theirs + "/RCS").c_str()), 0);
    RunRcs({"co", "-q", "-f", theirs + "/shared.c"}, OtherUser);
    chmod((theirs + "/shared.c").c_str(), 0644);
    AppendToFile(theirs + "/shared.c", "their change\n");
    RunRcs({"ci", "-q", "-u", "-mTheirs", theirs + "/shared.c"}, OtherUser);
    EXPECT_GE(UntilCell("shared.c", 3, "1.2"), 0);
    EXPECT_EQ(Cell(RowOf("shared.c"), 4), "Updated on server");
    EXPECT_EQ(Cell(RowOf("shared.c"), 5), "");

    RunRcs({"co", "-q", "-l", File("gone.c")}, OtherUser);
    EXPECT_GE(UntilCell("gone.c", 5, OtherUser), 0);
    RunRcs({"rcs", "-q", "-M", "-u", File("gone.c")}, TestUser);
    EXPECT_GE(UntilCell("gone.c", 5, ""), 0);
}

// Files and archives that come and go get and lose their rows; the
// selected file stays selected.
TEST_F(LiveRefreshTest, RowsComeAndGoWithTheirFilesAndTheSelectionStays)
{
    Select(RowOf("plain.txt"));

    WriteFile(File("added.txt"), "new\n");
    WriteFile(File("Aardvark"), "sorts first\n");
    EXPECT_GE(WaitUntil([&] { return RowOf("added.txt") >= 0 && RowOf("Aardvark") >= 0; }), 0);
    EXPECT_EQ(Cell(RowOf("added.txt"), 4), "Not versioned");

    std::remove(File("gone.c").c_str());
    EXPECT_GE(UntilCell("gone.c", 4, "Missing"), 0);
    std::remove(File("RCS/gone.c,v").c_str());
    EXPECT_GE(WaitUntil([&] { return RowOf("gone.c") < 0; }), 0);

    // Someone's first check-in of a file this directory never had.
    WriteFile(Path("elsewhere.c"), "x\n");
    RunRcs({"ci", "-q", "-u", "-t-", "-m1", Path("elsewhere.c")}, OtherUser);
    ASSERT_EQ(rename(Path("elsewhere.c,v").c_str(), File("RCS/elsewhere.c,v").c_str()), 0);
    EXPECT_GE(UntilCell("elsewhere.c", 4, "Missing"), 0);

    EXPECT_EQ(Names(), (std::vector<std::string>{"Aardvark", "added.txt", "elsewhere.c", "mine.c",
                                                 "plain.txt", "shared.c"}));
    EXPECT_EQ(W().SelectedRow(), RowOf("plain.txt"));
}

// One ci run over 2,000 new files: every row follows, in a few refreshes
// rather than one per file.
TEST_F(LiveRefreshTest, ABurstOfCheckInsMakesFewRefreshes)
{
    std::vector<std::string> argv = {"ci", "-q", "-u", "-t-", "-mBurst"};
    for (int i = 0; i < 2000; ++i) {
        const std::string name = "burst" + std::to_string(1000 + i) + ".conf";
        WriteFile(File(name), "setting = " + std::to_string(i) + "\n");
        argv.push_back(File(name));
    }
    EXPECT_GE(WaitUntil([&] { return W().RowCount() == 2004; }), 0);
    auto* frame = static_cast<WatchedFrame*>(W().f);
    frame->reports = 0;

    RunRcs(argv, TestUser);
    const auto allUnmodified = [&] {
        for (int i = 0; i < 2000; i += 97)
            if (Cell(RowOf("burst" + std::to_string(1000 + i) + ".conf"), 4) != "Unmodified")
                return false;
        return Cell(RowOf("burst2999.conf"), 4) == "Unmodified";
    };
    EXPECT_GE(WaitUntil(allUnmodified, 20000), 0);
    EXPECT_LT(frame->reports, 100) << "refreshes for 2,000 check-ins";
    EXPECT_GT(frame->reports, 0);
}

// More files than the system queues notifications for appear at once
// (what its notices lose, the listing makes up for by checking every
// row): each gets its row, and watching goes on.
TEST_F(LiveRefreshTest, AFloodOfNewFilesGetsEveryRowAndWatchingGoesOn)
{
    const long queued = std::stol(ReadFile("/proc/sys/fs/inotify/max_queued_events"));
    ASSERT_LT(queued, 200000) << "too many files to make for an overflow";
    const size_t files = static_cast<size_t>(queued) + 1000;
    for (size_t i = 0; i < files; ++i)
        WriteFile(File("n" + std::to_string(i)), "");
    EXPECT_GE(WaitUntil([&] { return W().RowCount() == files + 4; }, 20000), 0);
    EXPECT_EQ(W().Unwatched(), 0u);

    AppendToFile(File("mine.c"), "edited\n");
    const long took = UntilCell("mine.c", 4, "Locally changed");
    EXPECT_GE(took, 0);
    EXPECT_LE(took, 3000);
}

// A tool's lock file comes into sight as the archive folder changes: one
// left long ago makes the row "Archive busy" at once, and the row reads as
// before once the file goes.
TEST_F(LiveRefreshTest, ALockFileLeftBehindShowsAsItComesAndGoes)
{
    const std::string lockFile = m_dir + "/RCS/,shared.c,";
    const std::string left = Path("left over");
    WriteFile(left, "");
    const time_t longAgo = time(nullptr) - 600;
    const struct utimbuf times = {longAgo, longAgo};
    utime(left.c_str(), &times);
    ASSERT_EQ(rename(left.c_str(), lockFile.c_str()), 0);
    EXPECT_GE(UntilCell("shared.c", 4, "Archive busy"), 0);
    unlink(lockFile.c_str());
    EXPECT_GE(UntilCell("shared.c", 4, "Unmodified"), 0);
    EXPECT_EQ(W().RowCount(), 4u);
}
