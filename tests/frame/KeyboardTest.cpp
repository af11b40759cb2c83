// Tests of the main window's keys and context menu.

#include "CommandsTest.h"
#include "Modal.h"

#include <wx/uiaction.h>

namespace {

// The list, its context menu and the window's keys, as a user without a
// mouse or with a right button reaches the commands.
class KeyboardTest : public CommandsTest
{
protected:
    // What Enter or a double click on the row sends.
    void Activate(long row)
    {
        wxDataViewEvent activated(wxEVT_DATAVIEW_ITEM_ACTIVATED, W().List(),
                                  W().Model()->GetItem(static_cast<unsigned>(row)));
        W().List()->ProcessWindowEvent(activated);
        Flush();
    }

    // Presses a key with the list focused, as the user does.
    void PressKey(int key, int modifiers = wxMOD_NONE)
    {
        W().f->Raise();
        W().List()->SetFocus();
        Flush();
        wxUIActionSimulator().Char(key, modifiers);
        for (int round = 0; round < 20; ++round) {
            wxMilliSleep(10);
            Flush();
        }
    }
};

} // namespace

TEST_F(KeyboardTest, ActivatingARowComparesAChangedFileAndShowsTheHistoryOfOthers)
{
    TestModalHook noMessages;
    Activate(RowOf("changed.txt"));
    EXPECT_EQ(m_comparer->Runs().size(), 1u);
    EXPECT_EQ(m_tools->Runs().size(), 1u) << "co of the head revision";

    bool historyShown = false;
    WhenShown<KestrowHistory>([&](KestrowHistory& dialog) {
        historyShown = dialog.File().name == "plain.txt";
        Press(HistoryAccess(&dialog).Close());
    });
    Activate(RowOf("plain.txt"));
    EXPECT_TRUE(historyShown);
    EXPECT_EQ(W().SelectedCount(), 1);

    m_tools->Clear();
    Activate(RowOf("new.txt")); // neither applies: nothing happens
    EXPECT_TRUE(m_tools->Runs().empty());
    noMessages.CheckUnmetExpectations();
}

TEST_F(KeyboardTest, ContextMenuOffersTheButtonsCommandsAsTheyAreEnabled)
{
    const struct
    {
        const char* name;
        bool checkIn, checkOut, compare, history;
    } cases[] = {
        {"changed.txt", true, false, true, true},
        {"new.txt", true, false, false, false},
        {"plain.txt", false, true, false, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Select(RowOf(c.name));
        const std::unique_ptr<wxMenu> menu = W().FileMenu();
        ASSERT_EQ(menu->GetMenuItemCount(), 17u);
        const wxMenuItemList& items = menu->GetMenuItems();
        const wxButton* buttons[] = {W().CheckIn(), W().CheckOut(), W().Compare(), W().History()};
        const bool enabled[] = {c.checkIn, c.checkOut, c.compare, c.history};
        size_t i = 0;
        for (const wxMenuItem* item : items) {
            if (i == 4)
                break;
            EXPECT_EQ(item->GetItemLabel(), buttons[i]->GetLabel());
            EXPECT_EQ(item->GetId(), buttons[i]->GetId());
            EXPECT_EQ(item->IsEnabled(), enabled[i]);
            ++i;
        }
        // Then Annotate, which fits the files that have a history.
        const wxMenuItem* annotate = menu->FindItemByPosition(4);
        EXPECT_EQ(annotate->GetItemLabel(), "&Annotate\tCtrl+B");
        EXPECT_EQ(annotate->GetId(), ID_ANNOTATE);
        EXPECT_EQ(annotate->IsEnabled(), c.history);
        // And the folder's log, whatever the selection.
        const wxMenuItem* log = menu->FindItemByPosition(5);
        EXPECT_EQ(log->GetItemLabel(), "&Log\tCtrl+Shift+L");
        EXPECT_EQ(log->GetId(), ID_LOG);
        EXPECT_TRUE(log->IsEnabled());
        // Then, past a separator, the lock commands, past another the
        // commands on the archive as a whole, and past a third the way to
        // sort from the keyboard.
        EXPECT_TRUE(menu->FindItemByPosition(6)->IsSeparator());
        EXPECT_EQ(menu->FindItemByPosition(8)->GetItemLabel(), "&Revert\tCtrl+R");
        EXPECT_TRUE(menu->FindItemByPosition(11)->IsSeparator());
        EXPECT_EQ(menu->FindItemByPosition(12)->GetItemLabel(), "Rena&me...\tF2");
        EXPECT_TRUE(menu->FindItemByPosition(12)->IsEnabled());
        EXPECT_EQ(menu->FindItemByPosition(13)->GetId(), ID_KEYWORD_MODE);
        EXPECT_EQ(menu->FindItemByPosition(13)->IsEnabled(), c.history);
        EXPECT_EQ(menu->FindItemByPosition(14)->GetId(), ID_INSERT_ID_LINE);
        EXPECT_EQ(menu->FindItemByPosition(14)->IsEnabled(), c.checkIn);
        EXPECT_TRUE(menu->FindItemByPosition(15)->IsSeparator());
        const wxMenuItem* sortBy = menu->FindItemByPosition(16);
        EXPECT_EQ(sortBy->GetItemLabel(), "Sort by");
        ASSERT_TRUE(sortBy->IsSubMenu());
    }

    // Choosing an entry runs the command as its button does.
    Select(RowOf("plain.txt"));
    WhenShown<KestrowCheckOut>([](KestrowCheckOut& dialog) {
        EXPECT_EQ(dialog.Files()[0].name, "plain.txt");
        Press(CheckOutAccess(&dialog).Cancel());
    });
    wxCommandEvent chosen(wxEVT_MENU, W().CheckOut()->GetId());
    W().f->ProcessWindowEvent(chosen);
    Flush();
}

// Ctrl+B annotates the checked-out revision of the selected file; a file
// without an archive has nothing to annotate.
TEST_F(KeyboardTest, CtrlBAnnotatesTheSelectedVersionedFile)
{
    Select(RowOf("plain.txt"));
    bool shown = false;
    WhenShown<KestrowAnnotations>([&shown](KestrowAnnotations& dialog) {
        shown = true;
        EXPECT_EQ(dialog.File().name, "plain.txt");
        EXPECT_EQ(dialog.Revision(), "");
        Press(AnnotationsAccess(&dialog).Close());
    });
    TestModalHook noMessages;
    PressKey('B', wxMOD_CONTROL);
    EXPECT_TRUE(shown);

    Select(RowOf("new.txt"));
    PressKey('B', wxMOD_CONTROL);
    noMessages.CheckUnmetExpectations();
    EXPECT_TRUE(m_tools->Runs().empty());
}

// Ctrl+Shift+L shows the log of the listed folder, whatever the selection,
// as the Log button does.
TEST_F(KeyboardTest, CtrlShiftLShowsTheFoldersLog)
{
    EXPECT_TRUE(W().Log()->IsEnabled());
    EXPECT_EQ(W().Log()->GetLabel(), "&Log");
    int shown = 0;
    WhenShown<KestrowLog>([this, &shown](KestrowLog& dialog) {
        ++shown;
        EXPECT_EQ(dialog.GetTitle(), "Log of " + W().CurrentDir());
        Press(LogWindowAccess(&dialog).Close());
    });
    TestModalHook noMessages;
    PressKey('L', wxMOD_CONTROL | wxMOD_SHIFT);
    EXPECT_EQ(shown, 1);
    WhenShown<KestrowLog>([&shown](KestrowLog& dialog) {
        ++shown;
        Press(LogWindowAccess(&dialog).Close());
    });
    Click(W().Log());
    EXPECT_EQ(shown, 2);
    noMessages.CheckUnmetExpectations();
    EXPECT_TRUE(m_tools->Runs().empty());
}

TEST_F(KeyboardTest, F5ListsTheDirectoryAgainAndKeepsTheSelectedFile)
{
    Select(RowOf("plain.txt"));
    WriteFile(File("added.txt"), "new\n");

    PressKey(WXK_F5);
    WaitForTheListing();

    EXPECT_EQ(Names(),
              (std::vector<std::string>{"added.txt", "changed.txt", "new.txt", "plain.txt"}));
    ASSERT_EQ(W().SelectedCount(), 1);
    EXPECT_EQ(W().SelectedRow(), RowOf("plain.txt"));
    EXPECT_TRUE(W().CheckOut()->IsEnabled());
}

TEST_F(KeyboardTest, CtrlLAndAltPGoToThePathBox)
{
    for (int modifiers : {wxMOD_CONTROL, wxMOD_ALT}) {
        SCOPED_TRACE(modifiers);
        PressKey(modifiers == wxMOD_CONTROL ? 'L' : 'P', modifiers);

        wxWindow* focus = wxWindow::FindFocus();
        ASSERT_NE(focus, nullptr);
        EXPECT_TRUE(focus == W().ComboPath() || focus->GetParent() == W().ComboPath());
    }
}

namespace {

// The main window, noting the context-menu requests instead of showing the
// menu.
class MenuWatchingFrame : public KestrowFrame
{
public:
    using KestrowFrame::KestrowFrame;
    std::vector<FileId> requests;

protected:
    void ShowFileMenu(FileId id) override { requests.push_back(id); }
};

} // namespace

TEST_F(KeyboardTest, ShiftF10AndTheMenuKeyAskForTheSelectedFilesMenu)
{
    MenuWatchingFrame* frame = OpenOn<MenuWatchingFrame>(m_dir);
    Select(RowOf("plain.txt"));
    PressKey(WXK_F10, wxMOD_SHIFT);
    PressKey(WXK_MENU);
    const FileId plain = W().Files().Row(static_cast<size_t>(RowOf("plain.txt"))).id;
    EXPECT_EQ(frame->requests, (std::vector<FileId>{plain, plain}));

    // A right click asks for the row under the pointer.
    wxDataViewEvent click(wxEVT_DATAVIEW_ITEM_CONTEXT_MENU, W().List(),
                          W().Model()->GetItem(static_cast<unsigned>(RowOf("new.txt"))));
    W().List()->ProcessWindowEvent(click);
    EXPECT_EQ(frame->requests.back(), W().Files().Row(static_cast<size_t>(RowOf("new.txt"))).id);
}
