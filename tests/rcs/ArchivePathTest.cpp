// Tests of where archives are found and which working file they stand for.

#include "RcsFiles.h"
#include "TestEnvironment.h"
#include "RcsNames.h"
#include "archive_header.h"
#include "TextBytes.h"

#include <wx/filefn.h>
#include <wx/filename.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <sstream>

namespace {

class ArchivePathTest : public TempDirTest
{
protected:
    void SetUp() override
    {
        TempDirTest::SetUp();
        m_work = Path("work");
        MakeDirectory(m_work + "/RCS");
    }
    std::string m_work;
};

} // namespace

namespace {

// What a real RCS tool made of the working file x: the candidate it used
// or stopped at, or that it found none or hung.
struct ToolVerdict
{
    ArchiveFound place;
    std::string path;
    bool operator==(const ToolVerdict& o) const { return place == o.place && path == o.path; }
};

std::ostream& operator<<(std::ostream& out, const ToolVerdict& v)
{
    return out << "{" << static_cast<int>(v.place) << ", " << v.path << "}";
}

// Reads co -p's or rlog -h's words: "A  -->  standard output" or
// "RCS file: A" name the archive used, "tool: A: No such file or
// directory" says there is none, any other "tool: A: ..." that A stopped it.
// A tool still waiting after a second (on a FIFO) is stopped.
ToolVerdict AskTool(const std::string& tool, const std::string& workingFile,
                    const std::string& hangPath)
{
    const ToolResult run = RunProgram(
        {"/usr/bin/timeout", "1", "/usr/bin/" + tool, tool == "co" ? "-p" : "-h", workingFile});
    if (run.status == 124)
        return {ARCHIVE_FOUND_UNUSABLE, hangPath};
    std::istringstream lines(run.output);
    for (std::string line; std::getline(lines, line);) {
        const size_t arrow = line.find("  -->  standard output");
        if (run.status == 0 && arrow != std::string::npos)
            return {ARCHIVE_FOUND_FILE, line.substr(0, arrow)};
        if (run.status == 0 && line.rfind("RCS file: ", 0) == 0)
            return {ARCHIVE_FOUND_FILE, line.substr(10)};
        const std::string prefix = tool + ": ";
        const size_t colon = line.find(": ", prefix.size());
        if (run.status != 0 && line.rfind(prefix, 0) == 0 && colon != std::string::npos &&
            line.find('`') == std::string::npos) {
            const bool absent = line.find("No such file or directory") != std::string::npos;
            return {absent ? ARCHIVE_FOUND_NONE : ARCHIVE_FOUND_UNUSABLE,
                    absent ? "" : line.substr(prefix.size(), colon - prefix.size())};
        }
    }
    ADD_FAILURE() << tool << " said:\n" << run.output;
    return {ARCHIVE_FOUND_NONE, "?"};
}

// A real archive of "x" with the given text, made in a scratch directory.
std::string ArchiveText(const std::string& scratch, const std::string& text)
{
    MakeDirectory(scratch);
    WriteFile(scratch + "/x", text);
    RunRcs({"ci", "-q", "-u", "-t-", "-m1", scratch + "/x"}, TestUser);
    return ReadFile(scratch + "/x,v");
}

} // namespace

// Odd entries where an archive may stand: what co and rlog make of each is
// what Kestrow makes of it, for the archive path of the commands and for
// the reader alike.
TEST_F(ArchivePathTest, OddEntriesAreTakenAsTheRcsToolsTakeThem)
{
    const std::string archive = ArchiveText(Path("scratch"), "from the archive\n");
    const auto file = [&](const std::string& path) { WriteFile(path, archive); };
    const auto dangling = [](const std::string& path) { symlink("/nowhere", path.c_str()); };
    const auto directory = [](const std::string& path) { MakeDirectory(path); };
    const auto fifo = [](const std::string& path) { mkfifo(path.c_str(), 0644); };
    using Make = std::function<void(const std::string& dir)>;
    const struct
    {
        const char* name;
        Make make;
        ArchiveFound place;
        const char* found; // relative to the case's directory
    } cases[] = {
        {"nothing", [](const std::string&) {}, ARCHIVE_FOUND_NONE, ""},
        {"dangling RCS/x,v", [&](const std::string& d) { dangling(d + "/RCS/x,v"); },
         ARCHIVE_FOUND_NONE, ""},
        {"dangling RCS/x,v, x,v",
         [&](const std::string& d) {
             dangling(d + "/RCS/x,v");
             file(d + "/x,v");
         },
         ARCHIVE_FOUND_FILE, "x,v"},
        {"directory RCS/x,v, x,v",
         [&](const std::string& d) {
             directory(d + "/RCS/x,v");
             file(d + "/x,v");
         },
         ARCHIVE_FOUND_UNUSABLE, "RCS/x,v"},
        {"directory x,v", [&](const std::string& d) { directory(d + "/x,v"); },
         ARCHIVE_FOUND_UNUSABLE, "x,v"},
        {"RCS/x", [&](const std::string& d) { file(d + "/RCS/x"); }, ARCHIVE_FOUND_FILE, "RCS/x"},
        {"RCS/x, x,v",
         [&](const std::string& d) {
             file(d + "/RCS/x");
             file(d + "/x,v");
         },
         ARCHIVE_FOUND_FILE, "x,v"},
        {"RCS/x, RCS/x,v",
         [&](const std::string& d) {
             file(d + "/RCS/x");
             file(d + "/RCS/x,v");
         },
         ARCHIVE_FOUND_FILE, "RCS/x,v"},
        {"directory RCS/x", [&](const std::string& d) { directory(d + "/RCS/x"); },
         ARCHIVE_FOUND_UNUSABLE, "RCS/x"},
        {"FIFO RCS/x,v", [&](const std::string& d) { fifo(d + "/RCS/x,v"); },
         ARCHIVE_FOUND_UNUSABLE, "RCS/x,v"},
        {"FIFO RCS/x, x,v",
         [&](const std::string& d) {
             fifo(d + "/RCS/x");
             file(d + "/x,v");
         },
         ARCHIVE_FOUND_FILE, "x,v"},
        {"file named RCS, x,v",
         [&](const std::string& d) {
             std::filesystem::remove(d + "/RCS");
             WriteFile(d + "/RCS", "no directory\n");
             file(d + "/x,v");
         },
         ARCHIVE_FOUND_UNUSABLE, "RCS/x,v"},
        {"working file links to its archive",
         [&](const std::string& d) {
             file(d + "/RCS/x,v");
             std::filesystem::remove(d + "/x");
             symlink("RCS/x,v", (d + "/x").c_str());
         },
         ARCHIVE_FOUND_FILE, "RCS/x,v"},
    };
    int number = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string dir = Path("case" + std::to_string(++number));
        MakeDirectory(dir + "/RCS");
        WriteFile(dir + "/x", "working file\n");
        c.make(dir);
        const std::string found = *c.found ? dir + "/" + c.found : "";
        const ToolVerdict expected{c.place, found};

        EXPECT_EQ(AskTool("co", dir + "/x", found), expected);
        EXPECT_EQ(AskTool("rlog", dir + "/x", found), expected);

        char path[PATH_MAX];
        EXPECT_EQ(find_archive((dir + "/").c_str(), "x", path, sizeof path), c.place);
        EXPECT_EQ(path, found);
        int fd = -1;
        EXPECT_EQ(open_archive((dir + "/").c_str(), "x", path, sizeof path, &fd), c.place);
        EXPECT_EQ(path, found);
        EXPECT_EQ(fd >= 0, c.place == ARCHIVE_FOUND_FILE);
        if (fd >= 0)
            close(fd);
        const int folder = open(dir.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
        ASSERT_GE(folder, 0);
        EXPECT_EQ(open_archive_at(folder, "x", path, sizeof path, &fd), c.place);
        EXPECT_EQ(*c.found ? dir + "/" + path : std::string(path), found);
        EXPECT_EQ(fd >= 0, c.place == ARCHIVE_FOUND_FILE);
        if (fd >= 0)
            close(fd);
        close(folder);
        EXPECT_EQ(ArchivePath("x", dir), c.place == ARCHIVE_FOUND_FILE ? found : "");
        ArchiveHeader header{};
        const int result = ReadArchiveHeader((dir + "/x").c_str(), nullptr, 0, &header);
        EXPECT_EQ(result, c.place == ARCHIVE_FOUND_UNUSABLE ? ARCHIVE_CANNOT_OPEN : ARCHIVE_OK);
        EXPECT_STREQ(header.head, c.place == ARCHIVE_FOUND_FILE ? "1.1" : "");
    }
}

TEST_F(ArchivePathTest, NameWithDirectoryIsJoinedOrAbsolute)
{
    MakeDirectory(m_work + "/sub/RCS");
    WriteFile(m_work + "/sub/RCS/lib.c,v", "");

    EXPECT_EQ(ArchivePath("sub/lib.c", m_work), m_work + "/sub/RCS/lib.c,v");
    EXPECT_EQ(ArchivePath(m_work + "/sub/lib.c", "/somewhere/else"), m_work + "/sub/RCS/lib.c,v");
    EXPECT_EQ(ArchivePath(m_work + "/sub/lib.c", ""), m_work + "/sub/RCS/lib.c,v");
}

TEST(CreateVersionedNameTest, PutsRevisionBeforeTheExtension)
{
    const struct
    {
        const char* name;
        const char* version;
        const char* expected;
    } cases[] = {
        {"main.c", "1.4", "main-1.4.c"},     {"archive.tar.gz", "1.2", "archive.tar-1.2.gz"},
        {"Makefile", "1.3", "Makefile-1.3"}, {".profile", "1.1", ".profile-1.1"},
        {"notes.", "2.1", "notes-2.1."},
    };
    for (const auto& c : cases)
        EXPECT_EQ(CreateVersionedName(c.name, c.version), c.expected) << c.name;
}

// Every part that meets an archive's path takes its working file from this
// rule: the suffix goes, and an archive in a folder named exactly RCS
// belongs to the folder above; a name that is the suffix alone is a name.
TEST(WorkingFileTest, ArchivePathsNameTheirWorkingFile)
{
    const struct
    {
        const char* path;
        const char* dir;
        const char* name;
    } cases[] = {
        {"/w/RCS/a.c,v", "/w/", "a.c"},
        {"/w/a.c,v", "/w/", "a.c"},
        {"/w/a.c", "/w/", "a.c"},
        {"RCS/a,v", "", "a"},
        {"a,v", "", "a"},
        {"/w/rcs/a,v", "/w/rcs/", "a"},
        {"/w/XRCS/a,v", "/w/XRCS/", "a"},
        {"/w/RCS/a", "/w/RCS/", "a"},
        {"/w/,v", "/w/", ",v"},
        {"/w/RCS/,v", "/w/RCS/", ",v"},
        {"/w/a,v,v", "/w/", "a,v"},
    };
    for (const auto& c : cases) {
        char dir[64];
        char name[64];
        ASSERT_TRUE(archive_working_file(c.path, dir, sizeof dir, name, sizeof name)) << c.path;
        EXPECT_STREQ(dir, c.dir) << c.path;
        EXPECT_STREQ(name, c.name) << c.path;
    }
    char small[4];
    char name[64];
    EXPECT_FALSE(archive_working_file("/long/dir/a,v", small, sizeof small, name, sizeof name));
    EXPECT_FALSE(archive_working_file("/d/longname,v", name, sizeof name, small, sizeof small));
    EXPECT_EQ(archive_working_name_length("a.c,v", 5), 3u);
    EXPECT_EQ(archive_working_name_length(",v", 2), 2u);
    EXPECT_EQ(archive_working_name_length("a.c", 3), 3u);
}
