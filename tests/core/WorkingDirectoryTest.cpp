// Tests of the listed directory as data, and of what a live listing knows
// of its rows to read them again.

#include "ListedRows.h"
#include "Place.h"
#include "RcsFiles.h"
#include "TestEnvironment.h"
#include "TreeWalk.h"
#include "WorkingDirectory.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <set>
#include <ctime>

namespace {

class WorkingDirectoryTest : public TempDirTest
{
protected:
    void SetUp() override
    {
        TempDirTest::SetUp();
        m_dir = Path("work");
    }

    std::string File(const std::string& name) const { return m_dir + "/" + name; }

    bool Scan() { return ListInto(m_files, m_dir, false, &m_known); }

    // What the listing finds, looking at every row of every folder, taken
    // in as the window takes it; the paths of the rows read again, in the
    // order read.
    std::vector<std::string> RefreshChangedRows()
    {
        FoundRows found;
        for (const std::string& folder : m_known.Folders())
            m_known.RefreshFolder(folder, found);
        std::vector<std::string> paths;
        for (const FileRow& row : found.changed)
            paths.push_back(row.folder.empty() ? row.name : row.folder + "/" + row.name);
        TakeFound(m_files, found, Quiet());
        return paths;
    }

    // Every folder listed again, as a listing does when told that names
    // came or went.
    void Relist(const RowChanges& tell)
    {
        FoundRows found;
        for (const std::string& folder : m_known.Folders())
            m_known.Relist(folder, found);
        TakeFound(m_files, found, tell);
    }

    void RefreshNames(const std::vector<std::string>& files, const RowChanges& tell,
                      bool always = false)
    {
        FoundRows found;
        m_known.Refresh(files, found, always);
        TakeFound(m_files, found, tell);
    }

    static RowChanges Quiet()
    {
        return {[](size_t) {}, [](size_t) {}, [](size_t) {}};
    }

    std::vector<std::string> Names() const
    {
        std::vector<std::string> names;
        for (size_t row = 0; row < m_files.Count(); ++row)
            names.push_back(m_files.Row(row).name);
        return names;
    }

    const FileRow& RowNamed(const std::string& name) const
    {
        const size_t row = m_files.Find(name);
        EXPECT_NE(row, WorkingDirectory::npos) << name;
        return m_files.Row(row == WorkingDirectory::npos ? 0 : row);
    }

    // Each Show choice's count, from every row afresh.
    std::array<size_t, FileFilterCount> CountedAfresh() const
    {
        std::array<size_t, FileFilterCount> counts{};
        for (size_t row = 0; row < m_files.Count(); ++row)
            for (int filter = 0; filter < FileFilterCount; ++filter)
                counts[static_cast<size_t>(filter)] +=
                    Shows(static_cast<FileFilter>(filter), m_files.Row(row));
        return counts;
    }

    std::string m_dir;
    WorkingDirectory m_files;
    KnownRows m_known;
};

// Sets a file's modification time to a second and nanosecond of its own.
void SetModified(const std::string& path, time_t seconds, long nanoseconds)
{
    const timespec times[2] = {{seconds, nanoseconds}, {seconds, nanoseconds}};
    ASSERT_EQ(utimensat(AT_FDCWD, path.c_str(), times, 0), 0);
}

// What the archive reader said of a row, without the working file's write bit.
uint32_t ReaderStatus(uint32_t status)
{
    return status & ~uint32_t(STATUS_WRITABLE);
}

} // namespace

TEST_F(WorkingDirectoryTest, RowsHoldTheStateOfEveryFileInByteOrder)
{
    // Beside its file only while there is no RCS directory yet.
    MakeRcsFiles(m_dir, {{"beside.c", FileState::Missing}}, ArchivePlace::BesideFile);
    MakeRcsFiles(m_dir, {{"plain.c", FileState::Unmodified},
                         {"mine.c", FileState::LockedChanged},
                         {"theirs.c", FileState::LockedByOther},
                         {"Zeta", FileState::NotVersioned},
                         {"gone.c", FileState::Missing},
                         {"data.bin", FileState::Binary}});
    MakeDirectory(m_dir + "/subdir");
    WriteFile(m_dir + "/.hidden", "x\n");

    ASSERT_TRUE(Scan());

    EXPECT_EQ(Names(), (std::vector<std::string>{"Zeta", "beside.c", "data.bin", "gone.c", "mine.c",
                                                 "plain.c", "theirs.c"}));
    const struct
    {
        const char* name;
        uint32_t status;
        const char* head;
        const char* lock;
        const char* archive; // relative to the directory
        bool exists;
    } expected[] = {
        {"Zeta", STATUS_NOT_VERSIONED | STATUS_WRITABLE, "", "", "", true},
        {"beside.c", STATUS_MISSING, "1.1", "", "beside.c,v", false},
        {"data.bin", STATUS_UNMODIFIED | STATUS_BINARY, "1.1", "", "RCS/data.bin,v", true},
        {"gone.c", STATUS_MISSING, "1.1", "", "RCS/gone.c,v", false},
        {"mine.c", STATUS_LOCALLY_CHANGED | STATUS_LOCKED_BY_CURRENT_USER | STATUS_WRITABLE, "1.1",
         TestUser, "RCS/mine.c,v", true},
        {"plain.c", STATUS_UNMODIFIED, "1.1", "", "RCS/plain.c,v", true},
        {"theirs.c", STATUS_UNMODIFIED | STATUS_LOCKED_BY_SOMEONE_ELSE | STATUS_WRITABLE, "1.1",
         OtherUser, "RCS/theirs.c,v", true},
    };
    for (const auto& e : expected) {
        SCOPED_TRACE(e.name);
        const FileRow& row = RowNamed(e.name);
        EXPECT_EQ(row.status, e.status);
        EXPECT_FALSE(row.unreadable);
        EXPECT_EQ(row.head, e.head);
        EXPECT_EQ(row.lockHolder, e.lock);
        EXPECT_EQ(row.archivePath, *e.archive ? File(e.archive) : "");
        EXPECT_EQ(row.archiveFacts.exists, *e.archive != 0);
        EXPECT_EQ(row.facts.exists, e.exists);
    }
    struct stat st;
    ASSERT_EQ(stat(File("mine.c").c_str(), &st), 0);
    const FileFacts& facts = RowNamed("mine.c").facts;
    EXPECT_EQ(facts.size, st.st_size);
    EXPECT_EQ(facts.inode, st.st_ino);
    EXPECT_EQ(facts.modifiedSeconds, st.st_mtim.tv_sec);
    EXPECT_EQ(facts.modifiedNanoseconds, st.st_mtim.tv_nsec);
    EXPECT_EQ(facts.mode, st.st_mode);
    EXPECT_TRUE(m_files.AnyVersioned());
    EXPECT_EQ(m_files.Target(m_files.Find(std::string("mine.c"))).Path(), File("mine.c"));
}

// Only what the RCS tools would take for a file's archive makes a row of a
// file that has no working file; nothing there can hang the listing.
TEST_F(WorkingDirectoryTest, ArchiveOnlyRowsFollowWhereTheToolsFindArchives)
{
    MakeRcsFiles(m_dir, {{"kept.c", FileState::Unmodified}});
    const std::string archive = ReadFile(File("RCS/kept.c,v"));
    WriteFile(File("RCS/bare"), archive); // RCS/name without ",v"
    symlink("/nowhere", File("RCS/dangling.c,v").c_str());
    MakeDirectory(File("RCS/folder,v"));
    MakeDirectory(File("RCS/old"));
    mkfifo(File("RCS/pipe.c,v").c_str(), 0644);
    WriteFile(File("tree,v"), archive); // beside a directory of that name
    MakeDirectory(File("tree"));
    WriteFile(File("RCS/.hidden,v"), archive);
    WriteFile(File("linked"), "working file\n");
    MakeDirectory(File("RCS/linked,v"));

    ASSERT_TRUE(Scan());

    EXPECT_EQ(Names(), (std::vector<std::string>{"bare", "kept.c", "linked", "pipe.c"}));
    EXPECT_EQ(ReaderStatus(RowNamed("bare").status), uint32_t(STATUS_MISSING));
    EXPECT_EQ(RowNamed("bare").archivePath, File("RCS/bare"));
    // A FIFO or a directory where the archive belongs: the tools hang or
    // refuse, the row says it cannot be read.
    for (const char* name : {"pipe.c", "linked"}) {
        SCOPED_TRACE(name);
        EXPECT_TRUE(RowNamed(name).unreadable);
        EXPECT_EQ(ReaderStatus(RowNamed(name).status), uint32_t(STATUS_NOT_VERSIONED));
    }
    EXPECT_EQ(RowNamed("linked").archivePath, File("RCS/linked,v"));
}

TEST_F(WorkingDirectoryTest, UnreadableDirectoryGivesNoRows)
{
    EXPECT_FALSE(ListInto(m_files, Path("no such directory")));
    EXPECT_EQ(m_files.Count(), 0u);
    EXPECT_FALSE(m_files.AnyVersioned());
}

// Any change of a working file or its archive is seen, down to the
// nanosecond and to a file replaced under the same time and size; rows
// without changes are not read again.
TEST_F(WorkingDirectoryTest, RefreshReadsExactlyTheRowsWhoseFilesChanged)
{
    MakeRcsFiles(m_dir, {{"same.c", FileState::LockedUnchanged},
                         {"edited.c", FileState::LockedUnchanged},
                         {"replaced.c", FileState::LockedUnchanged},
                         {"theirs.c", FileState::Unmodified},
                         {"new.c", FileState::NotVersioned}});
    const time_t second = time(nullptr) - 100;
    for (const char* name : {"same.c", "edited.c", "replaced.c"})
        SetModified(File(name), second, 100);
    ASSERT_TRUE(Scan());
    EXPECT_TRUE(RefreshChangedRows().empty());

    // Edited within the same second.
    WriteFile(File("edited.c"), "first line\nsecond LINE\n");
    SetModified(File("edited.c"), second, 200);
    // Replaced by a rename: same content length and time, a new inode.
    WriteFile(File("replaced.c.new"), "first line\nsecond line\n");
    SetModified(File("replaced.c.new"), second, 100);
    ASSERT_EQ(rename(File("replaced.c.new").c_str(), File("replaced.c").c_str()), 0);
    // Someone else checks theirs.c in: only the archive changes.
    RunRcs({"co", "-q", "-l", File("theirs.c")}, OtherUser);
    // A first check-in elsewhere gives new.c an archive.
    RunRcs({"ci", "-q", "-u", "-t-", "-m1", File("new.c")}, OtherUser);

    const std::vector<std::string> names = RefreshChangedRows();

    EXPECT_EQ(names, (std::vector<std::string>{"edited.c", "new.c", "replaced.c", "theirs.c"}));
    EXPECT_EQ(ReaderStatus(RowNamed("edited.c").status),
              STATUS_LOCALLY_CHANGED | STATUS_LOCKED_BY_CURRENT_USER);
    EXPECT_EQ(ReaderStatus(RowNamed("theirs.c").status),
              STATUS_UNMODIFIED | STATUS_LOCKED_BY_SOMEONE_ELSE);
    EXPECT_EQ(RowNamed("theirs.c").lockHolder, OtherUser);
    EXPECT_EQ(ReaderStatus(RowNamed("new.c").status), uint32_t(STATUS_UNMODIFIED));
    EXPECT_EQ(RowNamed("new.c").head, "1.1");
    EXPECT_TRUE(RefreshChangedRows().empty());
    EXPECT_EQ(m_files.ShowCounts(), CountedAfresh()) << "the counts follow the rows read again";

    // Rows that go and come keep the counts too.
    unlink(File("same.c").c_str());
    unlink(File("RCS/same.c,v").c_str());
    WriteFile(File("later.txt"), "x\n");
    Relist(Quiet());
    EXPECT_EQ(Names(), (std::vector<std::string>{"edited.c", "later.txt", "new.c", "replaced.c",
                                                 "theirs.c"}));
    EXPECT_EQ(m_files.ShowCounts(), CountedAfresh());
}

// A row whose archive turns unreadable says so and keeps the state it had
// last, for its colour; one row is refreshed alone.
TEST_F(WorkingDirectoryTest, RefreshingOneRowAndAnArchiveTurnedUnreadable)
{
    MakeRcsFiles(m_dir, {{"main.c", FileState::Unmodified}, {"other.c", FileState::Unmodified}});
    ASSERT_TRUE(Scan());
    const size_t main = m_files.Find(std::string("main.c"));
    chmod(File("RCS/main.c,v").c_str(), 0644);
    WriteFile(File("RCS/main.c,v"), "this is no archive\n");
    unlink(File("other.c").c_str());

    RefreshNames({"main.c"}, Quiet(), true);

    EXPECT_EQ(m_files.Row(main).status, uint32_t(STATUS_NOT_VERSIONED));
    EXPECT_TRUE(m_files.Row(main).unreadable);
    EXPECT_EQ(m_files.Row(main).lastReadStatus, uint32_t(STATUS_UNMODIFIED));
    EXPECT_EQ(ReaderStatus(RowNamed("other.c").status), uint32_t(STATUS_UNMODIFIED));
}

TEST_F(WorkingDirectoryTest, FindsRowsByBytesAndByText)
{
    const std::string accented = "R\xC3\xA9sum\xC3\xA9.txt";
    MakeRcsFiles(m_dir, {{accented, FileState::LockedChanged}, {"b.c", FileState::Unmodified}});
    ASSERT_TRUE(Scan());

    // "R" comes before "b" in byte order.
    EXPECT_EQ(m_files.Find(accented), 0u);
    EXPECT_EQ(m_files.Find(wxString::FromUTF8(accented)), 0u);
    EXPECT_EQ(m_files.Row(0).Name(), wxString::FromUTF8(accented));
    EXPECT_EQ(m_files.Find(std::string("b.c")), 1u);
    EXPECT_EQ(m_files.Find(std::string("a.c")), WorkingDirectory::npos);
    EXPECT_EQ(m_files.Find(std::string("zzz")), WorkingDirectory::npos);
}

TEST_F(WorkingDirectoryTest, TagNamesAreKnownOnceInAnyLetterCaseUntilTheNextListing)
{
    MakeRcsFiles(m_dir, {{"a.c", FileState::Unmodified}, {"b.c", FileState::Unmodified}});
    RunRcs({"rcs", "-q", "-nREL_1:1.1", "-nBETA:1.1", File("a.c")}, TestUser);
    RunRcs({"rcs", "-q", "-nrel_1:1.1", "-nFINAL:1.1", File("b.c")}, TestUser);

    ASSERT_TRUE(Scan());

    // Within an archive the newest name comes first.
    EXPECT_EQ(m_files.TagNames(),
              wxArrayString(3, std::array<wxString, 3>{"BETA", "REL_1", "FINAL"}.data()));
    EXPECT_TRUE(m_files.KnowsTag("beta"));
    m_files.AddTagName("final");
    m_files.AddTagName("NEW");
    EXPECT_EQ(m_files.TagNames().size(), 4u);
    EXPECT_TRUE(m_files.KnowsTag("new"));

    RunRcs({"rcs", "-q", "-nBETA", File("a.c")}, TestUser);
    ASSERT_TRUE(Scan());
    EXPECT_FALSE(m_files.KnowsTag("BETA"));
    EXPECT_FALSE(m_files.KnowsTag("NEW"));
}

// Rows go and come one at a time, and each step is told while the rows are
// as it leaves them: a view that reads a row when told never reads one that
// is not there.
TEST_F(WorkingDirectoryTest, RelistTellsEachRowThatGoesAndComesInStep)
{
    MakeRcsFiles(m_dir, {{"a", FileState::NotVersioned},
                         {"b", FileState::NotVersioned},
                         {"c", FileState::Unmodified},
                         {"d", FileState::NotVersioned}});
    ASSERT_TRUE(Scan());
    unlink(File("b").c_str());
    WriteFile(File("aa"), "new\n");
    WriteFile(File("e"), "new\n");
    chmod(File("c").c_str(), 0644);
    AppendToFile(File("c"), "edited\n");

    std::vector<std::string> steps;
    const RowChanges tell = {
        [&](size_t row) { steps.push_back("removed " + std::to_string(row)); },
        [&](size_t row) {
            steps.push_back("added " + std::to_string(row) + " " + m_files.Row(row).name);
        },
        [&](size_t row) {
            steps.push_back("changed " + std::to_string(row) + " " + m_files.Row(row).name);
        }};
    Relist(tell);

    EXPECT_EQ(steps, (std::vector<std::string>{"removed 1", "added 1 aa", "added 4 e"}));
    EXPECT_EQ(Names(), (std::vector<std::string>{"a", "aa", "c", "d", "e"}));
    EXPECT_EQ(ReaderStatus(RowNamed("e").status), uint32_t(STATUS_NOT_VERSIONED));

    // Only the names asked about are looked at, and only changed ones read.
    steps.clear();
    RefreshNames({"c", "d", "not-there"}, tell);
    EXPECT_EQ(steps, (std::vector<std::string>{"changed 2 c"}));
    EXPECT_EQ(ReaderStatus(RowNamed("c").status), uint32_t(STATUS_UPDATED_ON_SERVER));
}

// A file keeps its id whatever rows come and go around it, is read again
// or listed again from scratch; a new file gets an id never seen before.
TEST_F(WorkingDirectoryTest, FileIdsOutliveRefreshesAndAreNeverGivenTwice)
{
    MakeRcsFiles(m_dir, {{"a", FileState::NotVersioned},
                         {"b", FileState::NotVersioned},
                         {"c", FileState::Unmodified}});
    ASSERT_TRUE(Scan());
    const auto idOf = [this](const std::string& name) { return RowNamed(name).id; };
    const FileId a = idOf("a"), b = idOf("b"), c = idOf("c");
    EXPECT_NE(a, 0u);
    EXPECT_EQ(std::set<FileId>({a, b, c}).size(), 3u);

    unlink(File("b").c_str());
    WriteFile(File("aa"), "new\n");
    Relist(Quiet());
    RefreshNames({"c"}, Quiet());
    EXPECT_EQ(m_files.PositionOf(a), 0u);
    EXPECT_EQ(m_files.PositionOf(c), 2u);
    EXPECT_EQ(m_files.PositionOf(b), WorkingDirectory::npos);
    const FileId aa = idOf("aa");
    EXPECT_EQ(m_files.PositionOf(aa), 1u);
    EXPECT_EQ(std::set<FileId>({a, b, c, aa}).size(), 4u);

    ASSERT_TRUE(Scan());
    EXPECT_EQ((std::vector<FileId>{idOf("a"), idOf("aa"), idOf("c")}),
              (std::vector<FileId>{a, aa, c}));

    // Another directory, then this one again: every file is new to the list.
    MakeDirectory(Path("other"));
    ASSERT_TRUE(ListInto(m_files, Path("other")));
    ASSERT_TRUE(Scan());
    for (const std::string name : {"a", "aa", "c"})
        EXPECT_EQ(std::set<FileId>({a, b, c, aa, idOf(name)}).size(), 5u) << name;
}

// The same folder listed as this machine's and as another place's: each
// row's id and reference name the place it was listed at, a listing again
// at the same place keeps the ids, and one at another place gives new
// ones. A place's number is its key's, whenever it is asked for.
TEST_F(WorkingDirectoryTest, RowsAndTheirReferencesTellTheirPlace)
{
    MakeRcsFiles(m_dir, {{"hosts", FileState::Unmodified}, {"caf\xe9", FileState::NotVersioned}});
    const PlaceId web1 = PlaceIdOf("web1:");
    EXPECT_NE(web1, ThisMachine);
    EXPECT_EQ(PlaceIdOf("web1:"), web1);
    EXPECT_NE(PlaceIdOf("alice@web1:"), web1);
    EXPECT_EQ(PlaceIdOf(""), ThisMachine);
    const auto listAt = [this](PlaceId place) {
        m_files.BeginTree(wxString::FromUTF8(m_dir), false, place);
        const RowChanges quiet = {[](size_t) {}, [](size_t) {}, [](size_t) {}};
        WalkTree(m_dir + "/", "",
                 {[] { return false; },
                  {},
                  [&](FolderRows folder) { m_files.AddFolder(std::move(folder), quiet); },
                  false});
        std::vector<FileId> ids;
        for (size_t row = 0; row < m_files.Count(); ++row) {
            const FileTarget file = m_files.Target(row);
            EXPECT_EQ(PlaceOf(m_files.Row(row).id), place) << file.name;
            EXPECT_EQ(file.place, place) << file.name;
            EXPECT_EQ(file.Path(), File(m_files.Row(row).name));
            ids.push_back(m_files.Row(row).id);
        }
        EXPECT_EQ(m_files.Place(), place);
        return ids;
    };

    const std::vector<FileId> there = listAt(web1);
    ASSERT_EQ(there.size(), 2u);
    EXPECT_EQ(listAt(web1), there);
    const std::vector<FileId> here = listAt(ThisMachine);
    EXPECT_EQ(std::set<FileId>({there[0], there[1], here[0], here[1]}).size(), 4u);
    ASSERT_TRUE(Scan());
    EXPECT_EQ(PlaceOf(RowNamed("hosts").id), ThisMachine);
    EXPECT_EQ(m_files.Target(m_files.Find(std::string("caf\xe9"))).name, "caf\xe9");
}

// A tree taken folder by folder from a walk: rows in the list's order,
// found, targeted, read again and relisted by their paths below the listed
// folder; listed again, every file keeps its id.
TEST_F(WorkingDirectoryTest, ATreeIsTakenFolderByFolderAndKeptByPath)
{
    MakeRcsFiles(m_dir, {{"top.c", FileState::Unmodified}});
    MakeRcsFiles(m_dir + "/a", {{"x.c", FileState::Unmodified}});
    MakeRcsFiles(m_dir + "/a/b", {{"y.c", FileState::LockedUnchanged}});
    MakeRcsFiles(m_dir + "/a-z", {{"z.c", FileState::NotVersioned}});
    const auto list = [this] {
        m_files.BeginTree(wxString::FromUTF8(m_dir));
        m_known.Begin(m_dir + "/", true);
        // The folders out of order: the rows still take their places.
        std::vector<FolderRows> folders;
        WalkTree(m_dir + "/", "",
                 {[] { return false; },
                  {},
                  [&folders](FolderRows folder) { folders.push_back(std::move(folder)); }});
        std::swap(folders.front(), folders.back());
        for (FolderRows& folder : folders) {
            m_known.Add(folder);
            m_files.AddFolder(std::move(folder), Quiet());
        }
    };
    list();
    ASSERT_TRUE(m_files.IsTree());
    std::vector<std::string> paths;
    for (size_t row = 0; row < m_files.Count(); ++row)
        paths.push_back(m_files.Row(row).folder + "|" + m_files.Row(row).name);
    EXPECT_EQ(paths, (std::vector<std::string>{"|top.c", "a|x.c", "a/b|y.c", "a-z|z.c"}));
    const size_t y = m_files.Find(std::string("a/b/y.c"));
    ASSERT_EQ(y, 2u);
    EXPECT_EQ(m_files.Target(y).Path(), File("a/b/y.c"));
    const FileId yId = m_files.Row(y).id;

    chmod(File("a/b/y.c").c_str(), 0644);
    AppendToFile(File("a/b/y.c"), "edited\n");
    WriteFile(File("a/new.txt"), "new\n");
    std::vector<std::string> steps;
    const RowChanges tell = {
        [&](size_t row) { steps.push_back("removed " + std::to_string(row)); },
        [&](size_t row) { steps.push_back("added " + std::to_string(row)); },
        [&](size_t row) { steps.push_back("changed " + std::to_string(row)); }};
    RefreshNames({"a/b/y.c", "y.c", "a/x.c"}, tell);
    Relist(tell);
    EXPECT_EQ(steps, (std::vector<std::string>{"changed 2", "added 1"}));
    EXPECT_EQ(ReaderStatus(m_files.Row(m_files.PositionOf(yId)).status),
              STATUS_LOCALLY_CHANGED | STATUS_LOCKED_BY_CURRENT_USER);

    const FileId newId = m_files.Row(m_files.Find(std::string("a/new.txt"))).id;
    list();
    EXPECT_EQ(m_files.PositionOf(yId), 3u);
    EXPECT_EQ(m_files.Row(m_files.Find(std::string("a/new.txt"))).id, newId);
}
