// Answering open dialogs in order: the toolkit's through their modal
// loops, GTK's message boxes through the response their close button
// gives, and GTK's own dialogs inside them the same way.

#include "OpenDialogs.h"

#include <wx/app.h>
#include <wx/dialog.h>

#include <gtk/gtk.h>

#include <algorithm>

namespace {

// A toolkit dialog answered as its Cancel or close button would be: one
// that runs the toolkit's loop by ending it, a native one (a message box)
// through its response.
void Answer(wxDialog* dialog)
{
    if (dialog->IsModal()) {
        dialog->EndModal(wxID_CANCEL);
        return;
    }
    GtkWidget* widget = dialog->GetHandle();
    if (widget && GTK_IS_DIALOG(widget))
        gtk_dialog_response(GTK_DIALOG(widget), GTK_RESPONSE_DELETE_EVENT);
}

} // namespace

OpenDialogs::OpenDialogs()
{
    Register();
}

OpenDialogs::~OpenDialogs()
{
    Unregister();
}

int OpenDialogs::Enter(wxDialog* dialog)
{
    m_open.emplace_back(dialog);
    return wxID_NONE;
}

// The next dialog is answered from the loop that is left once the code
// that showed this one has gone on.
void OpenDialogs::Exit(wxDialog* dialog)
{
    const auto last =
        std::find_if(m_open.rbegin(), m_open.rend(),
                     [dialog](const wxWeakRef<wxDialog>& open) { return open.get() == dialog; });
    if (last != m_open.rend())
        m_open.erase(std::next(last).base());
    const bool stillOpen =
        std::any_of(m_open.begin(), m_open.end(),
                    [dialog](const wxWeakRef<wxDialog>& open) { return open.get() == dialog; });
    if (dialog == m_answered && !stillOpen)
        m_answered = nullptr;
    if (m_done)
        wxTheApp->CallAfter([this] { CancelNext(); });
}

void OpenDialogs::CancelAll(std::function<void()> done)
{
    const bool answering = static_cast<bool>(m_done);
    m_done = std::move(done);
    if (!answering)
        CancelNext();
}

// A dialog that GTK runs itself inside one of the toolkit's (a question of
// the file chooser's) is the innermost; it tells no one when its loop ends,
// so the next step comes a moment later.
void OpenDialogs::CancelNext()
{
    if (!m_done)
        return;
    while (!m_open.empty() && !m_open.back())
        m_open.pop_back();
    std::vector<void*> known;
    for (const wxWeakRef<wxDialog>& open : m_open)
        if (open)
            known.push_back(open->GetHandle());
    GList* windows = gtk_window_list_toplevels();
    GtkWidget* native = nullptr;
    for (GList* window = windows; window && !native; window = window->next)
        if (GTK_IS_DIALOG(window->data) && gtk_widget_get_visible(GTK_WIDGET(window->data)) &&
            gtk_window_get_modal(GTK_WINDOW(window->data)) &&
            std::find(known.begin(), known.end(), window->data) == known.end() &&
            std::find(m_answeredNative.begin(), m_answeredNative.end(), window->data) ==
                m_answeredNative.end())
            native = GTK_WIDGET(window->data);
    g_list_free(windows);
    if (native) {
        m_answeredNative.push_back(native);
        gtk_dialog_response(GTK_DIALOG(native), GTK_RESPONSE_DELETE_EVENT);
        wxTheApp->CallAfter([this] { CancelNext(); });
        return;
    }
    if (m_open.empty()) {
        m_answeredNative.clear();
        wxTheApp->CallAfter(std::move(m_done));
        m_done = nullptr;
        return;
    }
    wxDialog* innermost = m_open.back().get();
    // Its loop has been told to end; its Exit calls again.
    if (innermost == m_answered)
        return;
    m_answered = innermost;
    Answer(innermost);
}
