// Ending every dialog that waits for an answer, the toolkit's own and the
// native ones GTK runs itself (message boxes), one at a time from the
// innermost.

#ifndef KESTROW_GUI_OPENDIALOGS_H
#define KESTROW_GUI_OPENDIALOGS_H

#include <wx/modalhook.h>
#include <wx/weakref.h>

#include <functional>
#include <vector>

class wxDialog;

// Follows the dialogs whose loops run, as the toolkit enters and leaves
// them, innermost last (a dialog whose loop is entered twice, such as the
// folder chooser, is there twice), so that they can be answered in order.
// Following begins with the object and ends with it.
class OpenDialogs : public wxModalDialogHook
{
public:
    OpenDialogs();
    ~OpenDialogs() override;
    OpenDialogs(const OpenDialogs&) = delete;
    OpenDialogs& operator=(const OpenDialogs&) = delete;

    // Answers every open dialog as its Cancel or close button would, the
    // innermost first; the next one is answered once the loop of the one
    // before has ended and the code that showed it has gone on, so that no
    // window goes while a loop inside it still runs. Then done is called,
    // from the loop that is left. A second call while dialogs are still
    // being answered replaces done.
    void CancelAll(std::function<void()> done);

protected:
    int Enter(wxDialog* dialog) override;
    void Exit(wxDialog* dialog) override;

private:
    void CancelNext();

    std::vector<wxWeakRef<wxDialog>> m_open;
    std::function<void()> m_done;        // while dialogs are being answered
    wxDialog* m_answered = nullptr;      // answered, its loop not yet left
    std::vector<void*> m_answeredNative; // GTK's own dialogs answered
};

#endif
