// The main window's place: opened, heard lost, and reached again.

#ifndef KESTROW_FRAME_PLACES_H
#define KESTROW_FRAME_PLACES_H

#include "Place.h"
#include "PlaceOpener.h"
#include "Reconnects.h"
#include "UserSettings.h"

#include <wx/button.h>
#include <wx/stattext.h>

#include <functional>
#include <memory>
#include <mutex>
#include <vector>

// The place whose files the window lists, and how it is reached: opened
// as the path box names it (PlaceOpener), heard when it is lost, tried
// again less and less often (Reconnects) until it is given up, and then
// again when the user asks (the Reconnect button). The line above the list
// says what goes on ("Connecting to web1...", "Connection to web1 lost:
// reconnecting...", "Connection to web1 lost."), else what the place sent
// that the window left out, else that the files are root's. The window hears that a folder is to be
// listed (a place opened, or back after a loss), that the place was lost, and that an opening came
// to nothing; it never asks which kind of place it has.
class Places
{
public:
    struct Told
    {
        // dir (absolute, without a trailing slash) of Current() is to be
        // listed.
        std::function<void(const wxString& dir)> opened;
        // Current() can no longer be reached: its rows are as last read.
        std::function<void()> lost;
        // Nothing was opened: what is listed stays.
        std::function<void()> failed;
    };

    // window: where messages are shown; line and reconnect: the line above
    // the list and its Reconnect button. This machine's place until
    // another is opened.
    Places(wxWindow* window, const UserSettings& settings, wxStaticText* line, wxButton* reconnect,
           Told told);
    // A place lost from now on has nobody to tell.
    ~Places();

    Place& Current() const { return *m_place; }
    const std::shared_ptr<Place>& Shared() const { return m_place; }
    // Whether Current() is reached: not lost, nor being reached again.
    bool Reached() const { return m_lostAddress.empty(); }
    bool Opening() const { return m_opener.Opening(); }

    // Opens the place text names, a folder here or elsewhere, as the user
    // chose it: a lost place is no longer tried.
    void Open(const wxString& text);
    // Once a second: a lost place is tried again when a try is due.
    void Tick();
    // The user's own try at a place given up.
    void Reconnect();
    // Something Current() sent that the window leaves out, in a sentence:
    // said on the line, each once, as long as the place is listed.
    void Refuse(const wxString& sentence);

    // Says text on the line above the list (in a warning's colour that
    // reads on the window, with warning); with nothing to say of the
    // connection, what the place sent that was left out, or else that the
    // files are worked on as root.
    void ShowLine(const wxString& text, bool warning = false);

private:
    // Where the place tells the window that it was lost, or what it
    // refused, from the place's thread, for as long as the window is there.
    struct Notices
    {
        std::mutex mutex;
        Places* places = nullptr;

        // Has the window run told on its own thread.
        void Post(std::function<void(Places&)> told);
    };

    void OnOpened(std::shared_ptr<Place> place, const wxString& dir);
    void OnConnecting(const wxString& address);
    void OnOpeningFailed();
    void HearLoss();
    void HearRefusals();
    void OnLost(unsigned opening);
    void OnRefused(unsigned opening, const wxString& sentence);
    // Tries the lost place again when a try is due; says so when it is
    // given up.
    void ReconnectWhenDue();
    wxString Reconnecting() const;

    wxWindow* m_window;
    wxStaticText* m_line;
    wxButton* m_reconnect;
    Told m_told;
    std::shared_ptr<Place> m_place;
    wxString m_dir;          // listed last, of m_place
    unsigned m_openings = 0; // places opened so far, to tell a lost one from the current one
    wxString m_lostAddress;  // being reconnected to, once lost
    // What the listed place sent that the window left out, each said once.
    std::vector<wxString> m_refusals;
    Reconnects m_reconnects; // when it is tried again, and when given up
    std::shared_ptr<Notices> m_notices;
    PlaceOpener m_opener;

    friend struct KestrowFrameAccess;
};

#endif
