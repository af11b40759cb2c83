// Reaching a folder of this machine, or of another one through ssh.

#include "PlaceOpener.h"

#include "Messages.h"
#include "PlaceAddress.h"
#include "RemotePlace.h"
#include "TextBytes.h"

#include <wx/intl.h>

namespace {

// The folder as the window keeps it: without the slashes that end it,
// unless it is the root.
wxString WithoutTrailingSlash(wxString dir)
{
    // The length test keeps the root: "/srv/www//" becomes "/srv/www", while "/" stays.
    while (dir.length() > 1 && dir.EndsWith("/"))
        dir.RemoveLast();
    return dir;
}

} // namespace

PlaceOpener::PlaceOpener(wxWindow* window, const UserSettings& settings, Opened opened,
                         std::function<void(const wxString& address)> connecting,
                         std::function<void()> failed)
    : m_window(window), m_settings(settings), m_opened(std::move(opened)),
      m_connecting(std::move(connecting)), m_failed(std::move(failed)),
      m_work({[this](std::vector<Connected>& results) { Take(results); }, [] {}})
{}

PlaceOpener::~PlaceOpener()
{
    GiveUp();
}

void PlaceOpener::Open(const wxString& text, bool quietly)
{
    // This comes before the text is parsed, so even a refused address ends the attempt in
    // progress.
    GiveUp();
    RemoteAddress address;
    std::string problem;
    const AddressKind kind = ParseAddress(std::string(ToBytes(text)), address, problem);
    if (kind == AddressKind::Local) {
        // For a local folder the callback runs before Open returns, and m_connecting is not
        // called.
        m_opened(std::make_shared<LocalPlace>(), AbsoluteDirectory(text));
        return;
    }
    if (kind == AddressKind::Refused) {
        ShowMessage(m_window, wxString::FromUTF8(problem));
        m_failed();
        return;
    }
    m_pending = std::make_shared<RemotePlace>(address);
    m_pendingDir = WithoutTrailingSlash(FromBytes(address.path.c_str()));
    m_pendingAddress = m_pending->Address(m_pendingDir);
    m_quietly = quietly;
    // The settings are read here, on the calling thread. The worker gets its own copies and its
    // own reference to the place, so it touches neither this object nor the settings, and the
    // place outlives a reset of m_pending.
    const std::string ssh(m_settings.sshCommand.utf8_str());
    const std::string askPass(ToBytes(m_settings.programDir + "/kestrow"));
    const std::string agent = LocalAgent(std::string(ToBytes(m_settings.programDir)));
    const std::vector<std::string> within = m_settings.SudoWithinFolders();
    std::shared_ptr<RemotePlace> place = m_pending;
    m_work.Start([place, ssh, agent, askPass, within](BackgroundWork<Connected>::Channel& channel) {
        Connected result;
        result.connected = place->Connect(ssh, agent, askPass, result.problem, within);
        channel.Hand(result);
    });
    m_connecting(m_pendingAddress);
}

void PlaceOpener::Take(std::vector<Connected>& results)
{
    // The worker hands over exactly one result per run, failed or not, so the front one is the
    // whole answer.
    const Connected result = results.front();
    // Moving the pointer out leaves m_pending empty. Otherwise the next Open would reach GiveUp
    // with this place still pending and abandon a connection that is by then in use.
    std::shared_ptr<RemotePlace> place = std::move(m_pending);
    if (result.connected) {
        const wxString banner = place->Banner();
        m_opened(place, m_pendingDir);
        // What the login printed where the agent's greeting was awaited.
        if (!m_quietly && !banner.empty())
            ShowMessage(m_window, banner);
        return;
    }
    if (!m_quietly)
        ShowMessage(m_window, wxString::Format(_("%s could not be opened:\n%s"), m_pendingAddress,
                                               wxString::FromUTF8(result.problem)));
    m_failed();
}

// The worker ends soon after: its connection's transport is ended.
void PlaceOpener::GiveUp()
{
    // Abandon has to come before the reset, which drops the pointer it is called through. With
    // nothing pending, only the worker is stopped.
    if (m_pending)
        m_pending->Abandon();
    m_pending.reset();
    m_work.Stop();
}
