// Type-ahead search in the native list, through GTK.

#include "NativeList.h"

#include <wx/dataview.h>

#include <gtk/gtk.h>

#include <cstring>

namespace {

// The toolkit's test for a row: FALSE when the row matches.
gboolean MatchAnywhere(GtkTreeModel* model, gint column, const gchar* key, GtkTreeIter* iter,
                       gpointer)
{
    GValue value = G_VALUE_INIT;
    gtk_tree_model_get_value(model, iter, column, &value);
    const gchar* text = G_VALUE_HOLDS_STRING(&value) ? g_value_get_string(&value) : nullptr;
    gboolean matches = FALSE;
    if (text) {
        gchar* foldedText = g_utf8_casefold(text, -1);
        gchar* foldedKey = g_utf8_casefold(key, -1);
        matches = strstr(foldedText, foldedKey) != nullptr;
        g_free(foldedKey);
        g_free(foldedText);
    }
    g_value_unset(&value);
    return !matches;
}

} // namespace

void EnableTypeAheadSearch(wxDataViewCtrl* list, int column, TypeAheadMatch match)
{
    GtkTreeView* view = GTK_TREE_VIEW(list->GtkGetTreeView());
    gtk_tree_view_set_enable_search(view, TRUE);
    gtk_tree_view_set_search_column(view, column);
    if (match == TypeAheadMatch::Anywhere)
        gtk_tree_view_set_search_equal_func(view, MatchAnywhere, nullptr, nullptr);
}
