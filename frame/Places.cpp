// The main window's place and its connection's ups and downs.

#include "Places.h"

#include "DialogParts.h"
#include "Messages.h"

#include <wx/intl.h>

#include <algorithm>

// Keeps one current place for the window and carries it through opening, loss and retry. Open
// hands the text to the opener, whose success ends in OnOpened, where the place is replaced and
// its notices are subscribed to. A loss arrives through Notices on the window's thread, and Tick
// or Reconnect then starts tries that end in OnOpened again. Two fields steer this: m_lostAddress
// is non-empty while a lost place is wanted back, and m_openings numbers the openings so that late
// notices can be told apart.
Places::Places(wxWindow* window, const UserSettings& settings, wxStaticText* line,
               wxButton* reconnect, Told told)
    : m_window(window), m_line(line), m_reconnect(reconnect), m_told(std::move(told)),
      m_place(std::make_shared<LocalPlace>()), m_notices(std::make_shared<Notices>()),
      m_opener(
          window, settings,
          [this](std::shared_ptr<Place> place, const wxString& dir) {
              OnOpened(std::move(place), dir);
          },
          [this](const wxString& address) { OnConnecting(address); }, [this] { OnOpeningFailed(); })
{
    m_notices->places = this;
}

Places::~Places()
{
    // Post holds the same mutex, so a notice from another thread is either queued before the
    // pointer is cleared or finds it null. The place's callbacks share ownership of Notices, so
    // the mutex outlives this object.
    const std::lock_guard<std::mutex> lock(m_notices->mutex);
    m_notices->places = nullptr;
}

void Places::Open(const wxString& text)
{
    // Cleared before the opener runs, because OnConnecting and OnOpeningFailed take a non-empty
    // address to mean a retry: the one would show no "Connecting to" line, the other would not
    // tell the window of the failure.
    m_lostAddress.clear();
    m_reconnects.Forget();
    m_reconnect->Hide();
    m_opener.Open(text);
}

// Every opening ends the same way, whether the user chose the place or it
// is back after a loss.
void Places::OnOpened(std::shared_ptr<Place> place, const wxString& dir)
{
    m_place = std::move(place);
    m_dir = dir;
    // Counted before HearLoss and HearRefusals, which capture the number. If opening 3 reports a
    // loss after opening 4 was made, 3 differs from 4 and the notice is dropped.
    ++m_openings;
    m_refusals.clear();
    HearLoss();
    HearRefusals();
    m_lostAddress.clear();
    m_reconnects.Reached(Reconnects::Clock::now());
    m_reconnect->Hide();
    ShowLine(wxString());
    // Told last, so that Current() and Reached() already describe the new place when the window
    // starts listing.
    m_told.opened(dir);
}

void Places::OnConnecting(const wxString& address)
{
    if (m_lostAddress.empty())
        ShowLine(wxString::Format(_("Connecting to %s..."), address));
}

// A lost place is tried again a while later.
void Places::OnOpeningFailed()
{
    if (!m_lostAddress.empty()) {
        // The failure is recorded first, since it bears on whether ReconnectWhenDue tries again or
        // gives up.
        m_reconnects.Failed(Reconnects::Clock::now());
        ReconnectWhenDue();
        return;
    }
    ShowLine(wxString());
    m_told.failed();
}

void Places::Notices::Post(std::function<void(Places&)> told)
{
    const std::lock_guard<std::mutex> lock(mutex);
    // CallAfter only queues the call, so the lock is not held while told runs.
    if (places)
        places->m_window->CallAfter([places = places, told = std::move(told)] { told(*places); });
}

// The place tells of its loss on its own thread; the window hears of it
// on its own.
void Places::HearLoss()
{
    const std::shared_ptr<Notices> notices = m_notices;
    const unsigned opening = m_openings;
    // The callback holds Notices rather than this object, because the place is shared and may
    // outlive it.
    m_place->WhenLost([notices, opening] {
        notices->Post([opening](Places& places) { places.OnLost(opening); });
    });
}

// What the place refuses is said on the line as the place's problem.
void Places::HearRefusals()
{
    const std::shared_ptr<Notices> notices = m_notices;
    const unsigned opening = m_openings;
    m_place->WhenRefusing([notices, opening](const std::string& sentence) {
        notices->Post([opening, said = wxString::FromUTF8(sentence)](Places& places) {
            places.OnRefused(opening, said);
        });
    });
}

void Places::OnRefused(unsigned opening, const wxString& sentence)
{
    if (opening == m_openings)
        Refuse(sentence);
}

void Places::Refuse(const wxString& sentence)
{
    if (std::find(m_refusals.begin(), m_refusals.end(), sentence) != m_refusals.end())
        return;
    m_refusals.push_back(sentence);
    // While the place is lost the sentence is just stored, so the connection warning stays on the
    // line.
    if (Reached())
        ShowLine(wxString());
}

// The rows stay as they were last read while the place is reached again.
void Places::OnLost(unsigned opening)
{
    if (opening != m_openings)
        return;
    // Set before the window is told, so Reached() is already false inside the lost callback.
    m_lostAddress = m_place->Address(m_dir);
    ShowLine(Reconnecting(), true);
    m_reconnects.Lost(Reconnects::Clock::now());
    m_told.lost();
    ReconnectWhenDue();
}

wxString Places::Reconnecting() const
{
    return wxString::Format(_("Connection to %s lost: reconnecting..."), m_place->Name());
}

void Places::ReconnectWhenDue()
{
    if (m_reconnects.GivenUp()) {
        // m_lostAddress is kept after giving up, as Reconnect needs it for the user's own try.
        ShowLine(wxString::Format(_("Connection to %s lost."), m_place->Name()), true);
        m_reconnect->Show();
        m_window->Layout();
    } else if (m_reconnects.Due(Reconnects::Clock::now())) {
        m_opener.Open(m_lostAddress, true);
    }
}

void Places::Tick()
{
    // Opening a place gives up the one being opened, so a tick during a running try must not start
    // another.
    if (!m_lostAddress.empty() && !m_opener.Opening() && m_reconnects.Due(Reconnects::Clock::now()))
        m_opener.Open(m_lostAddress, true);
}

void Places::Reconnect()
{
    if (m_lostAddress.empty())
        return;
    m_reconnect->Hide();
    ShowLine(Reconnecting(), true);
    // This must precede ReconnectWhenDue, which would otherwise still find the place given up and
    // show the button again.
    m_reconnects.TryAgain(Reconnects::Clock::now());
    ReconnectWhenDue();
}

void Places::ShowLine(const wxString& text, bool warning)
{
    // Text about the connection comes first, then refusals, then the root notice. With three
    // refusals and no text, the label is the first one followed by "(and 2 more)", and the tooltip
    // names them all.
    const bool refused = text.empty() && !m_refusals.empty();
    const bool asRoot = text.empty() && !refused && m_place->AsRoot();
    wxString label = asRoot ? _("as root") : text;
    if (refused && m_refusals.size() == 1)
        label = m_refusals.front();
    else if (refused)
        label = wxString::Format(
            wxPLURAL("%s (and %zu more)", "%s (and %zu more)", m_refusals.size() - 1),
            m_refusals.front(), m_refusals.size() - 1);
    m_line->SetLabel(label);
    m_line->SetToolTip(refused ? NameList(m_refusals) : wxString());
    m_line->SetForegroundColour(asRoot || refused || warning
                                    ? ReadableOn(*wxRED, m_line->GetParent()->GetBackgroundColour())
                                    : wxNullColour);
    m_line->Show(asRoot || refused || !text.empty());
    m_window->Layout();
}
