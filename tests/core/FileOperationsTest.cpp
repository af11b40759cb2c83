// Tests of check-in and check-out operations and of the commands a set allows.

#include "FileOperations.h"
#include "FolderReading.h"
#include "Process.h"
#include "RcsFiles.h"
#include "RecordingTools.h"
#include "archive_header.h"
#include "TestEnvironment.h"

#include <sys/stat.h>

namespace {

class FileOperationsTest : public TempDirTest
{
protected:
    void SetUp() override
    {
        TempDirTest::SetUp();
        m_dir = Path("work");
        MakeDirectory(m_dir + "/RCS");
        m_tools = std::make_unique<RecordingTools>(Path("tools"));
        m_settings.rcsDir = wxString::FromUTF8(m_tools->Dir());
    }

    std::string m_dir;
    std::unique_ptr<RecordingTools> m_tools;
    ToolSettings m_settings;
};

} // namespace

// The tools would wait forever on a FIFO where the archive belongs, and
// refuse a directory: the check-in runs no tool and says why.
TEST_F(FileOperationsTest, CheckInRunsNothingWhereNoArchiveCanBe)
{
    WriteFile(m_dir + "/pipe.c", "text\n");
    mkfifo((m_dir + "/RCS/pipe.c,v").c_str(), 0644);
    WriteFile(m_dir + "/dir.c", "text\n");
    MakeDirectory(m_dir + "/dir.c,v");

    for (const char* name : {"pipe.c", "dir.c"}) {
        SCOPED_TRACE(name);
        const FileTarget file{m_dir, name, STATUS_NOT_VERSIONED};
        const ToolProblems problems = CheckInFile(m_settings, file, CheckInChoices());
        EXPECT_TRUE(m_tools->Runs().empty());
        EXPECT_TRUE(problems.Any());
        EXPECT_FALSE(problems.ToolMissing());
        ASSERT_EQ(problems.Lines().size(), 1u);
        EXPECT_TRUE(problems.Lines()[0].EndsWith(",v' is not a regular file"))
            << problems.Lines()[0];
    }
}

namespace {

// The files of a directory as the list would target them, in name order.
std::vector<FileTarget> Targets(const std::string& dir, const std::vector<std::string>& names)
{
    std::vector<FileTarget> files;
    for (const std::string& name : names) {
        ArchiveHeader header{};
        EXPECT_EQ(ReadArchiveHeader((dir + "/" + name).c_str(), nullptr, 0, &header), ARCHIVE_OK)
            << name;
        files.push_back({dir, name, header.status});
    }
    return files;
}

std::string Rlog(const std::string& path)
{
    return RunProgram({"/usr/bin/rlog", path}).output;
}

} // namespace

// New text and binary files, a changed one and a locked unchanged one go in
// with one message: one rcs -i run per mode, one ci run with the message for
// the changed file and one without for the others, one co for read-only
// copies.
TEST_F(FileOperationsTest, CheckInOfAMixedSetRunsTheToolsBatched)
{
    MakeRcsFiles(m_dir, {{"changed.c", FileState::LockedChanged},
                         {"logo.png", FileState::NotVersioned, "\x89PNG\r\n"},
                         {"new.txt", FileState::NotVersioned},
                         {"same.c", FileState::LockedUnchanged}});
    const std::vector<FileTarget> files =
        Targets(m_dir, {"changed.c", "logo.png", "new.txt", "same.c"});
    CheckInChoices choices;
    choices.text = "Release 2\n[section] key = value; more";
    choices.description = "Configuration";
    const ToolProblems problems =
        CheckInFiles(m_settings, files, choices, [](const FileTarget& file) {
            return HasBinaryExtension(file.NameText(), "png");
        });
    EXPECT_FALSE(problems.Any()) << problems.Lines()[0];

    const std::string changed = m_dir + "/changed.c", logo = m_dir + "/logo.png",
                      added = m_dir + "/new.txt", same = m_dir + "/same.c";
    EXPECT_EQ(m_tools->Runs(), (std::vector<RecordedRun>{
                                   {"rcs", "-i", "-t-Configuration", added},
                                   {"rcs", "-i", "-kb", "-t-Configuration", logo},
                                   {"ci", "-mRelease 2\n[section] key = value; more", changed},
                                   {"ci", logo, added, same},
                                   {"co", "-M", "-u", changed, logo, added, same},
                               }));
    EXPECT_NE(Rlog(changed).find("revision 1.2\n"), std::string::npos);
    EXPECT_NE(Rlog(changed).find("Release 2\n[section] key = value; more\n"), std::string::npos);
    EXPECT_NE(Rlog(logo).find("keyword substitution: b\n"), std::string::npos);
    EXPECT_NE(Rlog(added).find("Configuration\n"), std::string::npos);
    EXPECT_NE(Rlog(same).find("head: 1.1\n"), std::string::npos);
    for (const FileTarget& file : Targets(m_dir, {"changed.c", "logo.png", "new.txt", "same.c"}))
        EXPECT_EQ(file.status & (STATUS_UNMODIFIED | STATUS_LOCKED_BY_CURRENT_USER),
                  static_cast<uint32_t>(STATUS_UNMODIFIED))
            << file.name;
}

// Someone broke one lock: ci refuses that file and checks in the others,
// and the refused file keeps its edits.
TEST_F(FileOperationsTest, RefusalInsideABatchLeavesTheOthersCheckedIn)
{
    MakeRcsFiles(m_dir, {{"a.c", FileState::LockedChanged}, {"b.c", FileState::LockedChanged}});
    const std::vector<FileTarget> files = Targets(m_dir, {"a.c", "b.c"});
    RunRcs({"rcs", "-q", "-M", "-u", m_dir + "/b.c"}, OtherUser);
    const std::string edited = ReadFile(m_dir + "/b.c");

    CheckInChoices choices;
    choices.text = "Both";
    const ToolProblems problems =
        CheckInFiles(m_settings, files, choices, [](const FileTarget&) { return false; });

    EXPECT_EQ(m_tools->Runs().size(), 2u) << "one ci, one co";
    EXPECT_TRUE(problems.Any());
    EXPECT_FALSE(problems.ToolMissing());
    bool named = false;
    for (const wxString& line : problems.Lines())
        named |= line.Contains("b.c");
    EXPECT_TRUE(named);
    EXPECT_NE(Rlog(m_dir + "/a.c").find("head: 1.2\n"), std::string::npos);
    EXPECT_NE(Rlog(m_dir + "/b.c").find("head: 1.1\n"), std::string::npos);
    EXPECT_EQ(ReadFile(m_dir + "/b.c"), edited);
}

// A command fits a mixed set only where it fits every file in it; the
// history fits one file alone; a busy archive allows removing its lock file
// and reading, nothing that a tool would refuse.
TEST(CommandsForAllTest, ACommandFitsASetWhenItFitsEveryFile)
{
    const uint32_t fresh = STATUS_NOT_VERSIONED | STATUS_WRITABLE;
    const uint32_t changed =
        STATUS_LOCALLY_CHANGED | STATUS_LOCKED_BY_CURRENT_USER | STATUS_WRITABLE;
    const uint32_t mineUnchanged = STATUS_UNMODIFIED | STATUS_LOCKED_BY_CURRENT_USER;
    const uint32_t plain = STATUS_UNMODIFIED;
    const uint32_t theirs = STATUS_UNMODIFIED | STATUS_LOCKED_BY_SOMEONE_ELSE;
    const uint32_t theirsEdited =
        STATUS_UPDATED_ON_SERVER | STATUS_LOCKED_BY_SOMEONE_ELSE | STATUS_WRITABLE;
    const uint32_t edited = STATUS_UPDATED_ON_SERVER | STATUS_WRITABLE;
    const uint32_t behind = STATUS_UPDATED_ON_SERVER; // read-only
    const uint32_t missing = STATUS_MISSING;
    const uint32_t busy = STATUS_LOCALLY_CHANGED | STATUS_LOCKED_BY_CURRENT_USER | STATUS_WRITABLE |
                          STATUS_ARCHIVE_BUSY;
    // What fits, a letter a command: check In, check Out, Compare, History,
    // Lock, Revert, Break lock, remove the lock file (X); "-" where it does
    // not fit.
    const struct
    {
        const char* name;
        std::vector<uint32_t> statuses;
        const char* fits;
    } cases[] = {
        {"nothing", {}, "--------"},
        {"a new file", {fresh}, "I-------"},
        {"a changed file", {changed}, "I-CH-R--"},
        {"an unmodified file", {plain}, "-O-H----"},
        {"new and changed", {fresh, changed}, "I-------"},
        {"changed twice", {changed, changed}, "I-C--R--"},
        {"mine and someone else's", {mineUnchanged, theirs}, "--------"},
        {"unmodified and theirs", {plain, theirs}, "-O------"},
        {"someone else's", {theirs}, "-O-H--B-"},
        {"someone else's, writable", {theirsEdited}, "IOCH-RB-"},
        {"edited without the lock", {edited}, "IOCHLR--"},
        {"read-only, an older revision or edited by root", {behind}, "-OCHLR--"},
        {"missing", {missing}, "-O-H-R--"},
        {"edited and changed", {edited, changed}, "I-C--R--"},
        {"busy", {busy}, "--CH---X"},
        {"busy and changed", {busy, changed}, "--C-----"},
    };
    for (const auto& c : cases) {
        const AllowedCommands allowed = CommandsForAll(c.statuses);
        const bool fits[] = {allowed.checkIn,   allowed.checkOut,      allowed.compare,
                             allowed.history,   allowed.lock,          allowed.revert,
                             allowed.breakLock, allowed.removeLockFile};
        std::string shown;
        for (size_t i = 0; i < 8; ++i)
            shown += fits[i] ? "IOCHLRBX"[i] : '-';
        EXPECT_EQ(shown, c.fits) << c.name;
    }
}
