// Reaching the place that a path in the path box names.

#ifndef KESTROW_FRAME_PLACEOPENER_H
#define KESTROW_FRAME_PLACEOPENER_H

#include "BackgroundWork.h"
#include "Place.h"
#include "UserSettings.h"

#include <wx/string.h>

#include <functional>
#include <memory>
#include <string>

class RemotePlace;
class wxWindow;

// Opens the place that a path names: a folder of this machine at once; a
// folder on another machine (HOST:/path, USER@HOST:/path,
// ssh://[USER@]HOST[:PORT]/path) through a connection made on a worker,
// the window answering meanwhile and ssh's questions asked in windows of
// their own. What fails is said in a message, and the window hears that
// nothing was opened: what it lists stays as it was.
class PlaceOpener
{
public:
    // The place reached and its folder (absolute, without a trailing
    // slash).
    using Opened = std::function<void(std::shared_ptr<Place> place, const wxString& dir)>;

    // window: where messages are shown. connecting is told of the address
    // that a connection is being made to; failed, that an opening came to
    // nothing.
    PlaceOpener(wxWindow* window, const UserSettings& settings, Opened opened,
                std::function<void(const wxString& address)> connecting,
                std::function<void()> failed);
    // A connection being made is given up.
    ~PlaceOpener();

    // Opens the place text names, giving up one being opened. quietly: a
    // connection that cannot be made is not told in a message (a lost
    // place being tried again).
    void Open(const wxString& text, bool quietly = false);
    bool Opening() const { return m_work.Running(); }

private:
    struct Connected
    {
        bool connected = false;
        std::string problem;
    };

    void Take(std::vector<Connected>& results);
    void GiveUp();

    wxWindow* m_window;
    const UserSettings& m_settings;
    Opened m_opened;
    std::function<void(const wxString&)> m_connecting;
    std::function<void()> m_failed;
    std::shared_ptr<RemotePlace> m_pending; // being connected to
    wxString m_pendingAddress;
    wxString m_pendingDir;
    bool m_quietly = false;
    BackgroundWork<Connected> m_work;
};

#endif
