#include "GuiTest.h"

#include <wx/app.h>
#include <wx/window.h>

void GuiTest::SetUp()
{
    TempDirTest::SetUp();
    theApp = static_cast<KestrowApp*>(wxTheApp);
    App().m_config = std::make_unique<IniFile>(wxString::FromUTF8(m_home + "/Kestrow.ini"));
    App().m_programDir = m_root;
    App().ResetSettings();
    App().m_startDirectory.clear();
}

void GuiTest::TearDown()
{
    Flush();
    DestroyTopLevelWindows();
    TempDirTest::TearDown();
}

void GuiTest::Flush()
{
    for (int round = 0; round < 5; ++round) {
        wxTheApp->Yield(true);
        wxTheApp->ProcessPendingEvents();
        wxTheApp->ProcessIdle();
    }
}

void GuiTest::Press(wxButton* button)
{
    wxCommandEvent click(wxEVT_BUTTON, button->GetId());
    click.SetEventObject(button);
    button->ProcessWindowEvent(click);
}

void DestroyTopLevelWindows()
{
    while (!wxTopLevelWindows.empty()) {
        wxWindow* window = wxTopLevelWindows.GetFirst()->GetData();
        delete window;
    }
}
