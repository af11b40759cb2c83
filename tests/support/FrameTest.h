// A window test around one real main window.

#ifndef KESTROW_TESTS_FRAMETEST_H
#define KESTROW_TESTS_FRAMETEST_H

#include "WindowAccess.h"
#include "GuiTest.h"

#include <string>
#include <vector>

// A window test around one real main window listing a directory.
class FrameTest : public GuiTest
{
protected:
    // Opens the main window on dir, as a start with dir as the first recent
    // directory does, and lets it list dir.
    template <typename Frame = KestrowFrame> Frame* OpenOn(const std::string& dir)
    {
        App().m_settings.recentDirs.Clear();
        App().m_settings.recentDirs.Add(wxString::FromUTF8(dir));
        Frame* frame =
            new Frame(nullptr, App().m_settings, Messages(), wxPoint(-1, -1), wxSize(700, 400));
        App().StoreSettingsOnClose(frame);
        frame->Show();
        Flush();
        m_window.f = frame;
        WaitForTheListing();
        return frame;
    }

    // Lets the window run until the listing that runs is in.
    void WaitForTheListing();

    KestrowFrameAccess& W() { return m_window; }

    std::vector<std::string> Names();
    std::string Cell(long row, int column);
    wxColour RowColour(long row);
    uint32_t RowStatus(long row);
    long RowOf(const std::string& name);
    // Selects the row as a click does, the list telling the window.
    void Select(long row);
    // Adds the row to the selection, as Ctrl and a click do.
    void SelectAlso(long row);
    void ClearSelection();
    // Selects exactly the rows of these names, where the list shows them.
    void SelectOnly(const std::vector<std::string>& names);
    // Types text into the path box and presses Enter; a folder here is
    // listed.
    void EnterPath(const wxString& text);
    // Chooses an entry of the path box's drop-down list; a folder here is
    // listed.
    void ChooseRecent(unsigned int index);
    void Click(wxButton* button);
    // Chooses the entry of the selection's menu, which must be enabled, as
    // the user does.
    void ChooseFromMenu(int id);

private:
    KestrowFrameAccess m_window{nullptr};
};

#endif
