// How long checking in many changed files takes: the batched runs that the
// check-in dialog makes for a selection, next to one ci per file (as one
// check-in at a time runs it) and to one direct ci run over all the files
// (the floor: RCS rewrites every archive). Uses 2,000 locked, changed files
// (or the count given), each check-in keeping the locks so that every way
// runs ci alone.

#include "Corpus.h"
#include "FileOperations.h"
#include "Process.h"

#include <cstdio>
#include <fstream>

namespace fs = std::filesystem;

namespace {

void Run(const std::vector<std::string>& argv)
{
    const ToolResult run = RunProgram(argv);
    if (run.status != 0)
        Fail(argv[0] + " failed: " + run.output.substr(0, 300));
}

// Every file gets one more line, so that each has a change to check in.
void EditAll(const std::vector<std::string>& files, int round)
{
    for (const std::string& file : files)
        std::ofstream(file, std::ios::app) << "setting_" << round << " = on\n";
}

} // namespace

int main(int argc, char** argv)
{
    const long count = argc > 1 ? std::atol(argv[1]) : 2000;
    const fs::path dir = BenchDirectory("checkin_many");
    fs::create_directories(dir / "RCS");
    std::vector<std::string> files;
    std::vector<FileTarget> targets;
    for (long i = 0; i < count; ++i) {
        const std::string name = "host" + std::to_string(i) + ".conf";
        files.push_back((dir / name).string());
        std::ofstream(files.back()) << "# " << name << "\naddress = 10.0.0." << i % 250 << "\n";
    }
    std::vector<std::string> initial = {"/usr/bin/ci", "-q", "-l", "-t-Host settings", "-mFirst"};
    initial.insert(initial.end(), files.begin(), files.end());
    Run(initial);

    ToolSettings settings;
    settings.rcsDir = "/usr/bin";
    CheckInChoices choices;
    choices.text = "Turn the new setting on";
    choices.keepLocked = true;
    for (long i = 0; i < count; ++i)
        targets.push_back({dir.string(), fs::path(files[i]).filename().string(),
                           STATUS_LOCALLY_CHANGED | STATUS_LOCKED_BY_CURRENT_USER});

    EditAll(files, 1);
    const double batched = Seconds([&] {
        const ToolProblems problems =
            CheckInFiles(settings, targets, choices, [](const FileTarget&) { return false; });
        if (problems.Any())
            Fail("the batched check-in was refused: " + problems.Lines()[0].utf8_string());
    });
    EditAll(files, 2);
    const double perFile = Seconds([&] {
        for (const FileTarget& target : targets)
            if (CheckInFile(settings, target, choices).Any())
                Fail("a check-in was refused");
    });
    EditAll(files, 3);
    std::vector<std::string> direct = {"/usr/bin/ci", "-q", "-l", "-M", "-mTurn it on"};
    direct.insert(direct.end(), files.begin(), files.end());
    const double floor = Seconds([&] { Run(direct); });
    fs::remove_all(dir);

    std::printf("\n%7s %14s %14s %14s %12s %12s\n", "files", "one ci each", "batched", "one ci run",
                "speed-up", "vs floor");
    std::printf("%7ld %12.0fms %12.0fms %12.0fms %11.1fx %11.2fx\n", count, perFile * 1e3,
                batched * 1e3, floor * 1e3, perFile / batched, batched / floor);
    std::printf("\nTargets: the batched runs at least 10 times faster than one ci per file, and\n"
                "within 1.5 times one direct ci run over the same files.\n");
    return 0;
}
