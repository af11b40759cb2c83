/*
 * Gives tests the main window's controls, timer, current directory and tag names through accessors
 * that read the window's members anew at each call. Nothing is checked on the way, so a window
 * must be set before the first call and must still exist at every later one.
 */
#ifndef KESTROW_TESTS_FRAMEACCESS_H
#define KESTROW_TESTS_FRAMEACCESS_H

#include "KestrowFrame.h"

// The tests' view into the main window's controls and state.
struct KestrowFrameAccess
{
    explicit KestrowFrameAccess(KestrowFrame* frame) : f(frame) {}
    // Not owned. It may start out null, as in FrameTest, whose OpenOn sets it.
    KestrowFrame* f;

    wxStaticText* StaticPath() const { return f->m_staticPath; }
    wxComboBox* ComboPath() const { return f->m_comboPath; }
    wxButton* Browse() const { return f->m_buttonBrowse; }
    wxButton* Settings() const { return f->m_buttonSettings; }
    FileListCtrl* List() const { return f->m_listFiles; }
    wxHyperlinkCtrl* Hyperlink() const { return f->m_hyperlink; }
    wxButton* CheckIn() const { return f->m_buttonCheckIn; }
    wxButton* CheckOut() const { return f->m_buttonCheckOut; }
    wxButton* Compare() const { return f->m_buttonCompare; }
    wxButton* History() const { return f->m_buttonHistory; }
    wxButton* Tags() const { return f->m_buttonTags; }
    wxTimer& Timer() const { return f->m_timer; }
    const wxString& CurrentDir() const { return f->m_currentDir; }
    const wxArrayString& TagNames() const { return f->m_tagNames; }
};

#endif
