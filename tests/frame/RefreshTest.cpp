// Tests of the refresh on coming back to the program.

#include "FrameTest.h"
#include "HoardedInstances.h"
#include "RcsFiles.h"

#include <ctime>
#include <sys/stat.h>
#include <utime.h>

namespace {

// The main window with the application's activity under the test's
// control.
class SwitchedFrame : public KestrowFrame
{
public:
    using KestrowFrame::KestrowFrame;
    bool active = true;

    void Tick()
    {
        wxTimerEvent tick(m_timer);
        ProcessWindowEvent(tick);
    }

protected:
    bool IsApplicationActive() const override { return active; }
};

// Seconds since the epoch for a local time of today.
time_t TodayAt(int hour, int minute, int second)
{
    time_t now = time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    local.tm_hour = hour;
    local.tm_min = minute;
    local.tm_sec = second;
    local.tm_isdst = -1;
    return mktime(&local);
}

void Touch(const std::string& path, time_t when)
{
    const utimbuf times{when, when};
    ASSERT_EQ(utime(path.c_str(), &times), 0);
}

// The folder is watched by nobody (the system gives no notices: every
// instance is taken), so that what the rows show is the checks' doing: the
// refresh on returning to the window is the backstop for whatever watching
// misses.
class RefreshTest : public FrameTest
{
protected:
    void SetUp() override
    {
        FrameTest::SetUp();
        ASSERT_EQ(m_hoard.Refusal(), EMFILE) << "the limit on watch instances";
        m_dir = Path("work");
        MakeRcsFiles(m_dir, {{"same.c", FileState::LockedUnchanged},
                             {"later.c", FileState::LockedUnchanged}});
        for (const char* name : {"same.c", "later.c"})
            Touch(m_dir + "/" + name, TodayAt(10, 15, 20));
        m_frame = OpenOn<SwitchedFrame>(m_dir);
        ASSERT_EQ(W().Unwatched(), 1u);
    }

    // The user leaves, edits both files, and the given modification times
    // are left behind.
    void EditWhileAway(time_t sameTime, time_t laterTime)
    {
        m_frame->active = false;
        m_frame->Tick();
        AppendToFile(m_dir + "/same.c", "edited\n");
        AppendToFile(m_dir + "/later.c", "edited\n");
        Touch(m_dir + "/same.c", sameTime);
        Touch(m_dir + "/later.c", laterTime);
    }

    // Lets the window run for longer than the checks of a folder that is
    // not watched take to come.
    static void Settle()
    {
        Eventually([] { return false; }, (LiveListing::FolderPollSeconds + 1) * 1000);
    }

    bool UntilCell(long row, int column, const std::string& text)
    {
        return Eventually([&] { return Cell(row, column) == text; });
    }

    const HoardedInstances m_hoard;
    std::string m_dir;
    SwitchedFrame* m_frame = nullptr;
};

} // namespace

// An edit within the minute that the Date column shows is seen too.
TEST_F(RefreshTest, ReturningRefreshesEveryRowWhoseFileChanged)
{
    const long same = RowOf("same.c");
    const long later = RowOf("later.c");
    EditWhileAway(TodayAt(10, 15, 50), TodayAt(10, 16, 5));

    m_frame->active = true;
    m_frame->Tick();

    ASSERT_TRUE(UntilCell(later, 4, "Locally changed"));
    EXPECT_EQ(Cell(same, 1).substr(11), "10:15");
    EXPECT_EQ(Cell(same, 4), "Locally changed");
    EXPECT_EQ(Cell(later, 1).substr(11), "10:16");
    EXPECT_EQ(Cell(later, 4), "Locally changed");
    EXPECT_EQ(Cell(later, 2), "30 B");
    EXPECT_EQ(RowColour(later), wxColour(0, 128, 0));
}

// While the user is away nothing is looked at; while the user works in
// the program, a folder that cannot be watched is checked every few
// seconds.
TEST_F(RefreshTest, NothingIsRefreshedWhileAwayAndTheFolderIsCheckedWhileActive)
{
    const long later = RowOf("later.c");
    EditWhileAway(TodayAt(10, 15, 50), TodayAt(10, 17, 0));

    m_frame->Tick(); // still away
    Settle();
    EXPECT_EQ(Cell(later, 4), "Unmodified");

    m_frame->active = true;
    m_frame->Tick();
    EXPECT_TRUE(UntilCell(later, 4, "Locally changed"));

    chmod((m_dir + "/later.c").c_str(), 0644);
    WriteFile(m_dir + "/later.c", "first line\nsecond line\n");
    Touch(m_dir + "/later.c", TodayAt(10, 18, 0));
    m_frame->Tick(); // active all along: no return to the program
    EXPECT_TRUE(Eventually([&] { return Cell(later, 4) == "Unmodified"; },
                           (LiveListing::FolderPollSeconds + 2) * 1000));
}

TEST_F(RefreshTest, FilesAddedOrRemovedMeanwhileShowOnReturn)
{
    EditWhileAway(TodayAt(10, 15, 20), TodayAt(10, 15, 20));
    WriteFile(m_dir + "/added.c", "new\n");
    std::remove((m_dir + "/same.c").c_str());
    std::remove((m_dir + "/RCS/same.c,v").c_str());

    m_frame->active = true;
    m_frame->Tick();

    EXPECT_TRUE(Eventually([this] {
        return Names() == std::vector<std::string>{"added.c", "later.c"};
    }));
    EXPECT_EQ(Cell(RowOf("added.c"), 4), "Not versioned");
}

// Files that exist only in their archive, in RCS/ or beside it, are rows
// of their own: listed as missing, checked out from there, and followed by
// the refresh when their working file comes or goes.
TEST_F(RefreshTest, FilesOnlyInTheirArchiveAreListedAsMissing)
{
    MakeRcsFiles(m_dir, {{"gone.c", FileState::Missing}});
    MakeRcsFiles(m_dir, {{"beside.c", FileState::Missing}}, ArchivePlace::BesideFile);
    // An archive beside a directory of the same name is no file to list.
    MakeRcsFiles(m_dir, {{"tree", FileState::Missing}}, ArchivePlace::BesideFile);
    MakeDirectory(m_dir + "/tree");
    m_frame = OpenOn<SwitchedFrame>(m_dir);

    EXPECT_EQ(Names(), (std::vector<std::string>{"beside.c", "gone.c", "later.c", "same.c"}));
    for (const char* name : {"beside.c", "gone.c"}) {
        SCOPED_TRACE(name);
        const long row = RowOf(name);
        EXPECT_EQ(Cell(row, 4), "Missing");
        EXPECT_EQ(Cell(row, 3), "1.1");
        EXPECT_EQ(Cell(row, 1), "");
        EXPECT_EQ(Cell(row, 2), "");
        EXPECT_EQ(RowStatus(row) & STATUS_MISSING, uint32_t(STATUS_MISSING));
        Select(row);
        EXPECT_TRUE(W().CheckOut()->IsEnabled());
        EXPECT_FALSE(W().CheckIn()->IsEnabled());
        ClearSelection();
    }

    // The working file comes back (a check-out elsewhere), another goes.
    m_frame->active = false;
    m_frame->Tick();
    RunRcs({"co", "-q", m_dir + "/gone.c"}, TestUser);
    std::remove((m_dir + "/same.c").c_str());
    m_frame->active = true;
    m_frame->Tick();
    EXPECT_TRUE(Eventually([this] {
        return Cell(RowOf("gone.c"), 4) == "Unmodified" && Cell(RowOf("same.c"), 4) == "Missing";
    }));
    EXPECT_EQ(Cell(RowOf("gone.c"), 4), "Unmodified");
    EXPECT_NE(Cell(RowOf("gone.c"), 1), "");
    EXPECT_EQ(Cell(RowOf("same.c"), 4), "Missing");
    EXPECT_EQ(Cell(RowOf("same.c"), 2), "");
}
