// The reader takes an archive in pieces of 16, 32, 64, 128 KiB and so on,
// and reads the working file in chunks of 32 KiB. An escaped "@@" or a
// keyword that a piece boundary cuts in two must read exactly as one that
// lies within a piece.

#include "RcsFiles.h"
#include "TestEnvironment.h"
#include "archive_header.h"

#include <sys/stat.h>

#include <random>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace {

const size_t archivePieceEnds[] = {16 * 1024, 32 * 1024, 64 * 1024, 128 * 1024};
const size_t workingChunkEnds[] = {32 * 1024, 64 * 1024};
const int sweepReach = 100; // offsets swept on either side of each boundary

uint32_t Status(const std::string& path)
{
    ArchiveHeader header{};
    EXPECT_EQ(ReadArchiveHeader(path.c_str(), nullptr, 0, &header), ARCHIVE_OK) << path;
    return header.status;
}

// A revision's text built so that chosen strings start at chosen offsets of
// the archive that ci makes of it (or of the working file that co writes).
// Filler is lines of 'x'.
class PlacedText
{
public:
    // textStart: where the text begins in the archive; idGrowth: how much
    // longer co writes each "$Id$".
    PlacedText(size_t textStart, size_t idGrowth) : m_textStart(textStart), m_idGrowth(idGrowth) {}

    // Puts piece so that its first byte lands at this offset of the archive.
    void AtArchiveOffset(size_t offset, const std::string& piece)
    {
        FillUpTo(offset, [this] { return ArchiveOffset(); });
        Add(piece);
    }

    // Puts piece so that its first byte lands at this offset of the
    // working file that co writes.
    void AtWorkingOffset(size_t offset, const std::string& piece)
    {
        FillUpTo(offset, [this] { return WorkingOffset(); });
        Add(piece);
    }

    std::string Finish()
    {
        m_text += "\n" + std::string(300, 'y') + "\n";
        return m_text;
    }

private:
    size_t ArchiveOffset() const { return m_textStart + m_text.size() + m_atSigns; }
    size_t WorkingOffset() const { return m_text.size() + m_ids * m_idGrowth; }

    template <typename Offset> void FillUpTo(size_t offset, Offset current)
    {
        ASSERT_LE(current(), offset);
        while (current() < offset)
            m_text += m_column++ % 64 == 63 ? '\n' : 'x';
    }

    void Add(const std::string& piece)
    {
        m_text += piece;
        for (char c : piece)
            m_atSigns += c == '@';
        for (size_t at = piece.find("$Id$"); at != std::string::npos;
             at = piece.find("$Id$", at + 1))
            ++m_ids;
    }

    size_t m_textStart;
    size_t m_idGrowth;
    std::string m_text;
    size_t m_column = 0;
    size_t m_atSigns = 0;
    size_t m_ids = 0;
};

class PieceBoundaryTest : public TempDirTest
{
protected:
    void SetUp() override
    {
        TempDirTest::SetUp();
        m_work = Path("work");
        MakeDirectory(m_work + "/RCS");
    }

    // Every file in one ci run, so that all share the archive layout: the
    // same comment leader (.txt), user, date width and log.
    void CheckIn(const std::vector<std::string>& names)
    {
        std::vector<std::string> argv = {"ci", "-q", "-u", "-t-", "-m1"};
        for (const std::string& name : names)
            argv.push_back(File(name));
        RunRcs(argv, TestUser);
    }

    // The names among these whose working file the real rcsdiff finds
    // different from its head revision.
    std::set<std::string> RcsdiffDiffering(const std::vector<std::string>& names)
    {
        std::vector<std::string> argv = {"/usr/bin/rcsdiff", "-q", "--brief"};
        for (const std::string& name : names)
            argv.push_back(File(name));
        const ToolResult run = RunProgram(argv);
        EXPECT_TRUE(run.status == 0 || run.status == 1) << run.output.substr(0, 2000);
        std::set<std::string> differing;
        const std::string prefix = "Files " + m_work + "/";
        std::istringstream lines(run.output);
        for (std::string line; std::getline(lines, line);)
            if (line.compare(0, prefix.size(), prefix) == 0)
                differing.insert(line.substr(prefix.size(), line.find('\t') - prefix.size()));
        return differing;
    }

    // Where the text starts in the archive ci makes, and how much "$Id$"
    // grows in a working file, for names of the sweep's length.
    void MeasureLayout()
    {
        WriteFile(File("p00000.txt"), "$Id$\n");
        CheckIn({"p00000.txt"});
        const std::string archive = ReadFile(m_work + "/RCS/p00000.txt,v");
        const size_t text = archive.rfind("\ntext\n@");
        ASSERT_NE(text, std::string::npos);
        m_textStart = text + 7;
        m_idGrowth = ReadFile(File("p00000.txt")).size() - 5;
    }

    std::string File(const std::string& name) const { return m_work + "/" + name; }

    std::string m_work;
    size_t m_textStart = 0;
    size_t m_idGrowth = 0;
};

} // namespace

TEST_F(PieceBoundaryTest, StatusAgreesWithRcsdiffWhereverAPieceBoundaryFalls)
{
    MeasureLayout();
    struct Sweep
    {
        std::string name;
        std::string text;
        bool changed;
    };
    std::vector<Sweep> files;
    auto add = [&](const std::string& text, bool changed) {
        char name[16];
        snprintf(name, sizeof name, "s%05zu.txt", files.size());
        files.push_back({name, text, changed});
    };

    for (int shift = -sweepReach; shift <= sweepReach; ++shift) {
        // One file per string, with the string on this side of every
        // boundary at once: each piece is parsed afresh, so each boundary
        // meets it in turn.
        for (const char* piece : {"@", "@@", "$Id$", "@ $Id$"}) {
            PlacedText text(m_textStart, m_idGrowth);
            for (size_t end : archivePieceEnds)
                text.AtArchiveOffset(end + shift, piece);
            add(text.Finish(), false);
        }
        // A keyword whose value co writes across a chunk of the working file.
        PlacedText keyword(m_textStart, m_idGrowth);
        for (size_t end : workingChunkEnds)
            keyword.AtWorkingOffset(end + shift, "$Id$");
        add(keyword.Finish(), false);
        // An "@" on a boundary that the working file no longer has.
        for (size_t end : archivePieceEnds) {
            PlacedText text(m_textStart, m_idGrowth);
            text.AtArchiveOffset(end + shift, "@");
            add(text.Finish(), true);
        }
    }

    std::vector<std::string> names;
    for (const Sweep& file : files) {
        WriteFile(File(file.name), file.text);
        names.push_back(file.name);
    }
    CheckIn(names);
    for (const Sweep& file : files) {
        if (!file.changed)
            continue;
        chmod(File(file.name).c_str(), 0644);
        std::string text = ReadFile(File(file.name));
        text[text.find('@')] = '#';
        WriteFile(File(file.name), text);
    }

    // The strings landed where they were meant to.
    const std::string first = ReadFile(m_work + "/RCS/" + files[0].name + ",v");
    ASSERT_EQ(first.find("@@", m_textStart), archivePieceEnds[0] - sweepReach);

    const std::set<std::string> differing = RcsdiffDiffering(names);
    for (const Sweep& file : files) {
        SCOPED_TRACE(file.name);
        const bool rcsdiffUnchanged = differing.count(file.name) == 0;
        ASSERT_EQ(rcsdiffUnchanged, !file.changed);
        EXPECT_EQ(Status(File(file.name)),
                  rcsdiffUnchanged ? STATUS_UNMODIFIED : STATUS_UPDATED_ON_SERVER);
    }
}

namespace {

// The plain reference: the whole archive in one buffer, its last two
// @-strings (the head's log and text) unescaped at once.
std::string UnescapedHeadText(const std::string& archive)
{
    std::vector<std::string> strings;
    size_t at = archive.find("\ndesc\n@");
    while (at != std::string::npos && (at = archive.find('@', at)) != std::string::npos) {
        std::string value;
        size_t p = at + 1;
        for (; p < archive.size(); ++p) {
            if (archive[p] != '@')
                value += archive[p];
            else if (p + 1 < archive.size() && archive[p + 1] == '@')
                value += archive[p++];
            else
                break;
        }
        strings.push_back(value);
        at = p + 1 < archive.size() ? p + 1 : std::string::npos;
    }
    return strings.empty() ? std::string() : strings.back();
}

// What co writes for "$Id$" in the generated archives.
const std::string ExpandedId = "$Id: gen.txt,v 1.1 2026/12/17 07:29:50 me Exp $";

// The text with every "$Id$" as co writes it.
std::string Expanded(const std::string& text)
{
    std::string out = text;
    for (size_t at = out.find("$Id$"); at != std::string::npos;
         at = out.find("$Id$", at + ExpandedId.size()))
        out.replace(at, 4, ExpandedId);
    return out;
}

std::string Escaped(const std::string& text)
{
    std::string out;
    for (char c : text)
        out += c == '@' ? std::string("@@") : std::string(1, c);
    return out;
}

// An archive as ci writes one of a single revision.
std::string ArchiveOf(const std::string& text, const std::string& log)
{
    return "head\t1.1;\naccess;\nsymbols;\nlocks; strict;\ncomment\t@# @;\n\n\n"
           "1.1\ndate\t2026.12.17.07.29.50;\tauthor me;\tstate Exp;\nbranches;\nnext\t;\n\n\n"
           "desc\n@@\n\n\n1.1\nlog\n@" +
           Escaped(log) + "\n@\ntext\n@" + Escaped(text) + "@\n";
}

} // namespace

// Generated texts dense with "@" and keywords, at sizes around the piece
// boundaries, and working files equal to what co writes of them or not:
// the reader's verdict must be the reference's.
TEST_F(PieceBoundaryTest, VerdictMatchesAPlainReferenceOnGeneratedTexts)
{
    std::mt19937 random(22);
    const std::string archivePath = m_work + "/RCS/gen.txt,v";
    const std::string workingPath = File("gen.txt");
    int equalCount = 0;
    const int rounds = 1500;
    for (int round = 0; round < rounds; ++round) {
        const bool keywords = round % 3 == 0;
        const size_t end = archivePieceEnds[random() % 3];
        const size_t length = end - 400 + random() % 800;
        std::string text;
        std::vector<size_t> ids;
        while (text.size() < length) {
            const unsigned pick = random() % 40;
            if (pick < 6)
                text += '@';
            else if (pick < 8)
                text += '\n';
            else if (pick < 9 && keywords) {
                ids.push_back(text.size() + 1);
                text += " $Id$ ";
            } else
                text += static_cast<char>('a' + random() % 3);
        }
        std::string log(random() % 300, 'm');
        for (char& c : log)
            c = random() % 5 == 0 ? '@' : c;

        std::string working = text;
        // co's expansion, now and then with one keyword left as it was.
        const bool leftOne = !ids.empty() && random() % 4 == 0;
        for (auto it = ids.rbegin(); it != ids.rend(); ++it)
            if (!leftOne || it != ids.rbegin())
                working.replace(*it, 4, ExpandedId);
        switch (random() % 4) {
        case 0:
            working[random() % working.size()] = static_cast<char>('a' + random() % 3);
            break;
        case 1:
            working.erase(random() % working.size(), 1);
            break;
        case 2:
            working.insert(random() % working.size(), 1, '@');
            break;
        }

        const std::string archive = ArchiveOf(text, log);
        WriteFile(archivePath, archive);
        WriteFile(workingPath, working);
        const std::string head = UnescapedHeadText(archive);
        ASSERT_EQ(head, text);
        const bool equal = working == Expanded(head);
        equalCount += equal;
        SCOPED_TRACE("round " + std::to_string(round));
        ASSERT_EQ(Status(workingPath), equal ? STATUS_UNMODIFIED : STATUS_UPDATED_ON_SERVER);
    }
    // Both verdicts were put to the test.
    EXPECT_GT(equalCount, rounds / 10);
    EXPECT_LT(equalCount, rounds * 4 / 5);
}
