// Reading a remote folder's address, and the ssh command line for it.

#include "RemoteAddress.h"

#include "ToolRunner.h"

#include <wx/intl.h>

#include <cstring>
#include <strings.h>
#include <sys/stat.h>

namespace {

// The set is spelled out so that the answer does not depend on the locale; \r is in it, so a line
// end pasted with a name counts too.
bool HasBlank(const std::string& text)
{
    return text.find_first_of(" \t\n\r\v\f") != std::string::npos;
}

// The bytes are copied into a string of their own, because the buffer that utf8_str() returns
// lasts only to the end of the statement.
std::string Utf8(const wxString& text)
{
    return std::string(text.utf8_str());
}

// Whether the ssh words already set the option of setting (its name
// before the '='), as -o NAME=..., -oNAME=... or -o NAME ...; ssh takes
// option names in any letter case.
bool SetsOption(const std::vector<std::string>& words, const std::string& setting)
{
    const std::string name = setting.substr(0, setting.find('='));
    const auto names = [&name](const std::string& text) {
        return text.size() > name.size() &&
               strncasecmp(text.c_str(), name.c_str(), name.size()) == 0 &&
               (text[name.size()] == '=' || text[name.size()] == ' ');
    };
    for (size_t i = 0; i < words.size(); ++i) {
        if (words[i] == "-o" && i + 1 < words.size() && names(words[i + 1] + " "))
            return true;
        if (words[i].rfind("-o", 0) == 0 && names(words[i].substr(2) + " "))
            return true;
    }
    return false;
}

// Checks the host and the path of a remote address; "" when both will do.
std::string Refusal(const RemoteAddress& address)
{
    if (address.host.empty())
        return Utf8(_("The address names no machine."));
    if (address.host.front() == '-' || HasBlank(address.host))
        return Utf8(wxString::Format(_("%s is not a machine's name: it begins with '-' or holds "
                                       "a blank."),
                                     wxString::FromUTF8(address.host)));
    if (!address.user.empty() && (address.user.front() == '-' || HasBlank(address.user)))
        return Utf8(wxString::Format(_("%s is not a user's name: it begins with '-' or holds a "
                                       "blank."),
                                     wxString::FromUTF8(address.user)));
    if (!address.port.empty() && address.port.find_first_not_of("0123456789") != std::string::npos)
        return Utf8(
            wxString::Format(_("%s is not a port number."), wxString::FromUTF8(address.port)));
    if (address.path.empty() || address.path.front() != '/')
        return Utf8(wxString::Format(_("Give the folder on %s as an absolute path, such as "
                                       "%s:/etc."),
                                     wxString::FromUTF8(HostText(address.host)),
                                     wxString::FromUTF8(HostText(address.host))));
    return std::string();
}

// [USER@]HOST into the address.
void TakeUserAndHost(const std::string& text, RemoteAddress& address)
{
    // The last '@' divides the two, so a user name may hold one itself: "me@corp@box" gives user
    // "me@corp" and host "box".
    const size_t at = text.rfind('@');
    if (at != std::string::npos) {
        address.user = text.substr(0, at);
        address.host = text.substr(at + 1);
    } else {
        address.host = text;
    }
}

// Where a host written between [ and ] (an IPv6 address, as ssh and scp
// users write one) begins in text: at its start, or after USER@; npos when
// the host is not written so.
size_t BracketedHost(const std::string& text)
{
    const size_t open = text.find('[');
    if (open == 0)
        return open;
    if (open == std::string::npos || text[open - 1] != '@')
        return std::string::npos;
    return text.find_first_of(":/") < open ? std::string::npos : open;
}

std::string UnclosedBracket(const std::string& text)
{
    return Utf8(wxString::Format(_("%s holds an IPv6 address without its closing ]: write it "
                                   "between [ and ], such as [::1]:/etc."),
                                 wxString::FromUTF8(text)));
}

std::string UnbracketedAddress(const std::string& text)
{
    return Utf8(wxString::Format(_("%s names an IPv6 address without [ and ] around it: write "
                                   "it as [::1]:/etc or ssh://[::1]:2222/etc."),
                                 wxString::FromUTF8(text)));
}

// HOST[:PORT] of an ssh:// address, HOST perhaps between [ and ], into
// the address; why not, when it is not written so.
std::string TakeHostAndPort(const std::string& text, RemoteAddress& address)
{
    if (text.compare(0, 1, "[") == 0) {
        const size_t close = text.find(']');
        if (close == std::string::npos)
            return UnclosedBracket(text);
        address.host = text.substr(1, close - 1);
        const std::string rest = text.substr(close + 1);
        if (!rest.empty() && rest.front() != ':')
            return Utf8(wxString::Format(_("In %s the ] of the IPv6 address is followed by "
                                           "neither :PORT nor the path: write it as "
                                           "ssh://[::1]:2222/etc."),
                                         wxString::FromUTF8(text)));
        address.port = rest.empty() ? rest : rest.substr(1);
        return std::string();
    }
    const size_t colon = text.find(':');
    if (colon != std::string::npos && text.find(':', colon + 1) != std::string::npos)
        return UnbracketedAddress(text);
    address.host = text.substr(0, colon);
    if (colon != std::string::npos)
        address.port = text.substr(colon + 1);
    return std::string();
}

// The part of an ssh:// address after the scheme into the address; why
// not, when it cannot be read.
std::string TakeSshUrl(const std::string& rest, RemoteAddress& address)
{
    const size_t slash = rest.find('/');
    const std::string authority = rest.substr(0, slash);
    address.path = slash == std::string::npos ? std::string() : rest.substr(slash);
    const size_t at = authority.rfind('@', authority.find('['));
    if (at != std::string::npos)
        address.user = authority.substr(0, at);
    return TakeHostAndPort(at == std::string::npos ? authority : authority.substr(at + 1), address);
}

// [USER@]HOST:path with HOST between [ and ], HOST beginning at open,
// into the address; false when text does not name a folder so.
bool TakeBracketedScpAddress(const std::string& text, size_t open, RemoteAddress& address)
{
    const size_t close = text.find(']', open);
    if (close == std::string::npos || text.find('/', open) < close ||
        text.compare(close + 1, 1, ":") != 0)
        return false;
    if (open > 0)
        address.user = text.substr(0, open - 1);
    address.host = text.substr(open + 1, close - open - 1);
    address.path = text.substr(close + 2);
    return true;
}

// HOST:path or USER@HOST:path into the address, HOST perhaps between [ and
// ]; false when text names a path here. Why the address will not do, when
// its IPv6 address is not written between [ and ].
bool TakeScpAddress(const std::string& text, RemoteAddress& address, std::string& problem)
{
    const size_t open = BracketedHost(text);
    if (open != std::string::npos && TakeBracketedScpAddress(text, open, address))
        return true;
    const size_t colon = text.find(':');
    if (colon == std::string::npos || colon == 0 || text.find('/') < colon)
        return false;
    TakeUserAndHost(text.substr(0, colon), address);
    address.path = text.substr(colon + 1);
    if (open != std::string::npos)
        problem = UnclosedBracket(text);
    else if (address.path.compare(0, 1, ":") == 0)
        problem = UnbracketedAddress(text);
    return true;
}

} // namespace

AddressKind ParseAddress(const std::string& text, RemoteAddress& address, std::string& problem)
{
    address = RemoteAddress();
    const char* const asRoot = "sudo:";
    if (text.compare(0, std::strlen(asRoot), asRoot) == 0) {
        address.asRoot = true;
        address.host = "sudo";
        address.path = text.substr(std::strlen(asRoot));
        if (!address.path.empty() && address.path.front() == '/')
            return AddressKind::Remote;
        problem = Utf8(_("Give the folder as an absolute path, such as sudo:/etc."));
        return AddressKind::Refused;
    }
    const char* const scheme = "ssh://";
    if (text.compare(0, std::strlen(scheme), scheme) == 0)
        problem = TakeSshUrl(text.substr(std::strlen(scheme)), address);
    else if (!TakeScpAddress(text, address, problem))
        return AddressKind::Local;
    if (problem.empty())
        problem = Refusal(address);
    return problem.empty() ? AddressKind::Remote : AddressKind::Refused;
}

std::string HostText(const std::string& host)
{
    return host.find(':') == std::string::npos ? host : "[" + host + "]";
}

std::string AddressText(const RemoteAddress& address)
{
    if (address.asRoot)
        return "sudo:" + address.path;
    const std::string user = address.user.empty() ? std::string() : address.user + "@";
    if (!address.port.empty())
        return "ssh://" + user + HostText(address.host) + ":" + address.port + address.path;
    return user + HostText(address.host) + ":" + address.path;
}

std::string LocalAgent(const std::string& programDir)
{
    const std::string beside = programDir + "/kestrow-cli";
    struct stat st;
    return stat(beside.c_str(), &st) == 0 && S_ISREG(st.st_mode) ? beside
                                                                 : std::string("kestrow-cli");
}

std::vector<std::string> SudoCommand(const std::string& agent,
                                     const std::vector<std::string>& within)
{
    std::vector<std::string> command = {"sudo", "-A", "--", agent, "serve"};
    for (const std::string& folder : within)
        command.insert(command.end(), {"--within", folder});
    return command;
}

std::vector<std::string> AgentCommand(const RemoteAddress& address, const std::string& sshCommand)
{
    std::vector<std::string> words;
    for (const wxString& word : SplitCommandWords(wxString::FromUTF8(sshCommand)))
        words.push_back(Utf8(word));
    if (words.empty())
        words.push_back("ssh");
    words.push_back("-T");
    // A connection that is open but answers nothing is lost once ssh's
    // keep-alive goes unanswered, as ssh says.
    for (const char* option : {"ServerAliveInterval=15", "ServerAliveCountMax=4"})
        if (!SetsOption(words, option))
            words.insert(words.end(), {"-o", option});
    if (!address.port.empty())
        words.insert(words.end(), {"-p", address.port});
    if (!address.user.empty())
        words.insert(words.end(), {"-l", address.user});
    words.insert(words.end(), {"--", address.host, "kestrow-cli", "serve"});
    return words;
}
