// The commands of a place as the windows give them: each call runs on a
// worker while the window that asked waits without stopping the program.

#ifndef KESTROW_DIALOGS_WAITEDWORK_H
#define KESTROW_DIALOGS_WAITEDWORK_H

#include "FileWork.h"

#include <memory>

class wxWindow;

// Hands every call on to the place's own FileWork, run on a worker thread,
// while the calling window waits in a KestrowWaiting ("Waiting for
// web1..." with Cancel, once the wait lasts): the program's loop goes on,
// so no window waits on a connection. Given up, a call stops as soon as
// the place lets it (another machine's answer is no longer waited for: a
// command is then told as one that may not have finished). A call made on
// a worker already is run there at once.
class WaitedWork : public FileWork
{
public:
    WaitedWork(std::shared_ptr<FileWork> inner, wxWindow* owner);

    // The place's work, waited for through windows over owner.
    static std::shared_ptr<FileWork> Around(std::shared_ptr<FileWork> inner, wxWindow* owner);

    wxString PlaceName() const override { return m_inner->PlaceName(); }
    ToolProblems Run(const WorkOrder& order) override;
    std::vector<FileLook> Look(const std::vector<FileTarget>& files, uint32_t lookFor,
                               ToolProblems& problems, const wxString& tag) override;
    bool ReadPair(const ComparisonRequest& request, ComparedPair& pair,
                  ToolProblems& problems) override;
    Comparison CompareWithHead(const FileTarget& file) override;
    Comparison CompareRevisions(const FileTarget& file, const wxString& older,
                                const wxString& newer) override;
    FileHistory ReadHistory(const FileTarget& file) override;
    SavedRevision SaveRevision(const FileTarget& file, const wxString& revision,
                               const wxString& destination) override;
    MergeResult Merge(const FileTarget& file, const wxString& older,
                      const wxString& newer) override;
    wxString ArchiveToRead(const FileTarget& file, wxString& copyFolder,
                           wxString& problem) override;
    void ExportTag(const std::vector<TagFile>& files, const wxString& tag,
                   ToolProblems& problems) override;
    void ReadLog(const std::string& dir, const ChangeLogSteps& steps) override;
    bool RunTaking(const WorkOrder& order, ToolProblems& problems) override;

private:
    // Runs call on a worker and waits for it; what happened when the wait
    // was ended before the call (the session ending) is fallback.
    template <typename Result>
    Result Waited(std::function<Result(FileWork&)> call, Result fallback);

    std::shared_ptr<FileWork> m_inner;
    wxWindow* m_owner;
};

#endif
