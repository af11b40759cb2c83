// The native text view's scrolling, tints and names, through GTK.

#include "NativeText.h"

#include <wx/colour.h>
#include <wx/string.h>
#include <wx/textctrl.h>
#include <wx/toplevel.h>

#include <gtk/gtk.h>

namespace {

// A multi-line wxTextCtrl is a GtkScrolledWindow around its GtkTextView.
GtkScrolledWindow* ScrolledWindow(wxTextCtrl* view)
{
    return GTK_SCROLLED_WINDOW(view->GetHandle());
}

// Holds for multi-line controls only; the handle of a single-line one is no such container.
GtkTextView* TextView(wxTextCtrl* view)
{
    return GTK_TEXT_VIEW(gtk_bin_get_child(GTK_BIN(view->GetHandle())));
}

// One tag per colour and kind, kept in the buffer's table for the next
// text.
GtkTextTag* Tag(GtkTextBuffer* buffer, const char* property, const wxColour& colour)
{
    // The property is part of the name, so one colour used for lines and for characters gives two
    // tags, such as "kestrow-background-rgba-#FFE0A0" for the characters.
    const wxString name =
        wxString::Format("kestrow-%s-%s", property, colour.GetAsString(wxC2S_HTML_SYNTAX));
    GtkTextTag* tag =
        gtk_text_tag_table_lookup(gtk_text_buffer_get_tag_table(buffer), name.utf8_str());
    if (tag)
        return tag;
    // GDK wants channels from 0 to 1, so 255 becomes 1.0 and 51 becomes 0.2. Alpha is fixed at 1,
    // whatever the colour's own is.
    const GdkRGBA rgba = {colour.Red() / 255.0, colour.Green() / 255.0, colour.Blue() / 255.0, 1.0};
    return gtk_text_buffer_create_tag(buffer, name.utf8_str(), property, &rgba, nullptr);
}

} // namespace

// Lines count from 0 and end is not included: in a text of 10 lines, 8 and 10 tint the last two.
// An end past the last line has no start to point at, so the text's end is taken instead. Tints
// applied earlier stay.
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

// The positions count characters, not bytes, and the one at end is not tinted.
void TintCharacters(wxTextCtrl* view, long begin, long end, const wxColour& colour)
{
    GtkTextBuffer* buffer = gtk_text_view_get_buffer(TextView(view));
    GtkTextIter from;
    GtkTextIter to;
    gtk_text_buffer_get_iter_at_offset(buffer, &from, static_cast<gint>(begin));
    gtk_text_buffer_get_iter_at_offset(buffer, &to, static_cast<gint>(end));
    gtk_text_buffer_apply_tag(buffer, Tag(buffer, "background-rgba", colour), &from, &to);
}

// Both windows then hold the same adjustment, so scrolling either moves the other with no event
// handler between them. It carries the range as well as the position, which suits texts of equal
// height.
void ShareVerticalScrolling(wxTextCtrl* first, wxTextCtrl* second)
{
    GtkAdjustment* shared = gtk_scrolled_window_get_vadjustment(ScrolledWindow(first));
    gtk_scrolled_window_set_vadjustment(ScrolledWindow(second), shared);
}

void ScrollLineIntoView(wxTextCtrl* view, long line)
{
    GtkTextView* text = TextView(view);
    GtkTextIter at;
    gtk_text_buffer_get_iter_at_line(gtk_text_view_get_buffer(text), &at, static_cast<gint>(line));
    // The alignment puts the line about a third of the way down, with some text above it, even
    // when it was in sight already; near either end of the text it goes as far as scrolling
    // allows.
    gtk_text_view_scroll_to_iter(text, &at, 0.0, TRUE, 0.0, 0.33);
}

// The name goes on the inner text view, which takes the focus, not on the scrolled window around
// it.
void SetAccessibleName(wxTextCtrl* view, const wxString& name)
{
    atk_object_set_name(gtk_widget_get_accessible(GTK_WIDGET(TextView(view))), name.utf8_str());
}

void SetAccessibleDescription(wxTextCtrl* view, const wxString& description)
{
    atk_object_set_description(gtk_widget_get_accessible(GTK_WIDGET(TextView(view))),
                               description.utf8_str());
}

namespace {

// What TakeEdits keeps on a view's buffer. The toolkit wraps every edit of
// the user's in a user action; the program's own changes come outside
// one, or from the handler while it runs.
struct EditTaker
{
    EditHandler handler;
    int userActions = 0;
    // The handler's own changes send the same signals, still within the user's action; without
    // this flag they would be taken as new edits and call the handler again.
    bool handling = false;

    bool TakesNow() const { return userActions > 0 && !handling; }

    // The handler changes the buffer; the iterators the toolkit handed
    // over are then made to point at the caret, as its own handler would
    // leave them at the edit.
    void Take(GtkTextBuffer* buffer, long from, long to, const wxString& inserted,
              std::initializer_list<GtkTextIter*> iterators)
    {
        handling = true;
        handler(from, to, inserted);
        handling = false;
        // Changing the buffer makes the old iterators invalid, while the insert mark survives, so
        // the caret is read from the mark after the handler is done.
        GtkTextIter caret;
        gtk_text_buffer_get_iter_at_mark(buffer, &caret, gtk_text_buffer_get_insert(buffer));
        for (GtkTextIter* iterator : iterators)
            *iterator = caret;
    }
};

EditTaker* TakerOf(gpointer data)
{
    return static_cast<EditTaker*>(data);
}

void OnUserAction(GtkTextBuffer*, gpointer data)
{
    ++TakerOf(data)->userActions;
}

void OnUserActionEnd(GtkTextBuffer*, gpointer data)
{
    --TakerOf(data)->userActions;
}

// An insertion is an empty range with a text: "x" typed at offset 5 gives the handler 5, 5 and
// "x". Deleting it again comes through OnDelete as 5, 6 and an empty text.
void OnInsert(GtkTextBuffer* buffer, GtkTextIter* at, gchar* text, gint length, gpointer data)
{
    EditTaker* taker = TakerOf(data);
    if (!taker->TakesNow())
        return;
    // Stopping the signal keeps the buffer's default handler from inserting the text, so the only
    // change is the one the EditHandler makes.
    g_signal_stop_emission_by_name(buffer, "insert-text");
    const long offset = gtk_text_iter_get_offset(at);
    // The length is in bytes and the text need not end with a null, so it has to be passed on.
    taker->Take(buffer, offset, offset, wxString::FromUTF8(text, static_cast<size_t>(length)),
                {at});
}

void OnDelete(GtkTextBuffer* buffer, GtkTextIter* start, GtkTextIter* end, gpointer data)
{
    EditTaker* taker = TakerOf(data);
    if (!taker->TakesNow())
        return;
    g_signal_stop_emission_by_name(buffer, "delete-range");
    taker->Take(buffer, gtk_text_iter_get_offset(start), gtk_text_iter_get_offset(end), wxString(),
                {start, end});
}

} // namespace

// Call this once per view. The buffer owns the taker and deletes it when it goes or when the key
// is set anew, while the four signals below go on using the pointer.
void TakeEdits(wxTextCtrl* view, EditHandler handler)
{
    GtkTextBuffer* buffer = gtk_text_view_get_buffer(TextView(view));
    auto* taker = new EditTaker{std::move(handler)};
    g_object_set_data_full(G_OBJECT(buffer), "kestrow-edits", taker,
                           [](gpointer data) { delete TakerOf(data); });
    g_signal_connect(buffer, "begin-user-action", G_CALLBACK(OnUserAction), taker);
    g_signal_connect(buffer, "end-user-action", G_CALLBACK(OnUserActionEnd), taker);
    g_signal_connect(buffer, "insert-text", G_CALLBACK(OnInsert), taker);
    g_signal_connect(buffer, "delete-range", G_CALLBACK(OnDelete), taker);
}

void ReplaceLines(wxTextCtrl* view, long first, long end, const wxString& text)
{
    GtkTextBuffer* buffer = gtk_text_view_get_buffer(TextView(view));
    GtkTextIter from;
    GtkTextIter to;
    gtk_text_buffer_get_iter_at_line(buffer, &from, static_cast<gint>(first));
    if (end >= gtk_text_buffer_get_line_count(buffer))
        gtk_text_buffer_get_end_iter(buffer, &to);
    else
        gtk_text_buffer_get_iter_at_line(buffer, &to, static_cast<gint>(end));
    // GTK sets both iterators to the place of the deletion, so from is still valid for the
    // insertion.
    gtk_text_buffer_delete(buffer, &from, &to);
    const wxScopedCharBuffer utf8 = text.utf8_str();
    gtk_text_buffer_insert(buffer, &from, utf8.data(), static_cast<gint>(utf8.length()));
}

long LineStart(wxTextCtrl* view, long line)
{
    GtkTextBuffer* buffer = gtk_text_view_get_buffer(TextView(view));
    GtkTextIter at;
    if (line >= gtk_text_buffer_get_line_count(buffer))
        gtk_text_buffer_get_end_iter(buffer, &at);
    else
        gtk_text_buffer_get_iter_at_line(buffer, &at, static_cast<gint>(line));
    return gtk_text_iter_get_offset(&at);
}

// A modal dialog in GTK blocks only the windows of its own group, and windows without one share a
// default group. In a group of its own this window keeps getting input.
void KeepUsableBesideModalDialogs(wxTopLevelWindow* window)
{
    GtkWindowGroup* group = gtk_window_group_new();
    gtk_window_group_add_window(group, GTK_WINDOW(window->GetHandle()));
    // The window holds its own reference to the group, so the group lives on with it after this
    // one is dropped.
    g_object_unref(group);
}
