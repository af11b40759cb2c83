// Reaching a place elsewhere and reading it through its agent.

#include "PlaceElsewhere.h"

#include "Protocol.h"
#include "RemotePlace.h"
#include "TextBytes.h"
#include "Translations.h"
#include "UserSettings.h"

#include <wx/intl.h>

#include <algorithm>
#include <cstdlib>

namespace {

// The lines of what a transport said, as one line.
std::string OneLine(const std::string& text)
{
    std::string line;
    size_t from = 0;
    // The end of the text also ends a line, and blank lines are dropped: "denied\n\nclosed\n"
    // becomes "denied; closed". After the last part, from is one past the size, which ends the
    // loop; an empty text gives an empty line.
    while (from <= text.size()) {
        size_t end = text.find('\n', from);
        if (end == std::string::npos)
            end = text.size();
        const std::string part = text.substr(from, end - from);
        if (part.find_first_not_of(" \t\r") != std::string::npos)
            line += (line.empty() ? "" : "; ") + part;
        from = end + 1;
    }
    return line;
}

// The folders root's agent is kept within, as the window takes them from
// the environment.
std::vector<std::string> SudoWithin()
{
    UserSettings settings;
    const char* within = std::getenv("KESTROW_SUDO_WITHIN");
    // getenv returns null for an unset variable, and a wxString must not be built from null, so
    // unset is read as empty.
    settings.sudoWithinFromEnvironment = within ? wxString(within, wxConvFile) : wxString();
    return settings.SudoWithinFolders();
}

// The path there as a path here is taken once checked: a folder's files
// shown under it, a file split from its folder.
ListedPath CheckedPath(const std::string& path, bool folder)
{
    ListedPath checked;
    checked.given = path;
    checked.folder = folder;
    if (folder) {
        // dir has to end in a slash because names are appended to it directly: "/etc" gives
        // "/etc/", while "/" stays as it is. back() needs a path that is not empty.
        checked.dir = path.back() == '/' ? path : path + "/";
        checked.prefix = checked.dir;
        return checked;
    }
    // "/etc/hosts" splits into "/etc/" and "hosts". Without a slash, npos plus one wraps to 0,
    // which leaves dir empty and takes the whole path as the name.
    const size_t slash = path.rfind('/');
    checked.dir = path.substr(0, slash + 1);
    checked.name = path.substr(slash + 1);
    return checked;
}

} // namespace

PlaceElsewhere::PlaceElsewhere(const CommandPlace& place) : m_place(place)
{}

PlaceElsewhere::~PlaceElsewhere() = default;

std::string PlaceElsewhere::Named(const std::string& why) const
{
    return m_place.given + ": " + OneLine(why);
}

// Has to return "" before Walk, ReadLog or AskDiff is called: they use m_remote without a null
// check, and m_path and m_row are filled only at the end, once connection and check have both
// succeeded.
std::string PlaceElsewhere::Reach()
{
    if (!m_place.refusal.empty())
        return Named(m_place.refusal);
    m_remote = std::make_shared<RemotePlace>(m_place.address);
    const char* ssh = std::getenv("KESTROW_SSH");
    const std::string agent = LocalAgent(std::string(ToBytes(ProgramDirectory())));
    std::string problem;
    if (!m_remote->Connect(ssh ? ssh : "", agent, std::string(), problem, SudoWithin()))
        return Named(problem);
    protocol::PathChecked checked;
    if (!m_remote->Ask(protocol::CheckPath{m_place.address.path}, checked, problem))
        return Named(problem);
    // Ask returning false leaves its reason in problem; an answer that did arrive can still carry
    // an error for the path itself.
    if (checked.error != 0)
        return Problem(m_place.given, checked.error);
    m_path = CheckedPath(m_place.address.path, checked.folder);
    m_row = std::move(checked.row);
    return std::string();
}

std::string PlaceElsewhere::Walk(bool recursive, const RowSteps& steps)
{
    if (!m_path.folder) {
        // A file's only row came with the check in Reach, so nothing more is asked of the agent
        // and folderDone is not called.
        steps.row(m_path.given, m_path.dir, m_row);
        return std::string();
    }
    WalkSteps walk;
    walk.stopped = [] { return false; };
    walk.subfolders = recursive;
    walk.hand = [this, &steps](FolderRows folder) {
        // Empty for the top folder, else with a slash: under "/etc/", row "a" of folder "conf" is
        // shown as "/etc/conf/a" with the folder "/etc/conf/".
        const std::string below = folder.folder.empty() ? std::string() : folder.folder + "/";
        if (folder.unreadable)
            steps.unreadableFolder(ShownFolder(m_path, folder.folder), 0);
        for (const FileRow& row : folder.rows)
            steps.row(m_path.prefix + below + row.name, m_path.dir + below, row);
        if (steps.folderDone)
            steps.folderDone();
    };
    // Set before List starts, so that rows refused during the listing are told.
    if (steps.refused)
        m_remote->WhenRefusing(steps.refused);
    const std::string failure = m_remote->List(m_path.dir, walk, RowUpdates());
    // An empty failure is returned bare, as Named would put the place before it and make success
    // look like an error.
    return failure.empty() ? failure : Named(failure);
}

std::string PlaceElsewhere::ReadLog(bool recursive, const ChangeLogSteps& steps)
{
    const bool file = !m_path.folder;
    // A file's log is read as its folder's and filtered here. The folder must be empty too, or a
    // file of the same name further down would pass.
    const auto ofThePath = [this, file](const std::string& folder, const std::string& name) {
        return !file || (folder.empty() && name == m_path.name);
    };
    std::vector<std::string> unreadable;
    ChangeLogSteps remote;
    remote.stopped = [] { return false; };
    remote.subfolders = recursive && !file;
    remote.hand = [&](std::vector<LoggedRevision> revisions) {
        if (file)
            revisions.erase(std::remove_if(revisions.begin(), revisions.end(),
                                           [&](const LoggedRevision& revision) {
                                               return !ofThePath(revision.folder, revision.name);
                                           }),
                            revisions.end());
        // Filtering for a file can empty a whole batch, which is then not handed on.
        if (!revisions.empty())
            steps.hand(std::move(revisions));
    };
    // Only gathered for now: whether the top folder is to be told depends on how ReadLog ends.
    remote.unreadableFolder = [&unreadable](const std::string& folder) {
        unreadable.push_back(folder);
    };
    remote.unreadableArchive = [&](const std::string& path, const std::string& archive) {
        // The path is compared whole with the file's name, so one with a folder in it does not
        // match.
        if (ofThePath(std::string(), path))
            steps.unreadableArchive(path, archive);
    };
    const std::string failure = m_remote->ReadLog(m_path.dir, remote);
    // A log broken off is told as its top folder unread: its reason is said
    // instead.
    for (const std::string& folder : unreadable)
        if (!file && !(folder.empty() && !failure.empty()))
            steps.unreadableFolder(folder);
    return failure.empty() ? failure : Named(failure);
}

void PlaceElsewhere::AskDiff(const std::string& dir, const FileRow& row, size_t context,
                             Compared compared)
{
    protocol::DiffFile request;
    // The request takes the folder without its trailing slash, "/etc" for "/etc/", so dir must not
    // be empty.
    request.file.directory = FromBytes(dir.substr(0, dir.size() - 1).c_str());
    request.file.name = FromBytes(row.name.c_str());
    request.context = context;
    // Made before asking, so that the callbacks hold copies of all they need and refer neither to
    // this object nor to the arguments, which may be gone when the answer comes.
    const std::string unexpected(
        wxString::Format(_("%s answered with a message of another kind."), m_remote->Name())
            .utf8_str());
    AgentConnection::Asking asking;
    asking.answered = [compared, unexpected](const Message& answer) {
        // The diff handed on points into the answer, so compared has to copy whatever it keeps
        // beyond that message's life.
        if (const auto* diffed = std::get_if<protocol::FileDiffed>(&answer.body))
            compared(&diffed->diff, std::string());
        else
            compared(nullptr, unexpected);
    };
    asking.failed = [compared](const std::string& why) { compared(nullptr, OneLine(why)); };
    m_remote->AskWithoutWaiting(Message{0, std::move(request)}, std::move(asking));
}
