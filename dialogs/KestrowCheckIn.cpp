// The check-in dialog's behaviour.

#include "KestrowCheckIn.h"

#include "DialogParts.h"
#include "FileOperations.h"
#include "Messages.h"
#include "ScreenReaderNames.h"
#include "TextBytes.h"

#include <wx/intl.h>

namespace {

// A bool rather than the masked bits is handed back, so that OnInitDialog can add the results up
// as a count of new files.
bool IsNew(const FileTarget& file)
{
    return file.status & STATUS_NOT_VERSIONED;
}

// A new file has no head to differ from, so it is counted as changed here; otherwise a selection
// of new files would have its text box disabled.
bool HasChanges(const FileTarget& file)
{
    return IsNew(file) || DiffersFromHead(file.status);
}

// A message as one line of the list of earlier messages.
wxString FirstLine(const wxString& message)
{
    // BeforeFirst gives the whole string when there is no line feed, so a shorter result means
    // that more follows: "Fix typo\nin the help" is listed as "Fix typo ...", "Fix typo" as it
    // stands.
    const wxString first = message.BeforeFirst('\n');
    return first.length() < message.length() ? first + " ..." : first;
}

} // namespace

KestrowCheckIn::KestrowCheckIn(wxWindow* parent, std::vector<FileTarget> files,
                               std::shared_ptr<FileWork> work, const MessageHistory& messages)
    : CheckIn(parent), m_files(std::move(files)), m_work(std::move(work)), m_messages(messages)
{
    wxASSERT(!m_files.empty());
}

void KestrowCheckIn::OnInitDialog(wxInitDialogEvent&)
{
    const std::vector<FileTarget>& files = m_files;
    size_t newFiles = 0;
    bool anyChanges = false;
    for (const FileTarget& file : files) {
        newFiles += IsNew(file);
        anyChanges |= HasChanges(file);
    }
    const bool allNew = newFiles == files.size();

    ShowFiles();
    ReadRevisionsCreated();
    ShowLockFirst();
    ShowNewRevisions();
    ShowEarlierMessages();
    if (allNew) {
        m_staticModifications->SetLabel(_("Description"));
        TieLabel(m_staticModifications, m_textModifications);
        m_textModifications->SetToolTip(files.size() == 1
                                            ? _("An (optional) description for the file.")
                                            : _("An (optional) description for the new files."));
    }
    m_staticDescription->Show(newFiles > 0 && !allNew);
    m_textDescription->Show(newFiles > 0 && !allNew);
    m_textModifications->Enable(anyChanges);
    if (!anyChanges)
        m_textModifications->SetValue(_("no changes"));
    m_choiceMessages->Enable(anyChanges && !allNew && m_choiceMessages->GetCount() > 0);
    m_checkKeepLocked->SetValue(anyChanges);
    if (files.size() == 1 && allNew)
        m_checkKeepLocked->SetLabel(_("Lock file"));
    m_checkBinary->Enable(newFiles > 0);
    if (files.size() == 1) {
        m_checkBinary->SetValue(
            (files[0].status & STATUS_BINARY) ||
            HasBinaryExtension(files[0].name, m_work->Tools().binaryExtensions));
    } else {
        m_checkBinary->SetToolTip(_("Store every new file as binary. New files whose extension is "
                                    "in the Binary setting are stored as binary anyway."));
    }
    Fit();
    Layout();
    // The message is what the user came to write.
    if (anyChanges)
        m_textModifications->SetFocus();
}

// One file is named; several are listed with their states.
void KestrowCheckIn::ShowFiles()
{
    const std::vector<FileTarget>& files = m_files;
    const bool several = files.size() > 1;
    m_staticFiles->Show(several);
    m_listSelected->Show(several);
    m_staticFile->SetLabel(FilesNamed(VisibleText(files[0].name), files.size()));
    if (!several)
        return;
    for (const FileTarget& file : files) {
        wxString state = _("unchanged");
        if (IsNew(file))
            state = HasBinaryExtension(file.name, m_work->Tools().binaryExtensions)
                        ? _("new, binary")
                        : _("new");
        else if (DiffersFromHead(file.status))
            state = _("changed");
        m_listSelected->Append(file.name + " (" + state + ")");
    }
}

// A file edited without a check-out has no lock of the user's: ci would
// refuse it, so the lock is taken first, and the dialog says so.
void KestrowCheckIn::ShowLockFirst()
{
    std::vector<wxString> names;
    for (size_t i = 0; i < m_files.size(); ++i)
        if (LockedFirst(i))
            names.push_back(m_files[i].name);
    m_staticLockFirst->Show(!names.empty());
    if (names.empty())
        return;
    // The wording for one file depends on how many were selected, not on how many lack a lock: one
    // unlocked file out of three reads "1 file is not locked".
    m_staticLockFirst->SetLabel(
        m_files.size() == 1
            ? _("Not locked: Kestrow locks the file before it checks it in.")
            : wxString::Format(wxPLURAL("%zu file is not locked: Kestrow locks it before it "
                                        "checks it in.",
                                        "%zu files are not locked: Kestrow locks them before it "
                                        "checks them in.",
                                        names.size()),
                               names.size()));
}

// A file checked out for work on a revision other than the head keeps its
// lock there and takes none: ci builds on that revision.
void KestrowCheckIn::ReadRevisionsCreated()
{
    // What rlog refuses here, the check-in itself meets again and reports.
    ToolProblems problems;
    m_created.clear();
    for (const FileLook& look : m_work->Look(m_files, LookAtRevisions, problems))
        m_created.push_back(look.created);
}

// Both the notice in ShowLockFirst and the question in OnOK go through this test, so they speak of
// the same files. An entry with a revision means that the check-in does not go onto the head.
bool KestrowCheckIn::LockedFirst(size_t file) const
{
    return TakesLockFirst(m_files[file].status) && m_created[file].revision.empty();
}

// The revision each file gets: the one asked for, else a revision off the
// head's line when it was checked out for work; none is said for a check-in
// onto the head.
void KestrowCheckIn::ShowNewRevisions()
{
    const wxString asked = AskedRevision();
    wxString lines;
    for (size_t i = 0; i < m_files.size(); ++i) {
        const NewRevision created =
            asked.empty() ? m_created[i] : RevisionCheckInCreatesAs(LogOf(i), asked);
        if (created.revision.empty())
            continue;
        const wxString line =
            created.newBranch
                ? wxString::Format(_("Will create %s, a new branch."), created.revision)
                : wxString::Format(_("Will create %s."), created.revision);
        if (!lines.empty())
            lines += "\n";
        lines += m_files.size() == 1 ? line : m_files[i].name + ": " + line;
    }
    m_staticNewRevision->SetLabel(lines);
    m_staticNewRevision->Show(!lines.empty());
}

wxString KestrowCheckIn::AskedRevision() const
{
    return m_textRevision->GetValue().Strip(wxString::both);
}

// A new file has no log yet; what rlog refuses, the check-in itself meets
// again and reports.
const RevisionLog& KestrowCheckIn::LogOf(size_t file)
{
    if (m_logs.empty())
        for (const FileTarget& target : m_files)
            m_logs.push_back(IsNew(target) ? RevisionLog() : m_work->ReadHistory(target).log);
    return m_logs[file];
}

// The line of the revisions made may come or grow: the dialog grows with
// it, and is never made smaller than the user left it.
void KestrowCheckIn::OnRevisionText(wxCommandEvent&)
{
    ShowNewRevisions();
    wxSize size = GetSize();
    size.IncTo(GetBestSize());
    SetSize(size);
    Layout();
}

void KestrowCheckIn::ShowEarlierMessages()
{
    // The list shows first lines while m_earlierMessages keeps the full texts in the same order,
    // so a position in one is valid in the other.
    m_earlierMessages = m_messages.Load();
    for (const wxString& message : m_earlierMessages)
        m_choiceMessages->Append(FirstLine(message));
}

void KestrowCheckIn::OnEarlierMessage(wxCommandEvent&)
{
    // Without a selection this is -1, which has to be ruled out before the cast to an unsigned
    // index.
    const int chosen = m_choiceMessages->GetSelection();
    if (chosen >= 0 && static_cast<size_t>(chosen) < m_earlierMessages.size())
        m_textModifications->SetValue(m_earlierMessages[static_cast<size_t>(chosen)]);
}

void KestrowCheckIn::OnCancel(wxCommandEvent&)
{
    EndModal(wxID_CANCEL);
}

// A single file is stored as binary as the box says; of several, a new file
// is when the box says so or its extension does.
void KestrowCheckIn::OnOK(wxCommandEvent&)
{
    const std::vector<FileTarget>& files = m_files;
    std::vector<OthersLock> othersLocks;
    for (size_t i = 0; i < files.size(); ++i)
        if (LockedFirst(i) && HeadLockedBySomeoneElse(files[i].status))
            othersLocks.push_back({files[i].name, files[i].lockHolder, files[i].lockRevision});
    ToolProblems lookProblems;
    const std::vector<FileLook> looks = m_work->Look(files, LookAtLinks | LookAtMail, lookProblems);
    const LockBreak broken =
        AskToBreakLocks(this, othersLocks, files.size() == 1, looks[0].mailTransport);
    if (!broken.go || !AskToBreakHardLinks(this, HardLinkedNames(files, looks)))
        return;
    const bool allNew = !m_textDescription->IsShown() && IsNew(files[0]);
    CheckInChoices choices;
    const wxString typed = m_textModifications->GetValue();
    (allNew ? choices.description : choices.text) = typed;
    if (m_textDescription->IsShown())
        choices.description = m_textDescription->GetValue();
    choices.keepLocked = m_checkKeepLocked->GetValue();
    choices.binary = m_checkBinary->GetValue();
    choices.revision = AskedRevision();
    const wxString extensions = m_work->Tools().binaryExtensions;
    WorkOrder order;
    order.operation = Operation::CheckIn;
    order.files = files;
    order.choices = choices;
    order.notice = broken.notice;
    for (const FileTarget& file : files)
        order.binary.push_back(choices.binary ||
                               (files.size() > 1 && HasBinaryExtension(file.name, extensions)));
    ReportProblems(this, m_work->Run(order));
    if (m_textModifications->IsEnabled() && !allNew)
        m_messages.Remember(choices.text);
    EndModal(wxID_OK);
}
