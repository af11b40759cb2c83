// kestrow-cli diff, run as a process on archives the real RCS tools made:
// each changed file's hunks are rcsdiff's, patch -R takes every one back
// to what co writes, --stat is diffstat's, and the exit status is diff's.

#include "RcsFiles.h"
#include "TestEnvironment.h"

#include <gtest/gtest.h>

#include <ctime>
#include <map>
#include <regex>
#include <sys/stat.h>

namespace {

const std::string Ten = "one\ntwo\nthree\nfour\nfive\nsix\nseven\neight\nnine\nten\n";

std::string Replaced(std::string text, const std::string& from, const std::string& to)
{
    const size_t at = text.find(from);
    EXPECT_NE(at, std::string::npos) << from;
    return at == std::string::npos ? text : text.replace(at, from.size(), to);
}

// The hunks of a unified diff: from its first "@@" line on, the headers
// (which may span lines in rcsdiff's, as it names a file as it is) left out.
std::string HunksOf(const std::string& diff)
{
    const size_t at = diff.compare(0, 3, "@@ ") == 0 ? 0 : diff.find("\n@@ ");
    return at == std::string::npos ? std::string() : diff.substr(at == 0 ? 0 : at + 1);
}

// One file's part of the program's diff: its header lines and hunks.
struct Section
{
    std::string oldHeader, newHeader, hunks, binary;
};

// The program's diff by the name each part gives, in the diff's order.
std::vector<std::pair<std::string, Section>> Sections(const std::string& diff)
{
    std::vector<std::pair<std::string, Section>> sections;
    size_t from = 0;
    while (from < diff.size()) {
        size_t end = diff.find('\n', from);
        end = end == std::string::npos ? diff.size() : end + 1;
        const std::string line = diff.substr(from, end - from);
        from = end;
        const std::string binary = "Binary files differ: ";
        if (line.compare(0, binary.size(), binary) == 0) {
            sections.push_back({line.substr(binary.size(), line.size() - binary.size() - 1), {}});
            sections.back().second.binary = line;
        } else if (line.compare(0, 4, "--- ") == 0) {
            sections.push_back({line.substr(4, line.rfind('\t') - 4), {}});
            sections.back().second.oldHeader = line;
        } else if (line.compare(0, 4, "+++ ") == 0 && !sections.empty()) {
            sections.back().second.newHeader = line;
        } else if (!sections.empty()) {
            sections.back().second.hunks += line;
        }
    }
    return sections;
}

std::vector<std::string> NamesOf(const std::vector<std::pair<std::string, Section>>& sections)
{
    std::vector<std::string> names;
    for (const auto& section : sections)
        names.push_back(section.first);
    return names;
}

// The time of a file as rcsdiff writes the working file's: in UTC.
std::string RcsTime(const std::string& path)
{
    struct stat st;
    EXPECT_EQ(stat(path.c_str(), &st), 0) << path;
    struct tm utc;
    gmtime_r(&st.st_mtim.tv_sec, &utc);
    char text[32];
    std::strftime(text, sizeof text, "%Y/%m/%d %H:%M:%S", &utc);
    return text;
}

class CliDiffTest : public TempDirTest
{
protected:
    void SetUp() override
    {
        TempDirTest::SetUp();
        m_dir = Path("work");
        MakeDirectory(m_dir);
    }

    std::string File(const std::string& name) const { return m_dir + "/" + name; }

    CapturedRun Cli(std::vector<std::string> words) const
    {
        words.insert(words.begin(), KESTROW_CLI);
        return RunCaptured(
            words,
            {{{"LC_ALL", "C"}, {"LOGNAME", TestUser}}, {"LANGUAGE", "LC_MESSAGES", "LANG"}, m_dir});
    }

    // A real tool from /usr/bin in the work folder, as the test user.
    CapturedRun Tool(std::vector<std::string> words) const
    {
        words[0] = "/usr/bin/" + words[0];
        return RunCaptured(words, {{{"LC_ALL", "C"}, {"LOGNAME", TestUser}}, {}, m_dir});
    }

    // A program reading a file of the test's on its standard input.
    CapturedRun WithInput(const std::string& input, std::vector<std::string> words) const
    {
        const std::string file = m_temp + "/input";
        WriteFile(file, input);
        words.insert(words.begin(),
                     {"/bin/sh", "-c", "f=$1; shift; exec \"$@\" < \"$f\"", "sh", file});
        return RunCaptured(words, {{{"LC_ALL", "C"}, {"LOGNAME", TestUser}}, {}, m_dir});
    }

    // What rcsdiff -u compares the working file with, and its hunks: the
    // keywords as co writes them for the revision's lock (-kkvl, which
    // rcsdiff takes by itself for a file that co -l would leave writable).
    std::string RcsdiffHunks(const std::string& name, const std::string& unified = "-u") const
    {
        const CapturedRun run = Tool({"rcsdiff", unified, "-kkvl", name});
        EXPECT_EQ(run.status, 1) << name << run.err;
        return HunksOf(run.out);
    }

    std::string CoText(const std::string& name) const
    {
        const CapturedRun run = Tool({"co", "-q", "-p", "-kkvl", name});
        EXPECT_EQ(run.status, 0) << run.err;
        return run.out;
    }

    std::string CoRevision(const std::string& name) const
    {
        const CapturedRun co = Tool({"co", "-p", name});
        std::smatch found;
        return std::regex_search(co.err, found, std::regex("revision ([0-9.]+)")) ? found[1].str()
                                                                                  : "(none)";
    }

    // The files the status calls changed ("Locally changed", "Updated on
    // server"), by the paths it writes.
    std::vector<std::string> StatusChanged(const std::vector<std::string>& words) const
    {
        std::vector<std::string> run = {"status", "-z"};
        run.insert(run.end(), words.begin(), words.end());
        const std::string out = Cli(run).out;
        std::vector<std::string> changed;
        size_t from = 0;
        for (size_t end; (end = out.find('\0', from)) != std::string::npos; from = end + 1) {
            const std::string record = out.substr(from, end - from);
            size_t path = 0;
            for (int field = 0; field < 3; ++field)
                path = record.find('\t', path) + 1;
            const std::string status = record.substr(0, record.find('\t'));
            if (status == "Locally changed" || status == "Updated on server")
                changed.push_back(record.substr(path));
        }
        return changed;
    }

    // A name as GNU diff writes it when it has a line break, a tab or a
    // quote; any other as it is.
    std::string DiffName(const std::string& name) const
    {
        if (name.find_first_of("\n\t\"") == std::string::npos)
            return name;
        const std::string header = Tool({"diff", "-u", "/dev/null", name}).out;
        const size_t start = header.find("+++ ") + 4;
        return header.substr(start, header.find('\t', start) - start);
    }

    // Edits a working file that may be read-only.
    void Edit(const std::string& name, const std::string& text)
    {
        chmod(File(name).c_str(), 0644);
        WriteFile(File(name), text);
    }

    // A vendor import: the trunk's 1.1, the vendor's releases on the default
    // branch 1.1.1, which co checks out.
    void MakeDefaultBranch(const std::string& name)
    {
        const std::string path = File(name);
        WriteFile(path, Ten);
        RunRcs({"ci", "-q", "-l", "-t-", "-mImport", path}, TestUser);
        WriteFile(path, "vendor 2 $Revision$\n" + Ten);
        RunRcs({"ci", "-q", "-l", "-r1.1.1", "-mRelease 2", path}, TestUser);
        RunRcs({"rcs", "-q", "-u1.1.1.1", path}, TestUser);
        RunRcs({"rcs", "-q", "-b1.1.1", path}, TestUser);
        RunRcs({"co", "-q", "-f", "-u", path}, TestUser);
    }

    // Every kind of change a diff has to show, beside files it must not.
    void MakeTable()
    {
        const std::string keywords = "$Id$\n$Revision$\n" + Ten + "$Log$\nlast\n";
        MakeRcsFiles(m_dir, {{"binary.png", FileState::Binary, "PNG\x01\x02"},
                             {"ends.c", FileState::LockedUnchanged, Ten},
                             {"gains-end.c", FileState::LockedUnchanged, "a\nb"},
                             {"gone.c", FileState::Missing},
                             {"keyword-outside.c", FileState::LockedUnchanged, keywords},
                             {"keyword-value.c", FileState::Unmodified, keywords},
                             {"keywords-kept.c", FileState::Unmodified, keywords},
                             {"line\nbreak.c", FileState::LockedUnchanged, Ten},
                             {"loses-end.c", FileState::LockedUnchanged, Ten},
                             {"middle.c", FileState::LockedUnchanged, Ten},
                             {"new.txt", FileState::NotVersioned},
                             {"not\xff utf8.c", FileState::LockedUnchanged, Ten},
                             {"oldlock.c", FileState::LockedUnchanged, Ten},
                             {"plain.c", FileState::Unmodified, Ten},
                             {"quote\"d\ttab.c", FileState::LockedUnchanged, Ten},
                             {"theirs.c", FileState::LockedByOther, keywords}});
        MakeDefaultBranch("vendor.c");
        Edit("binary.png", std::string("PNG\x01\0\x03", 6));
        Edit("ends.c", "zero\n" + Replaced(Ten, "one\n", "") + "eleven\n");
        Edit("gains-end.c", "a\nb\nc\n");
        Edit("keyword-outside.c", Replaced(ReadFile(File("keyword-outside.c")), "six", "SIX"));
        Edit("keyword-value.c",
             Replaced(ReadFile(File("keyword-value.c")), "$Revision: 1.1 $", "$Revision: 1.7 $"));
        Edit("line\nbreak.c", Ten + "more\n");
        Edit("loses-end.c", Replaced(Ten, "ten\n", "TEN"));
        Edit("middle.c", Replaced(Ten, "five\n", "FIVE\nfive and a half\n"));
        Edit("not\xff utf8.c", Replaced(Ten, "two\n", "zwei\n"));
        Edit("quote\"d\ttab.c", Replaced(Ten, "nine\n", ""));
        Edit("theirs.c", ReadFile(File("theirs.c")) + "root's edit\n");
        Edit("vendor.c", Replaced(ReadFile(File("vendor.c")), "three", "drei"));
        // Checked out for work on 1.1 after 1.2, and edited.
        AppendToFile(File("oldlock.c"), "second\n");
        RunRcs({"ci", "-q", "-u", "-mSecond", File("oldlock.c")}, TestUser);
        RunRcs({"co", "-q", "-f", "-l1.1", File("oldlock.c")}, TestUser);
        Edit("oldlock.c", Replaced(Ten, "eight\n", "acht\n"));
    }

    std::string m_dir;
};

// Every file the status calls changed has one part, none else does; each
// text's hunks are rcsdiff's, under headers that name it as the status
// does (quoted as GNU diff quotes it where a name must be), its revision
// and its time; patch -R turns each text back into what co writes.
TEST_F(CliDiffTest, EachChangedFileHasRcsdiffsHunksAndPatchTakesThemBack)
{
    MakeTable();
    const std::vector<std::string> changed = StatusChanged({});
    ASSERT_EQ(changed.size(), 13u) << "every edit of the table is one the status sees";
    const CapturedRun run = Cli({"diff"});
    EXPECT_EQ(run.status, 1) << run.err;
    EXPECT_EQ(run.err, "");
    const auto sections = Sections(run.out);
    std::vector<std::string> named;
    for (const std::string& name : changed)
        named.push_back(DiffName(name));
    EXPECT_EQ(NamesOf(sections), named) << run.out;

    for (size_t i = 0; i < sections.size() && i < changed.size(); ++i) {
        const std::string& name = changed[i];
        const Section& section = sections[i].second;
        SCOPED_TRACE(name);
        if (name == "binary.png") {
            EXPECT_EQ(section.binary, "Binary files differ: binary.png\n");
            continue;
        }
        EXPECT_EQ(section.oldHeader, "--- " + named[i] + "\t" + CoRevision(name) + "\n");
        EXPECT_EQ(section.newHeader, "+++ " + named[i] + "\t" + RcsTime(File(name)) + "\n");
        EXPECT_EQ(section.hunks, RcsdiffHunks(name));
    }

    const CapturedRun patch = WithInput(run.out, {"/usr/bin/patch", "-R", "-p0", "-s"});
    EXPECT_EQ(patch.status, 0) << patch.out << patch.err;
    for (const std::string& name : changed) {
        SCOPED_TRACE(name);
        if (name != "binary.png") {
            EXPECT_EQ(ReadFile(File(name)), CoText(name));
        }
    }
    const CapturedRun after = Cli({"diff"});
    EXPECT_EQ(after.out, "Binary files differ: binary.png\n");
}

// -U takes the number of context lines as diff does: the hunks, also where
// they join or part, are rcsdiff's with the same number.
TEST_F(CliDiffTest, ContextLinesAreDiffs)
{
    MakeRcsFiles(m_dir, {{"spread.c", FileState::LockedUnchanged, Ten + Ten}});
    WriteFile(File("spread.c"),
              Replaced(Replaced(Ten, "two", "2"), "nine", "9") + Replaced(Ten, "five\n", ""));
    for (const char* context : {"0", "1", "3", "5", "40"}) {
        SCOPED_TRACE(context);
        const CapturedRun run = Cli({"diff", "-U", context, "spread.c"});
        EXPECT_EQ(run.status, 1) << run.err;
        EXPECT_EQ(HunksOf(run.out), RcsdiffHunks("spread.c", std::string("-U") + context));
    }
    EXPECT_EQ(Cli({"diff", "--unified=1", "spread.c"}).out, Cli({"diff", "-U1", "spread.c"}).out);
}

// --stat is what diffstat makes of the diff (the whole paths, as -p0 keeps
// them; diffstat reads a binary file from diff's own words for it), its
// graph scaled down where the largest file would not fit; --name-only the
// paths of the diff's parts.
TEST_F(CliDiffTest, StatIsDiffstatsAndNamesAreTheDiffsParts)
{
    std::string numbers;
    for (int i = 1; i <= 200; ++i)
        numbers += std::to_string(i) + "\n";
    MakeRcsFiles(m_dir, {{"a.c", FileState::LockedChanged},
                         {"big.c", FileState::LockedUnchanged, numbers},
                         {"binary.png", FileState::Binary, "PNG\x01"},
                         {"same.c", FileState::Unmodified}});
    MakeRcsFiles(File("sub"), {{"b.c", FileState::LockedUnchanged, Ten}});
    std::string odd;
    for (int i = 1; i <= 200; i += 2)
        odd += std::to_string(i) + "\n" + (i % 10 == 1 ? "new\n" : "");
    WriteFile(File("big.c"), odd);
    WriteFile(File("sub/b.c"), Replaced(Replaced(Ten, "two\n", ""), "six\n", ""));
    Edit("binary.png", "GIF\x02");

    const CapturedRun diff = Cli({"diff", "-r"});
    ASSERT_EQ(diff.status, 1) << diff.err;
    const std::string binaryLine = "Binary files differ: binary.png\n";
    const std::string forDiffstat =
        Replaced(diff.out, binaryLine, "Binary files binary.png and binary.png differ\n");
    const CapturedRun diffstat = WithInput(forDiffstat, {"/usr/bin/diffstat", "-p0"});
    ASSERT_EQ(diffstat.status, 0) << diffstat.err;
    const CapturedRun stat = Cli({"diff", "-r", "--stat"});
    EXPECT_EQ(stat.status, 1) << stat.err;
    EXPECT_EQ(stat.out, diffstat.out);
    EXPECT_NE(stat.out.find("+-"), std::string::npos) << "the graph is drawn:\n" << stat.out;

    const CapturedRun names = Cli({"diff", "-r", "--name-only"});
    EXPECT_EQ(names.status, 1) << names.err;
    std::string expected;
    for (const std::string& name : NamesOf(Sections(diff.out)))
        expected += name + "\n";
    EXPECT_EQ(names.out, expected);
    EXPECT_EQ(expected, "a.c\nbig.c\nbinary.png\nsub/b.c\n");
}

// The exit status is diff's: 0 when nothing differs, 1 when something
// does, 2 after trouble, which is named on standard error while the rest
// is still written.
TEST_F(CliDiffTest, ExitStatusIsDiffsAndTroubleIsNamed)
{
    MakeRcsFiles(m_dir + "/clean", {{"a.c", FileState::Unmodified}, {"b.c", FileState::Missing}});
    MakeRcsFiles(m_dir,
                 {{"changed.c", FileState::ChangedUnlocked}, {"damaged.c", FileState::Unmodified}});
    const std::string damaged = ReadFile(File("RCS/damaged.c,v"));
    WriteFile(File("RCS/damaged.c,v"), damaged.substr(0, damaged.rfind("text\n")));
    const std::string changedDiff = Cli({"diff", "changed.c"}).out;
    ASSERT_NE(changedDiff, "");

    const struct
    {
        std::vector<std::string> words;
        int status;
        std::string out;
        std::string err;
    } cases[] = {
        {{"diff", "clean"}, 0, "", ""},
        {{"diff", "-r", "--stat", "clean"}, 0, " 0 files changed\n", ""},
        {{"diff", "changed.c", "clean"}, 1, changedDiff, ""},
        {{"diff", "absent.c", "changed.c"},
         2,
         changedDiff,
         "kestrow-cli: absent.c: No such file or directory\n"},
        {{"diff", "damaged.c", "changed.c"},
         2,
         changedDiff,
         "kestrow-cli: cannot read the archive of damaged.c: the archive ends before the text "
         "of revision 1.1\n"},
        {{"diff", "changed.c", "host:etc"},
         2,
         changedDiff,
         "kestrow-cli: host:etc: Give the folder on host as an absolute path, such as "
         "host:/etc.\n"},
        {{"diff", "-U", "x"},
         2,
         "",
         "kestrow-cli: the number of context lines x is not a number\n"},
        {{"diff", "-U"}, 2, "", "kestrow-cli: the option -U needs a value\n"},
        {{"diff", "--stat", "--name-only"},
         2,
         "",
         "kestrow-cli: give --stat or --name-only, not both\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.words.back());
        const CapturedRun run = Cli(c.words);
        EXPECT_EQ(run.status, c.status);
        EXPECT_EQ(run.out, c.out);
        EXPECT_EQ(run.err, c.err);
    }
}

} // namespace
