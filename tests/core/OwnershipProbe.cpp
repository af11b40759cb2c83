// Runs one command on one working file as whoever starts it, with the real
// tools, and prints each line of what it could not keep or what the tools
// refused: the ownership tests start it as other users.
//
//   ownership_probe checkout|checkin|revert <folder> <name>

#include "FileOperations.h"
#include "archive_header.h"

#include <wx/init.h>

#include <cstdio>
#include <string>

namespace {

ToolProblems Run(const std::string& command, const FileTarget& file)
{
    ToolSettings tools;
    tools.rcsDir = "/usr/bin";
    if (command == "checkout")
        return CheckOutFiles(tools, {file}, true);
    if (command == "revert")
        return RevertFiles(tools, {file});
    CheckInChoices choices;
    choices.text = "Checked in by the probe";
    return CheckInFiles(tools, {file}, choices, [](const FileTarget&) { return false; });
}

} // namespace

int main(int argc, char** argv)
{
    wxInitializer toolkit(argc, argv);
    if (!toolkit.IsOk() || argc != 4)
        return 2;
    const std::string folder = argv[2];
    ArchiveHeader header{};
    if (ReadArchiveHeader((folder + "/" + argv[3]).c_str(), nullptr, 0, &header) != ARCHIVE_OK)
        return 3;
    const ToolProblems problems = Run(argv[1], {folder, argv[3], header.status});
    for (const wxString& line : problems.NotKeptLines())
        std::printf("%s\n", line.utf8_str().data());
    for (const wxString& line : problems.Lines())
        std::printf("refused: %s\n", line.utf8_str().data());
    return problems.Any() || problems.ToolMissing() ? 1 : 0;
}
