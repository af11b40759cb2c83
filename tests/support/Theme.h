// The theme a window test runs in: the default light one, or Adwaita's
// dark one when the dark-theme run starts the test again.

#ifndef KESTROW_TESTS_THEME_H
#define KESTROW_TESTS_THEME_H

#include "DialogParts.h"

#include <gtest/gtest.h>
#include <wx/settings.h>

#include <cstdlib>

// Set by the run that starts window tests again under GTK_THEME=Adwaita:dark.
inline bool DarkThemeRun()
{
    return std::getenv("KESTROW_DARK_THEME_RUN") != nullptr;
}

inline wxColour ListBackground()
{
    return wxSystemSettings::GetColour(wxSYS_COLOUR_LISTBOX);
}

// The theme is the one the run asks for: on a dark list, white text reads
// better than black, and the other way round.
inline void ExpectTheRunsTheme()
{
    const wxColour background = ListBackground();
    EXPECT_EQ(ContrastRatio(*wxWHITE, background) > ContrastRatio(*wxBLACK, background),
              DarkThemeRun())
        << background.GetAsString(wxC2S_HTML_SYNTAX);
}

#endif
