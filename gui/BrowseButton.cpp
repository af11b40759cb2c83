/*
 * Builds the "..." button, using wxBU_EXACTFIT to drop the default minimum width.
 */
#include "BrowseButton.h"

wxButton* NewBrowseButton(wxWindow* parent)
{
    return new wxButton(parent, wxID_ANY, "...", wxDefaultPosition, wxDefaultSize, wxBU_EXACTFIT);
}
