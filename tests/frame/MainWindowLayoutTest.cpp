#include "WindowAccess.h"
#include "GuiTest.h"

#include <wx/display.h>
#include <wx/filefn.h>

namespace {

class MainWindowLayoutTest : public GuiTest
{
protected:
    KestrowFrame* Open(const wxPoint& position = wxPoint(-1, -1),
                       const wxSize& size = wxSize(-1, -1))
    {
        KestrowFrame* frame = new KestrowFrame(nullptr, position, size);
        frame->Show();
        Flush();
        return frame;
    }
};

struct ButtonCase
{
    const char* label;
    const char* tooltip; // empty: the button has none
    wxButton* (KestrowFrameAccess::*button)() const;
};

} // namespace

TEST_F(MainWindowLayoutTest, HasTitleIconAndMinimumWidth)
{
    KestrowFrame* frame = Open();

    EXPECT_EQ(frame->GetTitle(), "Kestrow");
    EXPECT_EQ(frame->GetMinSize().GetWidth(), 520);
    EXPECT_EQ(frame->GetMinSize().GetHeight(), -1);
    EXPECT_GE(frame->GetSize().GetWidth(), 520);
    ASSERT_EQ(frame->GetIcons().GetIconCount(), 1u);
    const wxIcon icon = frame->GetIcons().GetIconByIndex(0);
    ASSERT_TRUE(icon.IsOk());
    EXPECT_EQ(icon.GetWidth(), 64);
    EXPECT_EQ(icon.GetHeight(), 64);
}

TEST_F(MainWindowLayoutTest, ListHasSixColumnsInOrder)
{
    KestrowFrameAccess w(Open());

    const char* const headings[] = {"Name", "Date", "Size", "Version", "Status", "Lock"};
    ASSERT_EQ(w.List()->GetColumnCount(), 6);
    for (int column = 0; column < 6; ++column) {
        wxListItem item;
        item.SetMask(wxLIST_MASK_TEXT | wxLIST_MASK_FORMAT);
        ASSERT_TRUE(w.List()->GetColumn(column, item));
        EXPECT_EQ(item.GetText(), headings[column]);
        EXPECT_EQ(item.GetAlign(), wxLIST_FORMAT_LEFT);
    }
    EXPECT_TRUE(w.List()->HasFlag(wxLC_REPORT));
    EXPECT_TRUE(w.List()->HasFlag(wxLC_SINGLE_SEL));
}

TEST_F(MainWindowLayoutTest, ButtonsHaveTheirLabelsAndTooltips)
{
    KestrowFrameAccess w(Open());

    const ButtonCase cases[] = {
        {"...", "", &KestrowFrameAccess::Browse},
        {"Settings", "", &KestrowFrameAccess::Settings},
        {"Check In", "Checks in the file, and optionally unlocks it.",
         &KestrowFrameAccess::CheckIn},
        {"Check Out", "Checks out the file, and locks it.", &KestrowFrameAccess::CheckOut},
        {"Compare", "Shows the changes in the working file relative to the repository.",
         &KestrowFrameAccess::Compare},
        {"History", "Show the change log of the file.", &KestrowFrameAccess::History},
        {"Tags",
         "List tag names.\nAdd a tag for the current version of all files.\n"
         "Roll back the files to the version of a tag.",
         &KestrowFrameAccess::Tags},
    };
    for (const ButtonCase& c : cases) {
        SCOPED_TRACE(c.label);
        wxButton* button = (w.*c.button)();
        EXPECT_EQ(button->GetLabel(), c.label);
        EXPECT_EQ(button->GetToolTipText(), c.tooltip);
        // Wide enough to show the label whole.
        EXPECT_GE(button->GetSize().GetWidth(), button->GetBestSize().GetWidth());
    }
    EXPECT_EQ(w.StaticPath()->GetLabel(), "Path");
    EXPECT_EQ(w.Hyperlink()->GetLabel(), "Morvalen");
    EXPECT_TRUE(w.Hyperlink()->GetURL().StartsWith("https://"));
}

TEST_F(MainWindowLayoutTest, RefreshTimerRunsEverySecond)
{
    KestrowFrameAccess w(Open());

    EXPECT_TRUE(w.Timer().IsRunning());
    EXPECT_EQ(w.Timer().GetInterval(), 1000);
    EXPECT_FALSE(w.Timer().IsOneShot());
    EXPECT_EQ(w.Timer().GetOwner(), w.f);
}

TEST_F(MainWindowLayoutTest, WithoutRecentDirectoriesShowsWorkingDirectory)
{
    KestrowFrameAccess w(Open());

    EXPECT_EQ(w.CurrentDir(), wxGetCwd());
    EXPECT_EQ(w.ComboPath()->GetValue(), wxGetCwd());
    EXPECT_EQ(w.ComboPath()->GetCount(), 0u);
}

TEST_F(MainWindowLayoutTest, RecentDirectoriesFillPathBoxUpToFirstEmptyEntry)
{
    App().m_recentDirs = wxArrayString();
    for (const char* dir : {"/srv/one", "/srv/two", "", "/srv/after-gap"})
        App().m_recentDirs.Add(dir);

    KestrowFrameAccess w(Open());

    EXPECT_EQ(w.CurrentDir(), "/srv/one");
    EXPECT_EQ(w.ComboPath()->GetValue(), "/srv/one");
    ASSERT_EQ(w.ComboPath()->GetCount(), 2u);
    EXPECT_EQ(w.ComboPath()->GetString(0), "/srv/one");
    EXPECT_EQ(w.ComboPath()->GetString(1), "/srv/two");
}

TEST_F(MainWindowLayoutTest, WithoutStoredGeometryStaysCentredAtLaidOutSize)
{
    KestrowFrame* frame = Open();

    const wxRect screen = wxDisplay(frame).GetClientArea();
    const wxRect rect = frame->GetRect();
    const int centreX = rect.x + rect.width / 2 - screen.x;
    EXPECT_NEAR(centreX, screen.width / 2, 30);
    EXPECT_EQ(frame->GetSize().GetWidth(), std::max(520, frame->GetBestSize().GetWidth()));
}

TEST_F(MainWindowLayoutTest, StoredPositionWithoutSizeMovesOnly)
{
    KestrowFrame* reference = Open();
    const wxSize laidOut = reference->GetSize();
    delete reference;

    KestrowFrame* frame = Open(wxPoint(40, 60), wxSize(-1, -1));

    EXPECT_EQ(frame->GetPosition(), wxPoint(40, 60));
    EXPECT_EQ(frame->GetSize(), laidOut);
}

TEST_F(MainWindowLayoutTest, StoredSizeIsApplied)
{
    KestrowFrame* frame = Open(wxPoint(10, 20), wxSize(700, 500));

    EXPECT_EQ(frame->GetSize(), wxSize(700, 500));
    EXPECT_EQ(frame->GetPosition(), wxPoint(10, 20));
}
