// Where the listed files live, as the main window reaches them.

#ifndef KESTROW_CORE_PLACE_H
#define KESTROW_CORE_PLACE_H

#include "FileWork.h"
#include "TreeWalk.h"

#include <wx/string.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

// What a place that watches its files itself tells of them after a
// listing, as they change, on a thread of its own: rows read again or
// come, and rows that went (their folder and name alone).
struct RowUpdates
{
    std::function<void(std::vector<FileRow>)> changed;
    std::function<void(std::vector<FileRow>)> gone;
};

// The machine and the account whose files the window lists: this program's
// own (LocalPlace), or another reached through an agent over a connection.
// The window lists through it and never asks which one it has.
class Place
{
public:
    virtual ~Place() = default;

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
    // A place that this program cannot read itself watches what it listed
    // from before it is read on, and tells updates of it until the next
    // listing.
    virtual std::string List(const std::string& dir, const WalkSteps& steps,
                             const RowUpdates& updates) = 0;

    // Whether this program itself can read and change the place's files:
    // read a row again, watch folders, run the tools on them. Where it
    // cannot, the rows are what the listing and its updates gave.
    virtual bool ReadsHere() const = 0;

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

// The files of this machine, read by this program as the user it runs as.
class LocalPlace : public Place
{
public:
    wxString Address(const wxString& dir) const override { return dir; }
    wxString Name() const override { return wxString(); }
    // The window watches these files itself: no updates come.
    std::string List(const std::string& dir, const WalkSteps& steps,
                     const RowUpdates& updates) override;
    bool ReadsHere() const override { return true; }
    bool AsRoot() const override { return false; }
    // This machine's files are never out of reach, and their names are
    // its folders' own.
    void WhenLost(std::function<void()>) override {}
    void WhenRefusing(std::function<void(const std::string&)>) override {}
    std::shared_ptr<FileWork> Work(const ToolSettings& tools) override
    {
        return std::make_shared<LocalWork>(tools);
    }
};

#endif
