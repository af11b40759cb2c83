// Tests of the main window's file list: rows, texts and colours.

#include "FrameTest.h"
#include "Theme.h"
#include "RcsFiles.h"
#include "archive_header.h"

#include <ctime>
#include <sys/stat.h>
#include <utime.h>

namespace {

// Sets a file's modification time to the given local time.
void SetLocalTime(const std::string& path, int year, int month, int day, int hour, int minute,
                  int second)
{
    std::tm local{};
    // The fields of tm count years from 1900 and months from 0: March 2024 becomes 124 and 2.
    local.tm_year = year - 1900;
    local.tm_mon = month - 1;
    local.tm_mday = day;
    local.tm_hour = hour;
    local.tm_min = minute;
    local.tm_sec = second;
    // With -1 mktime finds out itself whether summer time applies on that day. A fixed 0 would
    // shift summer dates by an hour.
    local.tm_isdst = -1;
    const time_t t = mktime(&local);
    const utimbuf times{t, t};
    // ASSERT_EQ returns from the function it stands in, so this helper has to return void, and a
    // failure here does not by itself end the calling test.
    ASSERT_EQ(utime(path.c_str(), &times), 0);
}

using FileListTest = FrameTest;

// Pairs a state made on disk with all that its row must show: text, colour, flags, revision and
// lock owner. The flags are given without the writable bit, which the test masks out.
struct RowCase
{
    FileState state;
    const char* status;
    wxColour colour;
    uint32_t flags;
    const char* version;
    const char* lock;
};

} // namespace

TEST_F(FileListTest, ListsWorkingFilesOnlyInCharacterCodeOrder)
{
    const std::string dir = Path("work");
    // BesideFile puts main.c,v into the listed folder itself, so the test also shows that an
    // archive gets no row of its own.
    MakeRcsFiles(dir, {{"main.c", FileState::Unmodified}}, ArchivePlace::BesideFile);
    MakeDirectory(dir + "/RCS");
    MakeDirectory(dir + "/subdir");
    WriteFile(dir + "/README", "read me\n");
    WriteFile(dir + "/.profile", "hidden\n");
    WriteFile(dir + "/Zeta", "upper case sorts first\n");

    OpenOn(dir);

    // Capitals come before small letters by code: R is 82, Z is 90 and m is 109. Hidden files and
    // folders are left out.
    EXPECT_EQ(Names(), (std::vector<std::string>{"README", "Zeta", "main.c"}));
}

TEST_F(FileListTest, DateToTheMinuteAndHumanReadableSize)
{
    const std::string dir = Path("work");
    MakeDirectory(dir);
    WriteFile(dir + "/empty", "");
    // 1536 bytes are one and a half times 1024, the smallest easy case that needs a decimal: 1.5
    // KB.
    WriteFile(dir + "/kilo", std::string(1536, 'x'));
    WriteFile(dir + "/small", "12345");
    // The 20 seconds are there to be dropped, as the column ends with the minute.
    SetLocalTime(dir + "/kilo", 2024, 3, 5, 10, 15, 20);

    OpenOn(dir);

    EXPECT_EQ(Cell(RowOf("kilo"), 1), "2024-03-05 10:15");
    EXPECT_EQ(Cell(RowOf("kilo"), 2), "1.5 KB");
    EXPECT_EQ(Cell(RowOf("small"), 2), "5 B");
    // An empty file shows this text and not a size of 0 B.
    EXPECT_EQ(Cell(RowOf("empty"), 2), "Not available");
}

TEST_F(FileListTest, EveryStateHasItsTextColourAndFlags)
{
    const RowCase cases[] = {
        {FileState::NotVersioned, "Not versioned", {113, 113, 113}, STATUS_NOT_VERSIONED, "", ""},
        {FileState::Unmodified, "Unmodified", {0, 64, 128}, STATUS_UNMODIFIED, "1.1", ""},
        {FileState::LockedUnchanged,
         "Unmodified",
         {0, 0, 0},
         STATUS_UNMODIFIED | STATUS_LOCKED_BY_CURRENT_USER,
         "1.1",
         TestUser},
        {FileState::LockedByOther,
         "Unmodified",
         {128, 64, 0},
         STATUS_UNMODIFIED | STATUS_LOCKED_BY_SOMEONE_ELSE,
         "1.1",
         OtherUser},
        {FileState::LockedChanged,
         "Locally changed",
         {0, 128, 0},
         STATUS_LOCALLY_CHANGED | STATUS_LOCKED_BY_CURRENT_USER,
         "1.1",
         TestUser},
        {FileState::ChangedUnlocked,
         "Updated on server",
         {150, 0, 0},
         STATUS_UPDATED_ON_SERVER,
         "1.1",
         ""},
        {FileState::Binary,
         "Unmodified",
         {0, 64, 128},
         STATUS_UNMODIFIED | STATUS_BINARY,
         "1.1",
         ""},
    };
    std::vector<RcsFile> files;
    // The names follow the order of the table, file0 to file6, so files[i] belongs to cases[i].
    // The lock file check at the end relies on file1 being the unmodified one.
    for (const RowCase& c : cases)
        files.push_back({"file" + std::to_string(files.size()), c.state});
    const std::string dir = Path("work");
    MakeRcsFiles(dir, files);

    OpenOn(dir);
    ExpectTheRunsTheme();

    ASSERT_EQ(W().RowCount(), files.size());
    for (size_t i = 0; i < files.size(); ++i) {
        SCOPED_TRACE(files[i].name);
        const long row = RowOf(files[i].name);
        EXPECT_EQ(Cell(row, 4), cases[i].status);
        // Today's colours on a light list (the grey darkened until it
        // reads); in any theme, every colour reads on the list.
        if (ListBackground() == *wxWHITE) {
            EXPECT_EQ(RowColour(row), cases[i].colour);
        }
        // This holds for each state whatever the theme, while the exact colours are compared on a
        // white list only.
        EXPECT_GE(ContrastRatio(RowColour(row), ListBackground()), ReadableContrast);
        EXPECT_EQ(RowStatus(row) & ~uint32_t(STATUS_WRITABLE), cases[i].flags);
        EXPECT_EQ(Cell(row, 3), cases[i].version);
        EXPECT_EQ(Cell(row, 5), cases[i].lock);
    }

    // A lock file a killed tool left: a colour of its own, readable too.
    const std::string lockFile = dir + "/RCS/,file1,";
    WriteFile(lockFile, "");
    // RCS tools hold an archive with a file of this name while they write. Dating it ten minutes
    // back keeps it from looking like one in use at this moment.
    const time_t longAgo = time(nullptr) - 600;
    const struct utimbuf times = {longAgo, longAgo};
    utime(lockFile.c_str(), &times);
    W().RefreshRow(RowOf("file1"));
    EXPECT_EQ(Cell(RowOf("file1"), 4), "Archive busy");
    if (ListBackground() == *wxWHITE) {
        EXPECT_EQ(RowColour(RowOf("file1")), wxColour(176, 0, 96));
    }
    EXPECT_GE(ContrastRatio(RowColour(RowOf("file1")), ListBackground()), ReadableContrast);
}

TEST_F(FileListTest, MissingWorkingFileAndDamagedArchive)
{
    const std::string dir = Path("work");
    MakeRcsFiles(dir, {{"gone.c", FileState::Unmodified}, {"main.c", FileState::Unmodified}});
    OpenOn(dir);
    // Both row numbers are taken while the files exist. RefreshRow updates a row in place, so they
    // stay valid after the file is deleted.
    const long gone = RowOf("gone.c");
    const long main = RowOf("main.c");

    unlink((dir + "/gone.c").c_str());
    W().RefreshRow(gone);
    EXPECT_EQ(RowStatus(gone), static_cast<uint32_t>(STATUS_MISSING));
    EXPECT_EQ(Cell(gone, 4), "Missing");
    EXPECT_EQ(RowColour(gone), wxColour(150, 0, 0));

    // RCS leaves its archives read-only, so the mode has to change before the text can be
    // replaced.
    chmod((dir + "/RCS/main.c,v").c_str(), 0644);
    WriteFile(dir + "/RCS/main.c,v", "this is no archive\n");
    W().RefreshRow(main);
    EXPECT_EQ(Cell(main, 4), "failure");
    // An archive that cannot be read gives the flags of an unversioned file, but the row has the
    // colour of an unmodified one, not the grey of unversioned files.
    EXPECT_EQ(RowStatus(main), static_cast<uint32_t>(STATUS_NOT_VERSIONED));
    EXPECT_EQ(RowColour(main), wxColour(0, 64, 128));
}

TEST_F(FileListTest, Utf8NamesWorkUnderTheCLocale)
{
    const std::string dir = Path("work");
    // The bytes C3 A9 are é in UTF-8. A \\x escape runs on over following hex digits; here s and
    // the full stop end it, but a letter from a to f would have to go into a separate literal.
    const std::string name = "R\xC3\xA9sum\xC3\xA9.txt";
    MakeRcsFiles(dir, {{name, FileState::LockedChanged}});
    const char* previous = setlocale(LC_ALL, nullptr);
    // The text is copied because the next call of setlocale may overwrite what the returned
    // pointer shows.
    const std::string saved = previous ? previous : "C";
    setlocale(LC_ALL, "C");

    OpenOn(dir);
    // The locale is put back before the first assertion, so a failing one cannot leave the C
    // locale to later tests.
    setlocale(LC_ALL, saved.c_str());

    ASSERT_EQ(Names(), std::vector<std::string>{name});
    EXPECT_EQ(Cell(0, 4), "Locally changed");
    EXPECT_EQ(Cell(0, 5), TestUser);
}

TEST_F(FileListTest, TagNamesAreCollectedOnceInAnyLetterCase)
{
    const std::string dir = Path("work");
    MakeRcsFiles(dir, {{"a.c", FileState::Unmodified}, {"b.c", FileState::Unmodified}});
    // RCS puts each new name in front, so a.c yields BETA, REL_1 and b.c yields FINAL, rel_1. The
    // last differs from REL_1 only in case and is dropped, which leaves three names in the
    // spelling met first.
    RunRcs({"rcs", "-q", "-nREL_1:1.1", "-nBETA:1.1", dir + "/a.c"}, TestUser);
    RunRcs({"rcs", "-q", "-nrel_1:1.1", "-nFINAL:1.1", dir + "/b.c"}, TestUser);

    OpenOn(dir);

    // Within an archive the newest name comes first.
    EXPECT_EQ(W().TagNames(),
              wxArrayString(3, std::array<wxString, 3>{"BETA", "REL_1", "FINAL"}.data()));
}

TEST_F(FileListTest, ButtonsFollowTheSelectedFile)
{
    const std::string dir = Path("work");
    MakeRcsFiles(dir, {{"new.c", FileState::NotVersioned},
                       {"changed.c", FileState::LockedChanged},
                       {"locked.c", FileState::LockedUnchanged},
                       {"plain.c", FileState::Unmodified},
                       {"theirs.c", FileState::LockedByOther},
                       {"edited.c", FileState::ChangedUnlocked}});
    // The broken archive is added by hand, which needs write permission on the RCS folder.
    chmod((dir + "/RCS").c_str(), 0755);
    WriteFile(dir + "/RCS/broken.c,v", "not an archive\n");
    WriteFile(dir + "/broken.c", "x\n");
    OpenOn(dir);

    // Compare is on only for the two files whose text differs from the head. History needs an
    // archive that can be read, so broken.c gets the same buttons as new.c. A lock held by someone
    // else turns off neither check-in nor check-out.
    const struct
    {
        const char* name;
        bool checkIn, checkOut, compare, history;
    } cases[] = {
        {"new.c", true, false, false, false},   {"broken.c", true, false, false, false},
        {"changed.c", true, false, true, true}, {"locked.c", true, false, false, true},
        {"plain.c", false, true, false, true},  {"theirs.c", true, true, false, true},
        {"edited.c", true, true, true, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Select(RowOf(c.name));
        EXPECT_EQ(W().CheckIn()->IsEnabled(), c.checkIn);
        EXPECT_EQ(W().CheckOut()->IsEnabled(), c.checkOut);
        EXPECT_EQ(W().Compare()->IsEnabled(), c.compare);
        EXPECT_EQ(W().History()->IsEnabled(), c.history);
        EXPECT_TRUE(W().Tags()->IsEnabled());
        EXPECT_TRUE(W().Settings()->IsEnabled());
    }

    // Without a selection these four buttons have no file to work on and are off.
    ClearSelection();
    for (wxButton* button : {W().CheckIn(), W().CheckOut(), W().Compare(), W().History()})
        EXPECT_FALSE(button->IsEnabled()) << button->GetLabel();
}

TEST_F(FileListTest, TagsNeedOneVersionedFile)
{
    const std::string dir = Path("work");
    MakeDirectory(dir);
    WriteFile(dir + "/plain.txt", "x\n");

    OpenOn(dir);
    EXPECT_FALSE(W().Tags()->IsEnabled());
    for (wxButton* button : {W().CheckIn(), W().CheckOut(), W().Compare(), W().History()})
        EXPECT_FALSE(button->IsEnabled()) << button->GetLabel();

    MakeRcsFiles(dir, {{"kept.c", FileState::Unmodified}});
    // Entering the path of the folder already shown reads it again, and the versioned file added
    // meanwhile turns Tags on.
    EnterPath(wxString::FromUTF8(dir));
    EXPECT_TRUE(W().Tags()->IsEnabled());

    const std::string empty = Path("empty");
    MakeDirectory(empty);
    // Tags has to go off again as well: its state follows the folder opened last.
    EnterPath(wxString::FromUTF8(empty));
    EXPECT_FALSE(W().Tags()->IsEnabled());
}

TEST_F(FileListTest, EveryColumnShowsItsHeadingAndTextsWholeAndNameTakesTheRest)
{
    const std::string dir = Path("work");
    MakeRcsFiles(dir, {{"locked.c", FileState::LockedByOther}, {"b.c", FileState::NotVersioned}});
    // This row puts a longer text, 1.5 KB, into the size column.
    WriteFile(dir + "/big", std::string(1536, 'x'));

    OpenOn(dir);

    wxDataViewCtrl* list = W().List();
    int total = 0;
    for (unsigned column = 0; column < list->GetColumnCount(); ++column) {
        const int width = list->GetColumn(column)->GetWidth();
        // Cell takes the model's column number, which need not be the position on screen, so it is
        // asked of the column itself.
        const int model = static_cast<int>(list->GetColumn(column)->GetModelColumn());
        SCOPED_TRACE(list->GetColumn(column)->GetTitle().utf8_string());
        EXPECT_GT(width, list->GetTextExtent(list->GetColumn(column)->GetTitle()).GetWidth());
        // Name gets whatever width is left, so its texts are not measured and its width stays out
        // of the total.
        if (model == FileListModel::ColumnName)
            continue;
        for (long row = 0; row < static_cast<long>(W().RowCount()); ++row)
            EXPECT_GT(width, list->GetTextExtent(Cell(row, model)).GetWidth());
        total += width;
    }
    // The fixed columns and Name together fill the list exactly, with neither a gap nor anything
    // to scroll sideways. ColumnName serves as a position here, which holds only while Name stands
    // at the place of its model number.
    EXPECT_EQ(total + list->GetColumn(FileListModel::ColumnName)->GetWidth(),
              list->GetClientSize().GetWidth());
}
