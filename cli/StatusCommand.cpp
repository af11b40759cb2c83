// The status listing: the paths checked first, then each folder walked and
// its rows written as they are read, nothing of the tree held.

#include "StatusCommand.h"

#include "CliText.h"
#include "ListedPaths.h"
#include "TreeWalk.h"

#include <wx/intl.h>

#include <cerrno>
#include <cstring>
#include <dirent.h>
#include <getopt.h>

namespace {

enum LongOnly
{
    OptionJson = 1000,
    OptionChanged,
    OptionLocked,
    OptionMine,
    OptionOthers,
    OptionUnversioned,
    OptionVersioned,
    OptionExitCode,
};

const struct option StatusOptions[] = {
    {"recursive", no_argument, nullptr, 'r'},
    {"json", no_argument, nullptr, OptionJson},
    {"changed", no_argument, nullptr, OptionChanged},
    {"locked", no_argument, nullptr, OptionLocked},
    {"mine", no_argument, nullptr, OptionMine},
    {"others", no_argument, nullptr, OptionOthers},
    {"unversioned", no_argument, nullptr, OptionUnversioned},
    {"versioned", no_argument, nullptr, OptionVersioned},
    {"exit-code", no_argument, nullptr, OptionExitCode},
    {"help", no_argument, nullptr, 'h'},
    {nullptr, 0, nullptr, 0},
};

bool FilterOf(int option, FileFilter& filter)
{
    switch (option) {
    case OptionChanged:
        filter = FileFilter::Changed;
        return true;
    case OptionLocked:
        filter = FileFilter::Locked;
        return true;
    case OptionMine:
        filter = FileFilter::LockedByMe;
        return true;
    case OptionOthers:
        filter = FileFilter::LockedByOthers;
        return true;
    case OptionUnversioned:
        filter = FileFilter::NotVersioned;
        return true;
    case OptionVersioned:
        filter = FileFilter::Versioned;
        return true;
    default:
        return false;
    }
}

class Listing
{
public:
    Listing(const StatusRequest& request, FILE* out, FILE* err)
        : m_request(request), m_writer(request.format, out), m_err(err)
    {}

    void List(const ListedPath& path)
    {
        if (path.folder)
            ListFolder(path);
        else
            ListFile(path);
    }

    int ExitStatus()
    {
        m_writer.Flush();
        if (m_failed)
            return 2;
        return m_request.exitCode && m_listed ? 1 : 0;
    }

private:
    void ListFile(const ListedPath& path)
    {
        FileRow row;
        row.name = path.name;
        m_reader.Read(path.dir, row, nullptr);
        Write(path.given, row);
    }

    void ListFolder(const ListedPath& path)
    {
        WalkSteps steps;
        steps.stopped = [] { return false; };
        steps.subfolders = m_request.recursive;
        steps.hand = [this, &path](FolderRows folder) { Take(path, folder); };
        WalkTreeAhead(path.dir, std::string(), steps, Readers());
    }

    void Take(const ListedPath& path, const FolderRows& folder)
    {
        const std::string under =
            path.prefix + (folder.folder.empty() ? std::string() : folder.folder + "/");
        if (folder.unreadable)
            Unreadable(path.dir + folder.folder, ShownFolder(path, folder.folder));
        for (const FileRow& row : folder.rows)
            Write(under + row.name, row);
        m_writer.FlushIfDue();
    }

    void Write(const std::string& shownPath, const FileRow& row)
    {
        if (!Shows(m_request.filter, row))
            return;
        m_writer.Write(shownPath, row);
        m_listed = true;
    }

    // A folder of the tree that could not be read: named as the listing
    // names its files, and the rest listed.
    void Unreadable(const std::string& folder, const std::string& shown)
    {
        DIR* opened = opendir(folder.c_str());
        const int error = opened ? EACCES : errno;
        if (opened)
            closedir(opened);
        m_writer.Flush();
        SayError(m_err, Filled(_("cannot read the folder %s"), {Problem(shown, error)}));
        m_failed = true;
    }

    const StatusRequest& m_request;
    RowWriter m_writer;
    RowReader m_reader;
    FILE* m_err;
    bool m_listed = false;
    bool m_failed = false;
};

} // namespace

wxString StatusUsage()
{
    return _("Usage: kestrow-cli status [OPTION]... [PATH]...\n"
             "Lists the files of each PATH (a folder, or a file; the current folder when\n"
             "none is given) with their state, revision and lock holder.\n"
             "\n"
             "  -r, --recursive    every file in the folders below too\n"
             "      --json         a JSON object per file, in English\n"
             "  -z                 tab-separated fields, each file ended by a NUL byte,\n"
             "                     in English\n"
             "      --changed      only locally changed, updated and missing files\n"
             "      --locked       only files locked by anyone\n"
             "      --mine         only files locked by you\n"
             "      --others       only files locked by someone else\n"
             "      --unversioned  only files without an archive\n"
             "      --versioned    only files with an archive\n"
             "      --exit-code    exit with 1 when a file is listed, 0 when none is\n"
             "  -h, --help         show this help and exit\n");
}

std::string ParseStatusRequest(int argc, char** argv, StatusRequest& request)
{
    opterr = 0;
    optind = 0;
    bool filtered = false;
    bool nul = false;
    int option;
    while ((option = getopt_long(argc, argv, "rzh", StatusOptions, nullptr)) != -1) {
        FileFilter filter;
        if (option == 'r')
            request.recursive = true;
        else if (option == 'z')
            nul = true;
        else if (option == 'h')
            request.help = true;
        else if (option == OptionJson)
            request.format = RowFormat::Json;
        else if (option == OptionExitCode)
            request.exitCode = true;
        else if (FilterOf(option, filter)) {
            if (filtered && filter != request.filter)
                return Filled(_("give one of --changed, --locked, --mine, --others, "
                                "--unversioned and --versioned"),
                              {});
            filtered = true;
            request.filter = filter;
        } else
            return OptionRefusal(argv, OptionJson, false);
    }
    if (nul && request.format == RowFormat::Json)
        return Filled(_("give --json or -z, not both"), {});
    if (nul)
        request.format = RowFormat::Nul;
    return TakePaths(argc, argv, optind, request.paths);
}

int RunStatus(const StatusRequest& request, FILE* out, FILE* err)
{
    std::vector<ListedPath> paths;
    const std::string problem = CheckPaths(request.paths, paths);
    if (!problem.empty()) {
        SayError(err, problem);
        return 2;
    }
    Listing listing(request, out, err);
    for (const ListedPath& path : paths)
        listing.List(path);
    return listing.ExitStatus();
}
