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
    // The value must start zeroed, because the model initializes it with the column's type;
    // g_value_unset below releases what it then holds.
    GValue value = G_VALUE_INIT;
    gtk_tree_model_get_value(model, iter, column, &value);
    // The string still belongs to the value, so the value is unset only after the comparison. A
    // cell that holds no string, or a null one, never matches.
    const gchar* text = G_VALUE_HOLDS_STRING(&value) ? g_value_get_string(&value) : nullptr;
    gboolean matches = FALSE;
    if (text) {
        // Folding both sides makes the search ignore case, so "LOG" finds "Catalog". Each folded
        // copy is newly allocated and freed here.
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

// The column is one of the model's, not a position on the screen. For Start no function is set, as
// GTK's own comparison already matches the beginning of the text without regard to case.
void EnableTypeAheadSearch(wxDataViewCtrl* list, int column, TypeAheadMatch match)
{
    GtkTreeView* view = GTK_TREE_VIEW(list->GtkGetTreeView());
    gtk_tree_view_set_enable_search(view, TRUE);
    gtk_tree_view_set_search_column(view, column);
    if (match == TypeAheadMatch::Anywhere)
        gtk_tree_view_set_search_equal_func(view, MatchAnywhere, nullptr, nullptr);
}

namespace {

// One is allocated per heading and belongs to its signal connection, which frees it through
// ForgetHeadingClick.
struct HeadingClick
{
    std::function<void(unsigned)> clicked;
    unsigned modelColumn;
};

void OnHeadingClicked(GtkTreeViewColumn*, gpointer data)
{
    const HeadingClick* click = static_cast<const HeadingClick*>(data);
    click->clicked(click->modelColumn);
}

// GLib calls this when the connection goes, be it by disconnecting or with the column itself.
void ForgetHeadingClick(gpointer data, GClosure*)
{
    delete static_cast<HeadingClick*>(data);
}

GtkTreeViewColumn* GtkColumn(wxDataViewColumn* column)
{
    return GTK_TREE_VIEW_COLUMN(column->GetGtkHandle());
}

const char* const RoutedKey = "kestrow-heading-routed";

} // namespace

// Columns added later need another call. It passes over the marked ones, which keep the callback
// they were first given, so a click is never answered twice.
void RouteHeadingClicks(wxDataViewCtrl* list, std::function<void(unsigned)> clicked)
{
    for (unsigned i = 0; i < list->GetColumnCount(); ++i) {
        wxDataViewColumn* column = list->GetColumn(i);
        GtkTreeViewColumn* gtk = GtkColumn(column);
        if (g_object_get_data(G_OBJECT(gtk), RoutedKey))
            continue;
        // Only the presence of a value counts, so the column's own pointer serves as a mark that
        // is not null; nothing is freed for it.
        g_object_set_data(G_OBJECT(gtk), RoutedKey, gtk);
        gtk_tree_view_column_set_clickable(gtk, TRUE);
        // The callback is copied, not moved, since the following columns need it too. The model
        // column is stored with it, so the click reports the right one wherever the heading
        // stands.
        g_signal_connect_data(gtk, "clicked", G_CALLBACK(OnHeadingClicked),
                              new HeadingClick{clicked, column->GetModelColumn()},
                              ForgetHeadingClick, GConnectFlags(0));
    }
}

// This only draws the arrow; the rows keep their order. The model column is cast to int so that -1
// compares as -1 and matches no heading, which turns every arrow off.
void ShowSortArrow(wxDataViewCtrl* list, int modelColumn, bool ascending)
{
    for (unsigned i = 0; i < list->GetColumnCount(); ++i) {
        GtkTreeViewColumn* gtk = GtkColumn(list->GetColumn(i));
        const bool sorted = static_cast<int>(list->GetColumn(i)->GetModelColumn()) == modelColumn;
        gtk_tree_view_column_set_sort_indicator(gtk, sorted);
        if (sorted)
            gtk_tree_view_column_set_sort_order(gtk, ascending ? GTK_SORT_ASCENDING
                                                               : GTK_SORT_DESCENDING);
    }
}

namespace {

// Belongs to the tooltip's signal connection and is freed by ForgetCellTip; the list is only
// pointed to.
struct CellTip
{
    wxDataViewCtrl* list;
    std::function<wxString(unsigned, unsigned)> tip;
};

void ForgetCellTip(gpointer data, GClosure*)
{
    delete static_cast<CellTip*>(data);
}

// The model column of the list's column, or -1.
int ModelColumnOf(wxDataViewCtrl* list, GtkTreeViewColumn* column)
{
    // The list's columns are searched by their native handles, because GTK reports a column object
    // while the callback wants a model column.
    for (unsigned i = 0; i < list->GetColumnCount(); ++i)
        if (GtkColumn(list->GetColumn(i)) == column)
            return static_cast<int>(list->GetColumn(i)->GetModelColumn());
    return -1;
}

gboolean OnQueryTooltip(GtkWidget* widget, gint x, gint y, gboolean keyboard, GtkTooltip* tooltip,
                        gpointer data)
{
    const CellTip* cell = static_cast<const CellTip*>(data);
    GtkTreeView* view = GTK_TREE_VIEW(widget);
    GtkTreePath* path = nullptr;
    // For the pointer, this call also turns x and y from widget coordinates into those of the
    // rows' area, which gtk_tree_view_get_path_at_pos below expects. Where there is no row it
    // returns FALSE and leaves no path to free.
    if (!gtk_tree_view_get_tooltip_context(view, &x, &y, keyboard, nullptr, &path, nullptr))
        return FALSE;
    GtkTreeViewColumn* column = nullptr;
    // A tooltip asked for by keyboard has no pointer position, so the column comes from the
    // cursor. It may stay null, and then the text is empty and no tooltip shows.
    if (keyboard)
        gtk_tree_view_get_cursor(view, nullptr, &column);
    else
        gtk_tree_view_get_path_at_pos(view, x, y, nullptr, &column, nullptr, nullptr);
    const int model = column ? ModelColumnOf(cell->list, column) : -1;
    const wxString text = model < 0
                              ? wxString()
                              : cell->tip(static_cast<unsigned>(gtk_tree_path_get_indices(path)[0]),
                                          static_cast<unsigned>(model));
    if (!text.empty()) {
        gtk_tooltip_set_text(tooltip, text.utf8_str());
        // Ties the tooltip to this cell's area, so that GTK asks again once the pointer moves to
        // another cell.
        gtk_tree_view_set_tooltip_cell(view, tooltip, path, column, nullptr);
    }
    gtk_tree_path_free(path);
    return !text.empty();
}

} // namespace

// Meant to be called once per list: columns added later are covered, as they are looked up at each
// query, but a second call would connect a second handler beside the first.
void RouteCellTooltips(wxDataViewCtrl* list,
                       std::function<wxString(unsigned row, unsigned modelColumn)> tip)
{
    GtkWidget* view = list->GtkGetTreeView();
    // GTK sends query-tooltip only to widgets that have this set.
    gtk_widget_set_has_tooltip(view, TRUE);
    g_signal_connect_data(view, "query-tooltip", G_CALLBACK(OnQueryTooltip),
                          new CellTip{list, std::move(tip)}, ForgetCellTip, GConnectFlags(0));
}

// Both ends are included: with rows 3 to 7 in sight, show is called five times. With no row in
// sight it is not called at all. The numbers are read from the paths before these are freed, and
// the range stays fixed while show runs.
void ForEachRowInSight(wxDataViewCtrl* list, const std::function<void(unsigned)>& show)
{
    GtkTreePath *first = nullptr, *last = nullptr;
    if (!gtk_tree_view_get_visible_range(GTK_TREE_VIEW(list->GtkGetTreeView()), &first, &last))
        return;
    const int from = gtk_tree_path_get_indices(first)[0];
    const int to = gtk_tree_path_get_indices(last)[0];
    gtk_tree_path_free(first);
    gtk_tree_path_free(last);
    for (int row = from; row <= to; ++row)
        show(static_cast<unsigned>(row));
}

namespace {

// A press of the first button below the last row, or beside the rows,
// clears the selection; the list tells of the change as for any other.
gboolean OnButtonPress(GtkWidget* widget, GdkEventButton* event, gpointer)
{
    // The test of the window leaves out presses on the headings, whose coordinates count from
    // another window. GDK_BUTTON_PRESS leaves out the extra events of double and triple clicks.
    GtkTreeView* view = GTK_TREE_VIEW(widget);
    if (event->type == GDK_BUTTON_PRESS && event->button == 1 &&
        event->window == gtk_tree_view_get_bin_window(view) &&
        !gtk_tree_view_get_path_at_pos(view, static_cast<gint>(event->x),
                                       static_cast<gint>(event->y), nullptr, nullptr, nullptr,
                                       nullptr))
        gtk_tree_selection_unselect_all(gtk_tree_view_get_selection(view));
    // FALSE lets the press go on to GTK's own handling, such as taking the focus and selecting a
    // row.
    return FALSE;
}

} // namespace

void ClearSelectionOnEmptyClick(wxDataViewCtrl* list)
{
    g_signal_connect(list->GtkGetTreeView(), "button-press-event", G_CALLBACK(OnButtonPress),
                     nullptr);
}

namespace {

const char* const WatchedKey = "kestrow-size-watched";

// A width that changes while the first button is held in a motion over
// the list is the user's drag of a heading's handle; the program sets its
// widths at other moments.
void OnColumnWidthSet(GObject*, GParamSpec*, gpointer data)
{
    // This is a copy that has to be freed, and it is null when the width changes outside the
    // handling of an event.
    GdkEvent* event = gtk_get_current_event();
    if (!event)
        return;
    GdkModifierType state = GdkModifierType(0);
    const bool dragging = gdk_event_get_event_type(event) == GDK_MOTION_NOTIFY &&
                          gdk_event_get_state(event, &state) && (state & GDK_BUTTON1_MASK);
    gdk_event_free(event);
    if (dragging)
        (*static_cast<std::function<void()>*>(data))();
}

// Every column is watched, those the list gains later included.
void WatchColumns(GtkTreeView* view, gpointer data)
{
    // Runs once directly and again at each "columns-changed", so it meets the same columns
    // repeatedly; the mark keeps each from being connected twice.
    for (guint index = 0; index < gtk_tree_view_get_n_columns(view); ++index) {
        GtkTreeViewColumn* column = gtk_tree_view_get_column(view, index);
        if (g_object_get_data(G_OBJECT(column), WatchedKey))
            continue;
        g_object_set_data(G_OBJECT(column), WatchedKey, data);
        // The column's handler only borrows the function; the view's connection made in
        // WhenColumnSizedByUser owns it.
        g_signal_connect(column, "notify::fixed-width", G_CALLBACK(OnColumnWidthSet), data);
    }
}

void ForgetSized(gpointer data, GClosure*)
{
    delete static_cast<std::function<void()>*>(data);
}

} // namespace

// A column stays with the function it was first marked with, so a second call for the same list
// does not reach the columns already watched.
void WhenColumnSizedByUser(wxDataViewCtrl* list, std::function<void()> sized)
{
    GtkTreeView* view = GTK_TREE_VIEW(list->GtkGetTreeView());
    auto* data = new std::function<void()>(std::move(sized));
    WatchColumns(view, data);
    g_signal_connect_data(view, "columns-changed", G_CALLBACK(WatchColumns), data, ForgetSized,
                          GConnectFlags(0));
}

// The native list keeps the row at its top by a reference that rows taken
// out through the toolkit's model leave behind, so that its next size
// allocation scrolls to the very top; moved and back, it takes the row now
// at its top.
void HoldScrollOffset(wxDataViewCtrl* list)
{
    GtkAdjustment* scroll = gtk_scrollable_get_vadjustment(GTK_SCROLLABLE(list->GtkGetTreeView()));
    const double offset = gtk_adjustment_get_value(scroll);
    // At the very top there is no offset to hold.
    if (offset < 1)
        return;
    // Setting the value it already has would tell the list nothing, so it goes one pixel off and
    // back: 240 becomes 239, then 240 again. Both changes are signalled, and the second leaves the
    // offset as it was.
    gtk_adjustment_set_value(scroll, offset - 1);
    gtk_adjustment_set_value(scroll, offset);
}
