// Names and label relations for screen readers, through ATK.

#include "ScreenReaderNames.h"

#include <wx/stattext.h>
#include <wx/window.h>

#include <gtk/gtk.h>

namespace {

// Names the widget if it can take the focus, then goes down through its children.
// gtk_container_forall also visits internal children, such as a combo box's button, which
// gtk_container_foreach would pass over.
void NameFocusableParts(GtkWidget* widget, const char* name)
{
    if (gtk_widget_get_can_focus(widget))
        atk_object_set_name(gtk_widget_get_accessible(widget), name);
    if (GTK_IS_CONTAINER(widget))
        gtk_container_forall(
            GTK_CONTAINER(widget),
            [](GtkWidget* child, gpointer data) {
                NameFocusableParts(child, static_cast<const char*>(data));
            },
            const_cast<char*>(name));
}

} // namespace

void NameForScreenReaders(wxWindow* control, const wxString& name)
{
    const wxScopedCharBuffer text = name.utf8_str();
    // The outer widget is named even when only a part inside it takes the focus.
    atk_object_set_name(gtk_widget_get_accessible(control->GetHandle()), text);
    NameFocusableParts(control->GetHandle(), text);
}

void TieLabel(wxStaticText* label, wxWindow* field)
{
    NameForScreenReaders(field, wxStripMenuCodes(label->GetLabel()));
    AtkObject* labelled = gtk_widget_get_accessible(field->GetHandle());
    AtkObject* labelling = gtk_widget_get_accessible(label->GetHandle());
    // ATK keeps each relation on one object only, so both directions are added.
    atk_object_add_relationship(labelled, ATK_RELATION_LABELLED_BY, labelling);
    atk_object_add_relationship(labelling, ATK_RELATION_LABEL_FOR, labelled);
}
