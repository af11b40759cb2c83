// How fast the main window's list sorts: a tree of 200,000 rows (or the
// count given) in 2,000 folders, with names in mixed case, dates, sizes,
// revisions of one to four numbers, every status and a few locks. Prints,
// for each column both ways, the time from the click to the list sorted
// and reselected (100 rows selected), and the part of it the sort of the
// rows takes, against two baselines measured in the same run: the same list
// put back in the listing's order (no sort, the list shown again) and a
// plain sort of as many random numbers. Then the time a live change of one row takes to put that
// row in its place, and the rows of a scan taken in batches while sorted against the same rows
// unsorted. Needs an X display: run it under xvfb-run.

#include "BenchApp.h"
#include "Corpus.h"
#include "KestrowApp.h"
#include "KestrowFrame.h"

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <random>
#include <sys/stat.h>
#include <utime.h>

namespace fs = std::filesystem;

// The benchmark's way into the main window.
struct KestrowFrameAccess
{
    static WorkingDirectory& Files(KestrowFrame& frame) { return frame.m_files; }
    static FileListView& View(KestrowFrame& frame) { return frame.m_view; }
    static void ShowFolderColumn(KestrowFrame& frame) { frame.ShowFolderColumn(true); }
    static bool Scanning(KestrowFrame& frame) { return frame.m_scanner.Running(); }
};

namespace {

using Clock = std::chrono::steady_clock;

double Milliseconds(Clock::time_point since)
{
    return std::chrono::duration<double, std::milli>(Clock::now() - since).count();
}

double Median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

const int Folders = 2000;
const char* const Columns[] = {"Name", "Date", "Size", "Version", "Status", "Lock", "Folder"};

// The rows of one folder, as a walk would hand them: names sorted by their
// bytes, values spread as in a real tree.
FolderRows MakeFolder(int index, int rows, std::mt19937& random)
{
    static const uint32_t statuses[] = {
        STATUS_UNMODIFIED,        STATUS_UNMODIFIED,
        STATUS_UNMODIFIED,        STATUS_LOCALLY_CHANGED | STATUS_LOCKED_BY_CURRENT_USER,
        STATUS_UPDATED_ON_SERVER, STATUS_MISSING,
        STATUS_NOT_VERSIONED,     STATUS_UNMODIFIED | STATUS_LOCKED_BY_SOMEONE_ELSE};
    FolderRows folder;
    char name[32];
    std::snprintf(name, sizeof name, "t%02d/m%03d", index / 100, index % 100);
    folder.folder = name;
    for (int i = 0; i < rows; ++i) {
        FileRow row;
        row.name = std::string(1, "aAbBcCxyZ"[random() % 9]) + "file" +
                   std::to_string(random() % 100000) + ".conf";
        row.status = statuses[random() % 8];
        row.facts.exists = !(row.status & STATUS_MISSING);
        row.facts.size = static_cast<int64_t>(random() % 100000);
        row.facts.modifiedSeconds = 1700000000 + static_cast<int64_t>(random() % 50000000);
        if (!(row.status & STATUS_NOT_VERSIONED)) {
            row.head = std::to_string(1 + random() % 3) + "." + std::to_string(1 + random() % 120);
            if (random() % 10 == 0)
                row.head += "." + std::to_string(1 + random() % 4) + ".1";
        }
        if (row.status & STATUS_LOCKED_BY_CURRENT_USER)
            row.lockHolder = "root";
        if (row.status & STATUS_LOCKED_BY_SOMEONE_ELSE)
            row.lockHolder = random() % 2 ? "alice" : "bob";
        folder.rows.push_back(std::move(row));
    }
    std::sort(folder.rows.begin(), folder.rows.end(),
              [](const FileRow& a, const FileRow& b) { return a.name < b.name; });
    folder.rows.erase(
        std::unique(folder.rows.begin(), folder.rows.end(),
                    [](const FileRow& a, const FileRow& b) { return a.name == b.name; }),
        folder.rows.end());
    return folder;
}

std::vector<FolderRows> MakeTree(long rows)
{
    std::mt19937 random(2031);
    std::vector<FolderRows> folders;
    for (int i = 0; i < Folders; ++i)
        folders.push_back(MakeFolder(i, static_cast<int>(rows / Folders), random));
    return folders;
}

// The rows taken into the window as a scan takes them: 100 folders at a
// time, each batch held and placed at once. Returns the milliseconds.
double TakeTree(KestrowFrame& frame, const fs::path& dir, std::vector<FolderRows> folders)
{
    WorkingDirectory& files = KestrowFrameAccess::Files(frame);
    FileListView& view = KestrowFrameAccess::View(frame);
    const Clock::time_point start = Clock::now();
    files.BeginTree(wxString::FromUTF8(dir.string()));
    view.RowsListed();
    const RowChanges tell = view.Changes();
    for (size_t first = 0; first < folders.size(); first += 100) {
        view.HoldNewRows();
        for (size_t i = first; i < std::min(folders.size(), first + 100); ++i)
            files.AddFolder(std::move(folders[i]), tell);
        view.PlaceNewRows();
    }
    return Milliseconds(start);
}

double SortMilliseconds(FileListView& view, const SortOrder& order)
{
    const Clock::time_point start = Clock::now();
    view.SetSort(order);
    return Milliseconds(start);
}

} // namespace

int main(int argc, char** argv)
{
    const BenchApp app("sort_list", argv);
    const long wanted = BenchSizes(argc, argv, {200000}).front();
    const fs::path dir = app.Root() / "tree";
    fs::create_directories(dir);
    theApp->m_settings.recentDirs.Add((app.Root()).string());

    KestrowFrame* frame = theApp->CreateMainWindow(wxPoint(-1, -1), wxSize(1000, 700));
    frame->Show();
    while (KestrowFrameAccess::Scanning(*frame))
        wxTheApp->Yield(true);
    KestrowFrameAccess::ShowFolderColumn(*frame);
    FileListView& view = KestrowFrameAccess::View(*frame);
    WorkingDirectory& files = KestrowFrameAccess::Files(*frame);
    const std::vector<FolderRows> tree = MakeTree(wanted);

    std::printf("Taking %ld rows in, as a scan does...\n", wanted);
    view.SetSort({});
    const double unsortedScan = TakeTree(*frame, dir, tree);
    view.SetSort({FileListModel::ColumnDate, false});
    const double sortedScan = TakeTree(*frame, dir, tree);
    const size_t rows = files.Count();

    // 100 rows selected, spread over the list, the first of them focused.
    std::vector<FileId> selected;
    for (size_t i = 0; i < 100; ++i)
        selected.push_back(files.Row(i * rows / 100).id);
    for (FileId id : selected)
        view.Select(id, false);

    // The baselines: the toolkit taking every row afresh in the listing's
    // order, and a plain sort of as many numbers.
    std::vector<double> unsorted;
    for (int i = 0; i < 5; ++i)
        unsorted.push_back(SortMilliseconds(view, {}));
    std::vector<double> numbers;
    std::mt19937_64 random(7);
    for (int i = 0; i < 5; ++i) {
        std::vector<uint64_t> values(rows);
        for (uint64_t& value : values)
            value = random();
        const Clock::time_point start = Clock::now();
        std::sort(values.begin(), values.end());
        numbers.push_back(Milliseconds(start));
    }
    const double listingOrder = Median(unsorted), plainSort = Median(numbers);

    std::printf("\n%zu rows, 100 of them selected\n", rows);
    std::printf("%-22s %10s %12s %12s %14s\n", "sorted by", "median", "of it: sort", "x listing",
                "x plain sort");
    std::printf("%-22s %8.1fms %12s %12s %14.2f\n", "(listing order)", listingOrder, "", "1.00",
                listingOrder / plainSort);
    std::printf("%-22s %8.1fms %12s %12.2f %14s\n", "(200k numbers)", plainSort, "",
                plainSort / listingOrder, "1.00");
    double slowest = 0;
    for (int column = 0; column < FileListModel::ColumnCount; ++column)
        for (bool ascending : {true, false}) {
            std::vector<double> times, sorting;
            for (int i = 0; i < 5; ++i) {
                view.SetSort({});
                times.push_back(SortMilliseconds(view, {column, ascending}));
                std::vector<size_t> positions(rows);
                for (size_t at = 0; at < rows; ++at)
                    positions[at] = at;
                const Clock::time_point start = Clock::now();
                SortPositions(files, {column, ascending}, positions);
                sorting.push_back(Milliseconds(start));
            }
            const double ms = Median(times);
            slowest = std::max(slowest, ms);
            std::printf("%-22s %8.1fms %10.1fms %12.2f %14.2f\n",
                        (std::string(Columns[column]) + (ascending ? " up" : " down")).c_str(), ms,
                        Median(sorting), ms / listingOrder, ms / plainSort);
        }
    if (view.Selection().size() != selected.size())
        Fail("the selection did not survive the sorts");

    // Live changes: a file of the tree comes to exist with the newest date;
    // its row moves to the top of the list sorted by date, newest first.
    view.SetSort({FileListModel::ColumnDate, false});
    std::vector<double> changes;
    for (int i = 0; i < 100; ++i) {
        const FileRow& row = files.Row(static_cast<size_t>(random() % rows));
        const fs::path folder = dir / row.folder;
        fs::create_directories(folder);
        const fs::path file = folder / row.name;
        std::ofstream(file) << "changed\n";
        // Each newer than the one before, beyond the file system's clock.
        const time_t newest = time(nullptr) + 1 + i;
        const utimbuf times{newest, newest};
        if (utime(file.c_str(), &times) != 0)
            Fail("cannot set the time of " + file.string());
        // Read as the place reads it, and taken as the window takes the
        // place's update.
        const FileId id = row.id;
        FileRow changed;
        changed.folder = row.folder;
        changed.name = row.name;
        RowReader().Read(dir.string() + "/" + (row.folder.empty() ? "" : row.folder + "/"), changed,
                         nullptr);
        const Clock::time_point start = Clock::now();
        files.PutRow(std::move(changed), view.Changes());
        changes.push_back(Milliseconds(start));
        if (view.Model()->RowOf(files.PositionOf(id)) != 0)
            Fail("a changed row did not move to the top");
    }
    const double change = Median(changes);
    const double fullSort = SortMilliseconds(view, {FileListModel::ColumnDate, false});
    std::printf("\n%-34s %10s %14s\n", "", "median", "x full sort");
    std::printf("%-34s %8.3fms %14.4f\n", "one row changed and moved", change, change / fullSort);
    std::printf("%-34s %8.1fms %14s\n", "the same list sorted again", fullSort, "1.0000");

    std::printf("\n%-34s %10s %14s\n", "rows of a scan, in batches", "total", "x unsorted");
    std::printf("%-34s %8.0fms %14s\n", "listing order", unsortedScan, "1.00");
    std::printf("%-34s %8.0fms %14.2f\n", "sorted by date", sortedScan, sortedScan / unsortedScan);
    std::printf("\nslowest sort %.1f ms (goal 150 ms): %s\n", slowest,
                slowest <= 150 ? "met" : "NOT met");
    frame->Destroy();
    return 0;
}
