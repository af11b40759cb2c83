// A place of another machine (or root's) as kestrow-cli reads it: through
// the user's ssh or sudo and the agent there, on the window's connection.

#ifndef KESTROW_CLI_PLACEELSEWHERE_H
#define KESTROW_CLI_PLACEELSEWHERE_H

#include "ChangeLog.h"
#include "CommandPlaces.h"
#include "ListedPaths.h"
#include "WorkingDiff.h"

#include <functional>
#include <memory>
#include <string>

class RemotePlace;

// The address's machine is reached as the window reaches it: ssh as
// KESTROW_SSH gives it (else ssh itself), or for sudo:/path the
// kestrow-cli beside this one as root through sudo, kept within the
// folders of KESTROW_SUDO_WITHIN. Their questions are asked as the user's
// own ssh and sudo ask them (SSH_ASKPASS, SUDO_ASKPASS): no window asks.
// Every line it gives names the place as it was given.
class PlaceElsewhere
{
public:
    explicit PlaceElsewhere(const CommandPlace& place);
    ~PlaceElsewhere();
    PlaceElsewhere(const PlaceElsewhere&) = delete;
    PlaceElsewhere& operator=(const PlaceElsewhere&) = delete;

    // Connects and checks the address's path there, as a path here is
    // checked. "" when it can be read, else why not, in a line
    // ("web1:/etc: Connection refused").
    std::string Reach();

    // The path as it was checked there: a folder, or a file.
    const ListedPath& Path() const { return m_path; }

    // Reads the rows as WalkListedPaths does here: a folder's, with
    // recursive the tree's below it, or the file's own; each with the path
    // a status run on that machine would show it under, and its folder
    // there; a row it leaves out (its name would lead out of the folder) is
    // told to steps.refused. Once reached. "" when the listing was whole,
    // else why it broke off, in a line.
    std::string Walk(bool recursive, const RowSteps& steps);

    // Reads the revisions as ReadChangeLog does there, each with its
    // folder as the path a status run there would show it under; a file's
    // alone. unreadableFolder and unreadableArchive are told with those
    // paths. Once reached. "" when the log was whole, else why it broke
    // off, in a line.
    std::string ReadLog(bool recursive, const ChangeLogSteps& steps);

    // What comparing a file there gave: its diff, or why no answer came.
    using Compared = std::function<void(const WorkingDiff* diff, const std::string& why)>;
    // Asks for the diff of a row of the folder dir there (with its
    // trailing slash) without waiting; compared is told on the
    // connection's thread.
    void AskDiff(const std::string& dir, const FileRow& row, size_t context, Compared compared);

private:
    std::string Named(const std::string& why) const;

    const CommandPlace m_place;
    std::shared_ptr<RemotePlace> m_remote;
    ListedPath m_path;
    FileRow m_row; // of a file
};

#endif
