// The window tests that measure colours, started again in Adwaita's dark
// theme: every status colour and tint reads on a dark list too.

#include "Process.h"

#include <gtest/gtest.h>

#include <string>

TEST(DarkThemeTest, EveryColourReadsOnADarkList)
{
    const struct
    {
        const char* program;
        const char* tests;
        const char* passed;
    } runs[] = {
        {"frame_tests", "FileListTest.EveryStateHasItsTextColourAndFlags", "[  PASSED  ] 1 test."},
        {"dialogs_tests",
         "ComparisonWindowTest.EveryTintKeepsItsTextReadable:"
         "AnnotationsTest.EachLineShowsTheRevisionThatBroughtItIn:"
         "HistoryTest.GraphDrawsInTheThemesColours",
         "[  PASSED  ] 3 tests."},
    };
    for (const auto& run : runs) {
        SCOPED_TRACE(run.program);
        const ToolResult result =
            RunProgram({std::string(KESTROW_BUILD_DIR) + "/tests/" + run.program,
                        std::string("--gtest_filter=") + run.tests},
                       {{"GTK_THEME", "Adwaita:dark"}, {"KESTROW_DARK_THEME_RUN", "1"}});
        EXPECT_EQ(result.status, 0) << result.output;
        EXPECT_NE(result.output.find(run.passed), std::string::npos) << result.output;
    }
}
