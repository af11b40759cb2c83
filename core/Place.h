// Where the listed files live, as the main window reaches them.

#ifndef KESTROW_CORE_PLACE_H
#define KESTROW_CORE_PLACE_H

#include "FileWork.h"
#include "LiveListing.h"
#include "TreeWalk.h"

#include <wx/string.h>

#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

// The number of the place that key names (its machine and account as its
// addresses write them, without the folder: "web1:", "sudo:"), given the
// first time it is asked for and the same ever after in this process, on
// any thread; "" names this machine, ThisMachine.
PlaceId PlaceIdOf(const std::string& key);

// The machine and the account whose files the window lists: this program's
// own (LocalPlace), or another reached through an agent over a connection.
// The window lists through it and never asks which one it has.
class Place
{
public:
    virtual ~Place() = default;

    // The place's number (PlaceIdOf), which the ids of its rows and the
    // references to its files carry, so that a window can tell which
    // place each file is of.
    virtual PlaceId Id() const = 0;

    // How the user names a folder of this place: the address as the path
    // box and the recent list keep it (dir absolute, without a trailing
    // slash).
    virtual wxString Address(const wxString& dir) const = 0;
    // The place's name before the path in the window's title ("" for this
    // program's own machine and account).
    virtual wxString Name() const = 0;

    // Lists dir (bytes, with its trailing slash) as WalkTree does: the
    // folders handed over in the list's order, a large one in parts, a
    // folder that cannot be read as one with no rows; steps.subfolders
    // false for dir's own files alone. Runs on the calling thread (a
    // worker's) until the listing is done or steps.stopped() says so.
    // Returns why the listing broke off, in a sentence; "" when it did not.
    // The place watches what it lists from before it is read on, and tells
    // through updates, on a thread of its own, what changes in it until the
    // next listing.
    virtual std::string List(const std::string& dir, const WalkSteps& steps,
                             const RowUpdates& updates) = 0;

    // Has the rows of these files (paths relative to the folder listed
    // last: "name", "sub/dir/name") read again now, a command having just
    // changed them: they come through that listing's updates, before this
    // returns where the place can read them at once, else when its answer
    // comes. Never waits for a connection.
    virtual void ReadAgain(const std::vector<std::string>& files) = 0;

    // Whether the user works in the window that lists the place's files:
    // while not, the folders that cannot be watched need not be checked,
    // and coming back has every row whose files changed read again.
    virtual void InUse(bool inUse) = 0;

    // How many folders of the listing watched are checked every few
    // seconds (LiveListing's TreePollSeconds) because they cannot be
    // watched, as far as the place tells.
    virtual size_t Unwatched() const = 0;

    // Whether the place's files are worked on as root (through sudo, or
    // logged in as root elsewhere), which the window says plainly.
    virtual bool AsRoot() const = 0;

    // lost is called once, on a thread of the place's own, when the place
    // can no longer be reached; a listing running then has broken off.
    virtual void WhenLost(std::function<void()> lost) = 0;

    // refused is called, on a thread of the place's own, with a sentence
    // (UTF-8) for each thing the place sent that this program will not use:
    // a row whose name or folder would lead out of the listed folder, which
    // is then left out (see IsPlainName).
    virtual void WhenRefusing(std::function<void(const std::string& sentence)> refused) = 0;

    // The commands on the place's files, carried out where they are, with
    // the tools as tools says (a place elsewhere takes its own tools' folder).
    virtual std::shared_ptr<FileWork> Work(const ToolSettings& tools) = 0;
};

// The files of this machine, read by this program as the user it runs as,
// through a live listing that runs in this process: the one listed last is
// watched on a thread of its own until the next listing or the place's end.
class LocalPlace : public Place
{
public:
    PlaceId Id() const override { return ThisMachine; }
    ~LocalPlace() override;

    wxString Address(const wxString& dir) const override { return dir; }
    wxString Name() const override { return wxString(); }
    std::string List(const std::string& dir, const WalkSteps& steps,
                     const RowUpdates& updates) override;
    // Read on the calling thread: a few rows, told before this returns.
    void ReadAgain(const std::vector<std::string>& files) override;
    void InUse(bool inUse) override;
    size_t Unwatched() const override;
    bool AsRoot() const override { return false; }
    // This machine's files are never out of reach, and their names are
    // its folders' own.
    void WhenLost(std::function<void()>) override {}
    void WhenRefusing(std::function<void(const std::string&)>) override {}
    std::shared_ptr<FileWork> Work(const ToolSettings& tools) override
    {
        return std::make_shared<LocalWork>(tools);
    }

private:
    std::shared_ptr<LiveListing> Listing() const;
    // Ends the listing watched; the caller holds m_mutex.
    void EndWatch();

    mutable std::mutex m_mutex;             // guards what follows
    std::shared_ptr<LiveListing> m_listing; // listed last
    std::thread m_watch;                    // watching it
    std::thread m_ended;                    // the watch before it, ending
    bool m_inUse = true;
};

#endif
