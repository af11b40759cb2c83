// Making the benchmarks' corpora of real archives and working files.

#include "Corpus.h"

#include "Process.h"

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sys/resource.h>
#include <iterator>

namespace fs = std::filesystem;

// Builds a small set of RCS archives with the real tools, multiplies them by plain file copying,
// and measures what reading them costs. BenchDirectory comes first, as it makes the working folder
// and sets the user name; MakeTemplates then fills a folder with one file per state, and
// CopyCorpus spreads those over numbered copies. ReadAllHeaders works on the resulting file list.
// Failures noticed along the way go through Fail, which ends the process.
const char* const BenchUser = "benchuser";
const char* const OtherUser = "someoneelse";

namespace {

// RCS takes the owner of a lock from LOGNAME or USER, so both are set to let one process act as
// two users.
void Run(const std::vector<std::string>& argv, const char* user = BenchUser)
{
    const ToolResult r = RunProgram(argv, {{"LOGNAME", user}, {"USER", user}});
    if (r.status != 0)
        Fail(argv[0] + " failed: " + r.output);
}

void Write(const fs::path& path, const std::string& text)
{
    std::ofstream(path, std::ios::binary | std::ios::trunc) << text;
}

void Append(const fs::path& path, const std::string& text)
{
    std::ofstream(path, std::ios::binary | std::ios::app) << text;
}

// A 60-line configuration file; revision r changes option r % 60.
std::string ConfigText(int revision)
{
    std::string text = "# Settings of the nightly jobs\n";
    for (int line = 0; line < 60; ++line) {
        // Revision 1 gives option_1 the value 1 instead of 7; revision 2 puts the 7 back and gives
        // option_2 the value 2 instead of 14, so neighbouring revisions differ in two lines.
        const int value = line == revision % 60 ? revision : line * 7;
        text += "option_" + std::to_string(line) + " = value " + std::to_string(value) +
                " for the service\n";
    }
    return text;
}

} // namespace

void Fail(const std::string& what)
{
    std::fprintf(stderr, "benchmark: %s\n", what.c_str());
    std::exit(1);
}

std::vector<long> BenchSizes(int argc, char** argv, std::vector<long> defaults)
{
    if (argc > 1)
        return {std::atol(argv[1])};
    return defaults;
}

fs::path BenchDirectory(const char* name)
{
    const char* tmp = std::getenv("TMPDIR");
    std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/" + name + "-XXXXXX";
    // mkdtemp writes the name it chose over the X characters in place, so pattern is the finished
    // path afterwards.
    if (!mkdtemp(pattern.data()))
        Fail("cannot make a working directory");
    setenv("USER", BenchUser, 1);
    setenv("LOGNAME", BenchUser, 1);
    unsetenv("USERNAME");
    return pattern;
}

std::vector<Template> MakeTemplates(const fs::path& dir, int revisions, const std::string& header,
                                    bool onVendorBranch)
{
    fs::create_directories(dir / "RCS");
    std::vector<Template> templates = {{"unmodified.conf", "unmodified"},
                                       {"locked-changed.conf", "locally changed", true},
                                       {"other-lock.conf", "locked by someone else"},
                                       {"changed.conf", "updated on server", true},
                                       {"missing.conf", "missing", false, false},
                                       {"image.bin", "binary"}};
    for (const Template& t : templates) {
        const std::string path = (dir / t.name).string();
        Write(path, header + ConfigText(1));
        // The archive is created empty beforehand so that binary mode already holds when the first
        // revision goes in.
        if (t.name == "image.bin")
            Run({"rcs", "-q", "-i", "-kb", "-t-Image", path});
        // Checking in with -l keeps the lock, which the next check-in of the loop needs.
        Run({"ci", "-q", "-l", "-t-Template", "-mFirst", path});
        for (int r = 2; r <= revisions; ++r) {
            Write(path, header + ConfigText(r));
            std::vector<std::string> checkIn = {"ci", "-q", "-l",
                                                "-mAdjust option " + std::to_string(r % 60) +
                                                    " of the nightly jobs after review"};
            if (onVendorBranch)
                checkIn.push_back("-r1.1.1");
            checkIn.push_back(path);
            Run(checkIn);
        }
        if (onVendorBranch)
            Run({"rcs", "-q", "-b1.1.1", path});
        // -f overwrites the writable working file, and -u gives up the lock left by the last
        // check-in, so every template leaves the loop unlocked and read-only.
        Run({"co", "-q", "-f", "-u", path});
    }
    // The locks are taken only after the loop, whose last step would have released them.
    Run({"co", "-q", "-f", "-l", (dir / "other-lock.conf").string()}, OtherUser);
    Run({"co", "-q", "-f", "-l", (dir / "locked-changed.conf").string()});
    Append(dir / "locked-changed.conf", "an edit\n");
    // This file is not locked and so is read-only; without the write bit the append could not open
    // it.
    fs::permissions(dir / "changed.conf", fs::perms::owner_write, fs::perm_options::add);
    Append(dir / "changed.conf", "an edit\n");
    fs::remove(dir / "missing.conf");
    return templates;
}

// The working file's text under its new name: keyword values that name
// the archive (as $Id$ and $Log$ do) name the copy's archive, as co would
// have written them.
std::string RenamedText(const fs::path& from, const std::string& oldName,
                        const std::string& newName)
{
    // The extra parentheses keep this from being read as a function declaration.
    std::ifstream in(from, std::ios::binary);
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const std::string oldArchive = oldName + ",v";
    const std::string newArchive = newName + ",v";
    // The search resumes behind the inserted name because that name contains the old one:
    // "0-image.bin,v" holds "image.bin,v", and searching from the same place would never end.
    for (size_t at = text.find(oldArchive); at != std::string::npos;
         at = text.find(oldArchive, at + newArchive.size()))
        text.replace(at, oldArchive.size(), newArchive);
    return text;
}

Corpus CopyCorpus(const fs::path& from, const std::vector<Template>& templates, const fs::path& to,
                  int count, int firstIndex)
{
    fs::create_directories(to / "RCS");
    Corpus corpus;
    for (int i = firstIndex; i < firstIndex + count; ++i) {
        // With six templates, index 7 takes the second one and gives "7-locked-changed.conf". The
        // list must not be empty.
        const Template& t = templates[static_cast<size_t>(i) % templates.size()];
        const std::string name = std::to_string(i) + "-" + t.name;
        // copy_file throws when the target exists, so further calls for the same folder need a
        // firstIndex past the numbers already used.
        fs::copy_file(from / "RCS" / (t.name + ",v"), to / "RCS" / (name + ",v"));
        if (t.present) {
            Write(to / name, RenamedText(from / t.name, t.name, name));
            // The new file gets default permissions, so the template's are copied to keep
            // read-only files read-only.
            fs::permissions(to / name, fs::status(from / t.name).permissions());
        }
        // The four lists run in parallel, and a missing working file is listed too, so one
        // position describes the same file in each.
        corpus.files.push_back((to / name).string());
        corpus.archives.push_back((to / "RCS" / (name + ",v")).string());
        corpus.changed.push_back(t.changed);
        corpus.present.push_back(t.present);
    }
    return corpus;
}

std::vector<uint32_t> ReadAllHeaders(const std::vector<std::string>& files)
{
    // One symbol buffer serves all files, each read reusing it; only the status is kept.
    std::vector<SymbolEntry> symbols(1000);
    std::vector<uint32_t> status;
    status.reserve(files.size());
    for (const std::string& file : files) {
        ArchiveHeader header;
        if (ReadArchiveHeader(file.c_str(), symbols.data(), symbols.size(), &header) != ARCHIVE_OK)
            Fail("cannot read the archive of " + file);
        status.push_back(header.status);
    }
    return status;
}

double ResidentMegabytes()
{
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);)
        if (line.rfind("VmRSS:", 0) == 0)
            return std::stod(line.substr(6)) / 1024.0;
    return 0;
}

double ProcessorSeconds()
{
    rusage usage{};
    // Only this process is counted, not the RCS tools it starts; user and system time are added,
    // so 1.5 s and 0.25 s give 1.75.
    getrusage(RUSAGE_SELF, &usage);
    return static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
           static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}
