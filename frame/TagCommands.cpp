// Adding a tag to the listed files, and exporting a tagged state.

#include "TagCommands.h"

#include "KestrowTags.h"
#include "Messages.h"
#include "TagOperations.h"
#include "TextBytes.h"

#include <wx/intl.h>
#include <wx/utils.h>

#include <sys/stat.h>

namespace {

// Whether two paths name one directory, however they are written.
bool IsSameDirectory(const wxString& one, const wxString& other)
{
    // Device and inode together identify a directory, so a symbolic link or a trailing slash makes
    // no difference. If either path can't be read by stat, the two count as different.
    struct stat a, b;
    return stat(ToBytes(one), &a) == 0 && stat(ToBytes(other), &b) == 0 && a.st_dev == b.st_dev &&
           a.st_ino == b.st_ino;
}

} // namespace

// settings is kept by reference and must outlive this object; its Tools() are asked for anew at
// each command.
TagCommands::TagCommands(wxWindow* owner, const UserSettings& settings, WorkMaker work)
    : m_owner(owner), m_settings(settings), m_work(std::move(work))
{}

bool TagCommands::Run(WorkingDirectory& files)
{
    KestrowTags dialog(m_owner, files.TagNames(), files.Directory());
    const int result = dialog.ShowModal();
    // Closing the dialog with any other result runs nothing and returns false, as adding a tag
    // does.
    if (result == ID_TAG_ADD)
        AddTag(files, dialog.SelectedTag());
    else if (result == ID_TAG_EXPORT)
        return ExportTag(files, dialog.SelectedTag(), dialog.ExportPath());
    return false;
}

void TagCommands::AddTag(WorkingDirectory& files, const wxString& tag)
{
    // Checked before any work starts: one locally changed file is enough to refuse the tag for the
    // whole list.
    if (AnyLocallyChanged(files)) {
        ShowMessage(m_owner, _("One or more files has local changes.\nPlease check-in all changed "
                               "files before adding a tag."));
        return;
    }
    wxBusyCursor busy;
    ToolProblems problems;
    // The name joins the known tags only when the work reports success, while problems are
    // reported either way.
    if (m_work(m_settings.Tools())->AddTag(TagFilesOf(files, wxString()), tag, problems))
        files.AddTagName(tag);
    ReportProblems(m_owner, problems);
}

// Asks once before overwriting anything in dir.
bool TagCommands::ExportTag(const WorkingDirectory& files, const wxString& tag, const wxString& dir)
{
    // The question comes up only when something would be overwritten; a refusal returns before any
    // work starts, so no new listing is asked for.
    if (ExportWouldOverwrite(files, dir) &&
        !AskBeforeLosing(m_owner,
                         _("One or more files already exists in the output directory.\nContinue "
                           "(and overwrite these files)?.")))
        return false;
    wxBusyCursor busy;
    ToolProblems problems;
    m_work(m_settings.Tools())->ExportTag(TagFilesOf(files, dir), tag, problems);
    ReportProblems(m_owner, problems);
    // Depends on the directory alone, not on how the export went: one that met problems may still
    // have changed some of the listed files.
    return IsSameDirectory(dir, files.Directory());
}
