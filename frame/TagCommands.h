// The Tags command over the listed files.

#ifndef KESTROW_FRAME_TAGCOMMANDS_H
#define KESTROW_FRAME_TAGCOMMANDS_H

#include "FileWork.h"
#include "UserSettings.h"
#include "WorkingDirectory.h"

class wxWindow;

// The Tags command over every versioned file listed: the tags dialog, then
// adding the tag the user typed or exporting the state of the one chosen,
// after the questions the user must answer first.
class TagCommands
{
public:
    // owner is the window the dialogs and messages go over; work gives
    // what carries the commands out on the listed files.
    TagCommands(wxWindow* owner, const UserSettings& settings, WorkMaker work);

    // Shows the dialog and runs what the user chose. Returns true when the
    // listed directory must be listed again: an export into it rolled its
    // working files back.
    bool Run(WorkingDirectory& files);

private:
    void AddTag(WorkingDirectory& files, const wxString& tag);
    bool ExportTag(const WorkingDirectory& files, const wxString& tag, const wxString& dir);

    wxWindow* m_owner;
    const UserSettings& m_settings;
    const WorkMaker m_work;
};

#endif
