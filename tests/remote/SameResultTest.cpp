// Every command gives the same result on this machine's files as through
// the agent: one table of commands, each run through LocalWork on one copy
// of a folder and through the real kestrow-cli serve on another, then
// both copies compared file by file (rlog of each archive, the working
// files' bytes, their dates, owners and modes) with what the commands
// said and answered.

#include "PlaceNames.h"
#include "Protocol.h"
#include "RcsFiles.h"
#include "RecordingTools.h"
#include "RemotePlace.h"
#include "TestEnvironment.h"
#include "TextBytes.h"
#include "TreeWalk.h"

#include <gtest/gtest.h>

#include <ctime>
#include <filesystem>
#include <functional>
#include <memory>
#include <regex>
#include <sstream>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

// What a command said and answered, as text to compare.
using Said = std::ostringstream;

// Writes one line that starts with "problems " and puts each problem's text in brackets after a
// space. AsThePlaces finds the texts by exactly these marks, so the two must be changed together.
void Tell(Said& said, const ToolProblems& problems)
{
    said << "problems " << problems.Any() << problems.ToolMissing() << ":";
    for (const wxString& line : problems.Lines())
        said << " [" << line.utf8_str() << "]";
    // The words "not kept" also end in a space before the bracket, so AsThePlaces finds these
    // texts by the same search as the ones above.
    for (const wxString& line : problems.NotKeptLines())
        said << " not kept [" << line.utf8_str() << "]";
    said << "\n";
}

// What the tools said here, as the window tells it when the tools of the
// place said it: each line the place's words (PlaceSays).
std::string AsThePlaces(const std::string& said, const std::string& place)
{
    const std::string says = PlaceSays(place, "");
    std::istringstream lines(said);
    std::string told;
    for (std::string line; std::getline(lines, line);) {
        // Only lines written by Tell are changed. With P for the place's words, "problems 10: [x]
        // not kept [y]" becomes "problems 10: [Px] not kept [Py]". Stepping on by 2 passes the
        // bracket just handled, or the search would find it again for ever.
        if (line.rfind("problems ", 0) == 0)
            for (size_t at = 0; (at = line.find(" [", at)) != std::string::npos; at += 2)
                line.insert(at + 2, says);
        // getline drops the newline, so it is put back. A text whose last line has none gains one
        // here.
        told += line + "\n";
    }
    return told;
}

// One row of the table. Its run is called twice, with the local work and with the remote one, so
// what it does must depend on its arguments alone; whatever else it reads, such as the mails
// already sent, has to be told apart by run.
struct Command
{
    // Named in the trace of a failed expectation, which is how a failure in the loop is tied to
    // its command.
    const char* what;
    // Runs the command on the folder dir through work; an export goes to
    // exportDir.
    std::function<void(FileWork& work, const std::vector<FileTarget>& files,
                       const std::string& exportDir, Said& said)>
        run;
};

// Holds the origin folder from which each command gets two fresh copies, and the second that
// splits the dates of the setup from those the commands make. SetUp builds both; Dated, Normal and
// Snapshot then turn folders and rlog output into text that two runs made at different moments can
// share.
class SameResultTest : public TempDirTest
{
protected:
    void SetUp() override
    {
        TempDirTest::SetUp();
        m_origin = Path("origin");
        // The two contents with a NUL byte are given with their lengths, 3 and 5. Without a length
        // the string would end at the first NUL, which would leave data.bin empty and cut the last
        // byte of logo.
        MakeRcsFiles(m_origin, {{"hosts", FileState::LockedChanged},
                                {"motd", FileState::Unmodified},
                                {"sshd_config", FileState::LockedByOther},
                                {"gone", FileState::Missing},
                                {"notes", FileState::NotVersioned},
                                {"data.bin", FileState::NotVersioned, std::string("\0\1\2", 3)},
                                {"logo", FileState::Binary, std::string("\x89PNG\0", 5)}});
        // The archive's execute bits go to what co writes.
        chmod((m_origin + "/RCS/motd,v").c_str(), 0555);
        // Gives the name REL_1 to revision 1.1 in four archives. sshd_config is left out, so a
        // command that reads the tag also meets an archive without it.
        RunRcs({"rcs", "-q", "-nREL_1:1.1", m_origin + "/RCS/hosts,v", m_origin + "/RCS/motd,v",
                m_origin + "/RCS/logo,v", m_origin + "/RCS/gone,v"},
               TestUser);
        // What the commands make is dated from the next second on: a date
        // before it is one the setup gave, and must come out the same.
        const time_t made = time(nullptr);
        // Polls every 20 milliseconds until the clock shows another second, which takes up to a
        // second. If the setup ends at 1000.4, m_start becomes 1001, and a file dated 1000 is
        // surely from the setup.
        while (time(nullptr) == made)
            usleep(20000);
        m_start = time(nullptr);
    }

    // A fresh copy of the origin, dates and modes kept.
    std::string CopyOfOrigin(const std::string& name)
    {
        const std::string copy = Path(name);
        // An EXPECT and not an ASSERT, because a failing ASSERT returns without a value and this
        // method has one to return. A failed copy is therefore reported and the test goes on.
        EXPECT_EQ(RunProgram({"/bin/cp", "-a", m_origin, copy}).status, 0);
        return copy;
    }

    // The files of dir as the window lists them, for the commands.
    static std::vector<FileTarget> Targets(const std::string& dir)
    {
        // Walks one copy on this machine's disk, without its subfolders, and gathers a target per
        // row. It is called for each copy apart, because every target carries the folder it was
        // found in.
        std::vector<FileTarget> files;
        WalkSteps steps;
        steps.stopped = [] { return false; };
        steps.subfolders = false;
        // The callback fills files by reference, so files must stay alive until WalkTree returns.
        steps.hand = [&](FolderRows folder) {
            for (const FileRow& row : folder.rows)
                files.push_back({FromBytes(dir.c_str()), row.Name(), row.status,
                                 FromBytes(row.lockHolder.c_str()),
                                 FromBytes(row.lockRevision.c_str())});
        };
        // The walk is given the folder with a closing slash, while the targets keep it without
        // one; commands below add "/RCS" to it themselves.
        WalkTree(dir + "/", std::string(), steps);
        return files;
    }

    // A date as the comparison sees it: the time itself when the setup
    // made it, "now" when a command did.
    std::string Dated(int64_t seconds, int64_t nanoseconds) const
    {
        // With m_start at 1001, second 1001 and later give "now", while 1000 gives its exact time.
        // Two commands run a few seconds apart thus compare equal, but a date that should have
        // been kept and was not still shows.
        if (seconds >= m_start)
            return "now";
        // The nanoseconds are not padded, so 1000 seconds and 5 nanoseconds give "1000.5". That is
        // enough for comparing, but the text is not to be read as a decimal number.
        return std::to_string(seconds) + "." + std::to_string(nanoseconds);
    }

    // rlog's words with the folder's path and the dates of what the
    // commands made put the same for both copies.
    std::string Normal(std::string text, const std::string& dir) const
    {
        // Each search starts again from the beginning, so the loop ends only because "DIR" does
        // not contain the path. dir must not be empty: an empty text is found at every turn.
        for (size_t at; (at = text.find(dir)) != std::string::npos;)
            text.replace(at, dir.size(), "DIR");
        const std::regex date("date: (\\d{4})/(\\d\\d)/(\\d\\d) (\\d\\d):(\\d\\d):(\\d\\d);");
        std::string normal;
        // from and the matches point into text, so text must not change from here on. This is why
        // the path is replaced first.
        auto from = text.cbegin();
        for (std::sregex_iterator found(text.begin(), text.end(), date), end; found != end;
             ++found) {
            std::tm when = {};
            // std::tm counts years from 1900 and months from 0: 2024/03 is stored as 124 and 2.
            when.tm_year = std::stoi((*found)[1]) - 1900;
            when.tm_mon = std::stoi((*found)[2]) - 1;
            when.tm_mday = std::stoi((*found)[3]);
            when.tm_hour = std::stoi((*found)[4]);
            when.tm_min = std::stoi((*found)[5]);
            when.tm_sec = std::stoi((*found)[6]);
            normal.append(from, (*found)[0].first);
            // rlog prints these dates in UTC, so timegm is used; mktime would read them as local
            // time and shift them against m_start. The seconds are whole, so an older date ends in
            // ".0".
            normal += "date: " + Dated(timegm(&when), 0) + ";";
            from = (*found)[0].second;
        }
        // Takes what follows the last date, or the whole text when no date was found.
        normal.append(from, text.cend());
        return normal;
    }

    // Every file below dir: its path, kind, mode, owner, date, and its
    // bytes, or for an archive what rlog says of it.
    std::string Snapshot(const std::string& dir) const
    {
        std::ostringstream out;
        // A folder that is gone gives a word of its own, which differs from the empty text of a
        // folder with nothing in it.
        if (!fs::exists(dir))
            return "none";
        std::vector<fs::path> paths;
        for (const fs::directory_entry& entry : fs::recursive_directory_iterator(dir))
            paths.push_back(entry.path());
        // The iterator gives entries in no set order, so two equal folders could list differently
        // without the sort.
        std::sort(paths.begin(), paths.end());
        for (const fs::path& path : paths) {
            struct stat st;
            // lstat describes a symbolic link itself and not the file it points to, so a link that
            // was replaced by a plain file shows in the mode.
            lstat(path.c_str(), &st);
            // The mode is printed in octal with the file type bits in it. The stream stays octal
            // until std::dec, which the owner's numbers need.
            out << fs::relative(path, dir).string() << " mode " << std::oct << st.st_mode
                << std::dec << " owner " << st.st_uid << ":" << st.st_gid << " date "
                << Dated(st.st_mtim.tv_sec, st.st_mtim.tv_nsec) << "\n";
            // For a folder or a link the line above is all that is told; there are no bytes to
            // read as a file's.
            if (!S_ISREG(st.st_mode))
                continue;
            const std::string name = path.filename().string();
            // An archive holds the dates of its revisions, and the two copies are worked on one
            // after the other, so their bytes may differ rightly. rlog's words go through Normal,
            // which evens those dates out. The size test keeps a file named just ",v" out of this.
            if (name.size() > 2 && name.compare(name.size() - 2, 2, ",v") == 0)
                out << Normal(RunProgram({"/usr/bin/rlog", path.string()}).output, dir);
            else
                out << ReadFile(path.string());
            out << "\n";
        }
        return out.str();
    }

    // The file of files named name.
    static FileTarget Named(const std::vector<FileTarget>& files, const char* name)
    {
        for (const FileTarget& file : files)
            if (file.name == name)
                return file;
        // Reports the failure and goes on with an empty target, since the method has to return
        // one.
        ADD_FAILURE() << "no file " << name;
        return {};
    }

    // Commands work on copies of this folder and not on it, so each starts from the same state.
    std::string m_origin;
    // In seconds since the epoch: the first second in which the setup made nothing.
    int64_t m_start = 0;
};

// Fills in the operation and its files; the other fields keep their defaults until a command sets
// them.
WorkOrder Order(Operation operation, std::vector<FileTarget> files)
{
    WorkOrder order;
    order.operation = operation;
    order.files = std::move(files);
    return order;
}

// Runs the order and tells what it said.
void RunOrder(FileWork& work, const WorkOrder& order, Said& said)
{
    // The result of RunTaking and the problems both go into said, so a difference in either fails
    // the comparison.
    ToolProblems problems;
    said << "took " << work.RunTaking(order, problems) << "\n";
    Tell(said, problems);
}

} // namespace

// Each command gets new copies, a new LocalWork and a new agent, so the rows of the table don't
// build on each other and can be added or reordered freely. The mailer is the one thing they
// share.
TEST_F(SameResultTest, EveryCommandGivesTheSameResultHereAndThroughTheAgent)
{
    // First on PATH for this process and the agents it starts.
    const RecordingMailer mailer(Path("mail"));
    // Gives the files in the order of names, not of the listing, since some orders carry lists
    // matched to them by position. A name that isn't found is skipped without a failure, unlike in
    // Named, and would shift the files after it.
    const auto named = [](const std::vector<FileTarget>& files,
                          std::initializer_list<const char*> names) {
        std::vector<FileTarget> chosen;
        for (const char* name : names)
            for (const FileTarget& file : files)
                if (file.name == name)
                    chosen.push_back(file);
        return chosen;
    };
    const Command commands[] = {
        {"check in",
         [&](FileWork& work, const std::vector<FileTarget>& files, const std::string&, Said& said) {
             WorkOrder order = Order(Operation::CheckIn, named(files, {"hosts", "motd"}));
             order.choices.text = "Edited the hosts";
             RunOrder(work, order, said);
         }},
        {"check in kept locked, new files too",
         [&](FileWork& work, const std::vector<FileTarget>& files, const std::string&, Said& said) {
             WorkOrder order =
                 Order(Operation::CheckIn, named(files, {"hosts", "notes", "data.bin"}));
             order.choices = {"First of them", "What they are", true, false, ""};
             // One entry per file in the order named above: only data.bin, the third, is marked
             // binary.
             order.binary = {false, false, true};
             RunOrder(work, order, said);
         }},
        {"check in as the revision asked",
         [&](FileWork& work, const std::vector<FileTarget>& files, const std::string&, Said& said) {
             // Asks for the same revision for a file with an archive and for one that has none
             // yet.
             WorkOrder order = Order(Operation::CheckIn, named(files, {"hosts", "notes"}));
             order.choices.text = "Release 2";
             order.choices.revision = "2.1";
             RunOrder(work, order, said);
         }},
        {"check out locked",
         [&](FileWork& work, const std::vector<FileTarget>& files, const std::string&, Said& said) {
             // Three starting points in one order: an unmodified file, a binary one, and one whose
             // working file is missing.
             WorkOrder order = Order(Operation::CheckOut, named(files, {"motd", "logo", "gone"}));
             order.lock = true;
             RunOrder(work, order, said);
         }},
        {"check out",
         [&](FileWork& work, const std::vector<FileTarget>& files, const std::string&, Said& said) {
             RunOrder(work, Order(Operation::CheckOut, named(files, {"gone", "motd"})), said);
         }},
        {"lock",
         [&](FileWork& work, const std::vector<FileTarget>& files, const std::string&, Said& said) {
             // motd is free while sshd_config is locked by another user, so both ways a lock
             // request can meet an archive are compared.
             RunOrder(work, Order(Operation::Lock, named(files, {"motd", "sshd_config"})), said);
         }},
        {"revert",
         [&](FileWork& work, const std::vector<FileTarget>& files, const std::string&, Said& said) {
             RunOrder(work, Order(Operation::Revert, named(files, {"hosts"})), said);
         }},
        {"break a lock",
         [&](FileWork& work, const std::vector<FileTarget>& files, const std::string&, Said& said) {
             RunOrder(work, Order(Operation::BreakLocks, named(files, {"sshd_config"})), said);
         }},
        {"break a lock and tell its holder by mail",
         [&](FileWork& work, const std::vector<FileTarget>& files, const std::string&, Said& said) {
             // The mailer also holds the messages of earlier runs, the local run of this very
             // command among them. Counting first lets each run tell only the mails it caused.
             const size_t before = mailer.Messages().size();
             WorkOrder order = Order(Operation::BreakLocks, named(files, {"sshd_config"}));
             order.notice = {true, "Moving on"};
             RunOrder(work, order, said);
             const std::vector<std::string> mails = mailer.Messages();
             for (size_t i = before; i < mails.size(); ++i)
                 said << mails[i];
         }},
        {"edit a message",
         [&](FileWork& work, const std::vector<FileTarget>& files, const std::string&, Said& said) {
             WorkOrder order = Order(Operation::EditMessage, named(files, {"motd"}));
             order.revision = "1.1";
             order.choices.text = "Better words";
             RunOrder(work, order, said);
         }},
        {"check a revision out for work",
         [&](FileWork& work, const std::vector<FileTarget>& files, const std::string&, Said& said) {
             WorkOrder order = Order(Operation::CheckOutForWork, named(files, {"motd"}));
             order.revision = "1.1";
             RunOrder(work, order, said);
         }},
        {"add a tag",
         [&](FileWork& work, const std::vector<FileTarget>& files, const std::string&, Said& said) {
             ToolProblems problems;
             // motd is given with a revision and notes, which has no archive, with an empty one,
             // so one call covers both.
             said << "took "
                  << work.AddTag({{Named(files, "motd"), "1.1", wxString(), std::string()},
                                  {Named(files, "notes"), "", wxString(), std::string()}},
                                 "REL_2", problems)
                  << "\n";
             Tell(said, problems);
         }},
        {"export a tag",
         [&](FileWork& work, const std::vector<FileTarget>& files, const std::string& exportDir,
             Said& said) {
             std::vector<TagFile> tagged;
             // Takes the whole listing, with the unversioned files and the archive without a tag
             // in it, and places each file under v1/ in the export folder.
             for (const FileTarget& file : files)
                 tagged.push_back({file, "", FromBytes(exportDir.c_str()),
                                   "v1/" + std::string(ToBytes(file.name))});
             ToolProblems problems;
             work.ExportTag(tagged, "rel_1", problems);
             Tell(said, problems);
         }},
        {"set the keyword mode",
         [&](FileWork& work, const std::vector<FileTarget>& files, const std::string&, Said& said) {
             WorkOrder order = Order(Operation::SetKeywordMode, named(files, {"motd", "logo"}));
             order.keywordMode = "kk";
             RunOrder(work, order, said);
             // The second order runs on the same files after the first, so it starts from archives
             // whose mode has just been asked to change.
             order.keywordMode = "o";
             RunOrder(work, order, said);
         }},
        {"insert an $Id$ line",
         [&](FileWork& work, const std::vector<FileTarget>& files, const std::string&, Said& said) {
             RunOrder(work,
                      Order(Operation::InsertIdLine, named(files, {"hosts", "notes", "motd"})),
                      said);
         }},
        {"rename and move",
         [&](FileWork& work, const std::vector<FileTarget>& files, const std::string&, Said& said) {
             WorkOrder order =
                 Order(Operation::Rename, named(files, {"motd", "hosts", "sshd_config", "notes"}));
             // All files come from one folder, so the first one's directory serves for all. At
             // least one of the names above must have been found, as files[0] is read unchecked.
             const wxString dir = order.files[0].directory;
             // Matched by position to the four files. motd goes to a free name, hosts into the RCS
             // folder, sshd_config to the name motd was just sent to, and notes, which has no
             // archive, to a new name.
             order.destinations = {
                 {dir, "motd.old"}, {dir + "/RCS", "hosts"}, {dir, "motd.old"}, {dir, "notes.txt"}};
             RunOrder(work, order, said);
         }},
        {"remove a stale lock file",
         [&](FileWork& work, const std::vector<FileTarget>& files, const std::string&, Said& said) {
             const FileTarget motd = Named(files, "motd");
             // RCS keeps a file of this name beside the archive while it writes it, and one left
             // behind blocks later commands.
             const std::string lockFile(ToBytes(motd.directory + "/RCS/,motd,"));
             WriteFile(lockFile, "");
             // Sets both the access and the modification time to 300 seconds before m_start, so
             // the lock file looks left over and not in use.
             const timespec old[2] = {{m_start - 300, 0}, {m_start - 300, 0}};
             utimensat(AT_FDCWD, lockFile.c_str(), old, 0);
             WorkOrder order = Order(Operation::RemoveLockFiles, {motd});
             order.now = time(nullptr);
             RunOrder(work, order, said);
         }},
        {"look at every fact",
         [&](FileWork& work, const std::vector<FileTarget>& files, const std::string&, Said& said) {
             ToolProblems problems;
             const std::vector<FileLook> looks =
                 work.Look(files,
                           LookAtChanges | LookAtLinks | LookAtLockFiles | LookAtRevisions |
                               LookAtTag | LookAtKeywordMode,
                           problems, "REL_1");
             // Only the last part of the lock file's path is told. Streaming a path puts it in
             // quotes, so a file without one shows as an empty pair.
             for (const FileLook& look : looks)
                 said << look.uncheckedChanges << look.hardLinked << look.writable << " "
                      << fs::path(std::string(ToBytes(look.lockFile))).filename() << " "
                      << look.lockFileSince << " " << look.created.revision.utf8_str()
                      << look.created.newBranch << " " << look.taggedRevision.utf8_str() << " "
                      << look.keywordMode.utf8_str() << "\n";
             Tell(said, problems);
         }},
        {"read a history",
         [&](FileWork& work, const std::vector<FileTarget>& files, const std::string&, Said& said) {
             // hosts has an archive and notes has none, so the answer for a history that can't be
             // read is compared as well.
             for (const char* name : {"hosts", "notes"}) {
                 const FileHistory history = work.ReadHistory(Named(files, name));
                 said << "read " << history.read << " head " << history.log.head.utf8_str()
                      << " branch " << history.log.defaultBranch.utf8_str() << "\n";
                 // The dates are told as they come: reading changes nothing, and both copies hold
                 // the same revisions from the origin.
                 for (const RevisionLogRow& row : history.log.rows)
                     said << row.revision.utf8_str() << "|" << row.date.utf8_str() << "|"
                          << row.author.utf8_str() << "|" << row.tags.utf8_str() << "|"
                          << row.message.utf8_str() << "\n";
                 for (const wxString& symbol : history.log.symbols)
                     said << symbol.utf8_str() << "\n";
                 for (const RevisionLock& lock : history.log.locks)
                     said << lock.holder.utf8_str() << ":" << lock.revision.utf8_str() << "\n";
                 Tell(said, history.problems);
             }
         }},
        {"read the texts of a comparison",
         [&](FileWork& work, const std::vector<FileTarget>& files, const std::string&, Said& said) {
             ComparedPair pair;
             ToolProblems problems;
             // The bytes of both sides are told in full with a bar between them, so a difference
             // in a text shows directly in the failure.
             said << work.ReadPair({Named(files, "hosts"), "hosts", "", ""}, pair, problems) << "\n"
                  << pair.older.bytes << "|" << pair.newer.bytes << "|" << pair.binaryArchive
                  << "\n";
             Tell(said, problems);
         }},
    };

    for (const Command& command : commands) {
        SCOPED_TRACE(command.what);
        // Both copies are taken before either run, so what the local command does can't reach the
        // remote one's files.
        const std::string local = CopyOfOrigin("here");
        const std::string remote = CopyOfOrigin("there");
        // An export goes into a folder the user chose, which is there.
        fs::create_directory(Path("export-here"));
        fs::create_directory(Path("export-there"));

        Said saidHere;
        // These settings must stay the same as those given to place->Work below, or the two runs
        // would differ for a reason of their own.
        LocalWork localWork(ToolSettings{"/usr/bin", "", false, "", true});
        command.run(localWork, Targets(local), Path("export-here"), saidHere);

        RemoteAddress address;
        // The same word is passed to AsThePlaces below, which needs it to build the words the
        // remote side puts before its problems.
        address.host = "agent";
        auto place = std::make_shared<RemotePlace>(address);
        std::string problem;
        // Starts the agent directly as a program on this machine, with no ssh between. A failure
        // here ends the whole test and not just this command, since nothing after it can work
        // without a connection.
        ASSERT_TRUE(place->Open({KESTROW_CLI, "serve"}, problem)) << problem;
        WalkSteps steps;
        steps.stopped = [] { return false; };
        steps.subfolders = false;
        // The rows are dropped because the targets come from Targets for both runs; only the empty
        // answer, which stands for no problem, is checked.
        steps.hand = [](FolderRows) {};
        ASSERT_EQ(place->List(remote + "/", steps, {}), "");
        Said saidThere;
        const std::shared_ptr<FileWork> remoteWork =
            place->Work(ToolSettings{"/usr/bin", "", false, "", true});
        command.run(*remoteWork, Targets(remote), Path("export-there"), saidThere);

        // Only the local side goes through AsThePlaces, as the remote problems already carry the
        // place's words. Each side has its own folder's path replaced first.
        EXPECT_EQ(Normal(saidThere.str(), remote),
                  AsThePlaces(Normal(saidHere.str(), local), "agent"));
        EXPECT_EQ(Snapshot(remote), Snapshot(local));
        // For a command that exports nothing both folders stay empty and compare equal, which also
        // shows that neither run wrote there.
        EXPECT_EQ(Snapshot(Path("export-there")), Snapshot(Path("export-here")));

        // The next command uses the same names again. cp -a into a folder that still exists would
        // put the copy inside it, as here/origin, and the command would run on old files.
        fs::remove_all(local);
        fs::remove_all(remote);
        fs::remove_all(Path("export-here"));
        fs::remove_all(Path("export-there"));
    }
}
