// The native text view's scrolling, tints and names, through GTK.

#include "NativeText.h"

#include <wx/colour.h>
#include <wx/textctrl.h>
#include <wx/toplevel.h>

#include <gtk/gtk.h>

namespace {

// A multi-line wxTextCtrl is a GtkScrolledWindow around its GtkTextView.
GtkScrolledWindow* ScrolledWindow(wxTextCtrl* view)
{
    return GTK_SCROLLED_WINDOW(view->GetHandle());
}

GtkTextView* TextView(wxTextCtrl* view)
{
    return GTK_TEXT_VIEW(gtk_bin_get_child(GTK_BIN(view->GetHandle())));
}

// One tag per colour and kind, kept in the buffer's table for the next
// text.
GtkTextTag* Tag(GtkTextBuffer* buffer, const char* property, const wxColour& colour)
{
    // The property is part of the name, so a line tint and a character tint of the same colour
    // stay separate tags; red for characters gives "kestrow-background-rgba-#FF0000".
    const wxString name =
        wxString::Format("kestrow-%s-%s", property, colour.GetAsString(wxC2S_HTML_SYNTAX));
    GtkTextTag* tag =
        gtk_text_tag_table_lookup(gtk_text_buffer_get_tag_table(buffer), name.utf8_str());
    if (tag)
        return tag;
    // GTK takes channels from 0 to 1, so 51 becomes 0.2. The tint is always opaque, whatever alpha
    // the colour has.
    const GdkRGBA rgba = {colour.Red() / 255.0, colour.Green() / 255.0, colour.Blue() / 255.0, 1.0};
    return gtk_text_buffer_create_tag(buffer, name.utf8_str(), property, &rgba, nullptr);
}

} // namespace

// Lines count from 0 and end is not included.
void TintLines(wxTextCtrl* view, long first, long end, const wxColour& colour)
{
    GtkTextBuffer* buffer = gtk_text_view_get_buffer(TextView(view));
    GtkTextIter from;
    GtkTextIter to;
    gtk_text_buffer_get_iter_at_line(buffer, &from, static_cast<gint>(first));
    gtk_text_buffer_get_iter_at_line(buffer, &to, static_cast<gint>(end));
    if (end >= gtk_text_buffer_get_line_count(buffer))
        gtk_text_buffer_get_end_iter(buffer, &to);
    gtk_text_buffer_apply_tag(buffer, Tag(buffer, "paragraph-background-rgba", colour), &from, &to);
}

// The offsets count characters, not bytes of UTF-8, and end is not included.
void TintCharacters(wxTextCtrl* view, long begin, long end, const wxColour& colour)
{
    GtkTextBuffer* buffer = gtk_text_view_get_buffer(TextView(view));
    GtkTextIter from;
    GtkTextIter to;
    gtk_text_buffer_get_iter_at_offset(buffer, &from, static_cast<gint>(begin));
    gtk_text_buffer_get_iter_at_offset(buffer, &to, static_cast<gint>(end));
    gtk_text_buffer_apply_tag(buffer, Tag(buffer, "background-rgba", colour), &from, &to);
}

void ShareVerticalScrolling(wxTextCtrl* first, wxTextCtrl* second)
{
    GtkAdjustment* shared = gtk_scrolled_window_get_vadjustment(ScrolledWindow(first));
    // With one adjustment between them, scrolling either view moves both. The second window takes
    // its own reference to it; horizontal scrolling stays separate.
    gtk_scrolled_window_set_vadjustment(ScrolledWindow(second), shared);
}

void ScrollLineIntoView(wxTextCtrl* view, long line)
{
    GtkTextView* text = TextView(view);
    GtkTextIter at;
    gtk_text_buffer_get_iter_at_line(gtk_text_view_get_buffer(text), &at, static_cast<gint>(line));
    // Puts the line a third of the way down, about 200 pixels in a view 600 high, so some lines
    // before it show too. Near the start of the text it stands higher.
    gtk_text_view_scroll_to_iter(text, &at, 0.0, TRUE, 0.0, 0.33);
}

void SetAccessibleName(wxTextCtrl* view, const wxString& name)
{
    // The name goes on the inner text view, as that is the widget that takes the focus.
    atk_object_set_name(gtk_widget_get_accessible(GTK_WIDGET(TextView(view))), name.utf8_str());
}

void KeepUsableBesideModalDialogs(wxTopLevelWindow* window)
{
    // A modal dialog in GTK blocks only the windows of its own group, so a group of its own keeps
    // this window usable. The group lives on through its window once the local reference is
    // dropped.
    GtkWindowGroup* group = gtk_window_group_new();
    gtk_window_group_add_window(group, GTK_WINDOW(window->GetHandle()));
    g_object_unref(group);
}
