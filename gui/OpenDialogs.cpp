// Cancelling open dialogs: the toolkit's through their modal loops, GTK's
// message boxes through the response their close button gives.

#include "OpenDialogs.h"

#include <wx/dialog.h>
#include <wx/toplevel.h>

#include <gtk/gtk.h>

void CancelOpenDialogs()
{
    // dynamic_cast, not wxDynamicCast: the toolkit's macro casts the window
    // down to a dialog before it checks that it is one.
    for (wxWindow* window : wxTopLevelWindows)
        if (auto* dialog = dynamic_cast<wxDialog*>(window); dialog && dialog->IsModal())
            dialog->EndModal(wxID_CANCEL);
    // A message box runs a loop of GTK's own, which EndModal does not end.
    GList* windows = gtk_window_list_toplevels();
    for (GList* window = windows; window; window = window->next)
        if (GTK_IS_DIALOG(window->data) && gtk_widget_get_visible(GTK_WIDGET(window->data)) &&
            gtk_window_get_modal(GTK_WINDOW(window->data)))
            gtk_dialog_response(GTK_DIALOG(window->data), GTK_RESPONSE_DELETE_EVENT);
    g_list_free(windows);
}
