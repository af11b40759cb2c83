// Tests of grouping files into tool runs.

#include "ToolBatches.h"

#include <gtest/gtest.h>

namespace {

// Each path is its index padded with zeros to pathLength, as in "00000002", so paths are distinct
// and their size in bytes is known.
std::vector<RevisionFile> Files(size_t count, const wxString& revision, size_t pathLength = 8)
{
    std::vector<RevisionFile> files;
    for (size_t i = 0; i < count; ++i)
        files.push_back({revision, {TextWord(wxString::Format("%0*zu", int(pathLength), i))}});
    return files;
}

// Handed to BatchRuns as the function that makes a run's revision option.
wxString Revision(const wxString& revision)
{
    return "-r" + revision;
}

} // namespace

TEST(ToolBatchesTest, FilesOfOneRevisionShareRunsInTheirOrder)
{
    std::vector<RevisionFile> files = Files(3, "1.2");
    // The odd file goes between the others, so the files of 1.2 are now at 0, 2 and 3 and must
    // still share one run.
    files.insert(files.begin() + 1, {"1.1", {"between"}});
    const std::vector<BatchRun> runs = BatchRuns({"-q"}, Revision, files);
    ASSERT_EQ(runs.size(), 2u);
    EXPECT_EQ(runs[0].arguments, (ToolWords{"-q", "-r1.2", "00000000", "00000001", "00000002"}));
    // A run's files are indices into the list passed in, not paths.
    EXPECT_EQ(runs[0].files, (std::vector<size_t>{0, 2, 3}));
    EXPECT_EQ(runs[1].files, (std::vector<size_t>{1}));
    EXPECT_EQ(runs[1].arguments[1], "-r1.1");
}

TEST(ToolBatchesTest, RunsStayWithinTheFileAndArgumentLimits)
{
    // In the last case 102 paths take 102,000 of 102,400 bytes and one more would pass the limit,
    // leaving 250 - 204 = 46 for the third run.
    const struct
    {
        size_t count;
        size_t pathLength;
        std::vector<size_t> runSizes;
    } cases[] = {
        {MaxFilesPerRun, 8, {MaxFilesPerRun}},
        {2 * MaxFilesPerRun + 1, 8, {MaxFilesPerRun, MaxFilesPerRun, 1}},
        // 1,000-byte paths: 100 KiB hold 102 of them beside the options.
        {250, 999, {102, 102, 46}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.count);
        const std::vector<BatchRun> runs =
            BatchRuns({"-q"}, Revision, Files(c.count, "1.1", c.pathLength));
        std::vector<size_t> sizes;
        size_t next = 0;
        for (const BatchRun& run : runs) {
            sizes.push_back(run.files.size());
            // Each argument counts with its terminating NUL.
            size_t bytes = 0;
            for (const std::string& argument : run.arguments)
                bytes += argument.size() + 1;
            EXPECT_LE(bytes, MaxArgumentBytes);
            // The counter runs on across the runs, so a file skipped, repeated or out of order
            // fails here; the sizes below show that none is left over.
            for (size_t file : run.files)
                EXPECT_EQ(file, next++);
        }
        EXPECT_EQ(sizes, c.runSizes);
    }
}
