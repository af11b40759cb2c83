#include "NativeList.h"

#include <wx/dataview.h>

#include <gtk/gtk.h>

void EnableTypeAheadSearch(wxDataViewCtrl* list, int column)
{
    GtkTreeView* view = GTK_TREE_VIEW(list->GtkGetTreeView());
    gtk_tree_view_set_enable_search(view, TRUE);
    gtk_tree_view_set_search_column(view, column);
}
