// Tests of which tag names the RCS tools accept.

#include "RcsFiles.h"
#include "TestEnvironment.h"
#include "RcsNames.h"

using TagNameTest = TempDirTest;

// The rule is the real rcs's: every name is tried on a real archive.
TEST_F(TagNameTest, AcceptedNamesAreThoseTheRcsToolsAccept)
{
    const std::string path = Path("file.txt");
    WriteFile(path, "text\n");
    // Creates revision 1.1, which the -n option below needs as the target of the tag.
    RunRcs({"ci", "-q", "-u", "-t-File", "-mFirst", path}, TestUser);

    // The literal with \xc3\x9f is split in two because a hex escape would otherwise take the
    // following "e" as another digit.
    const struct
    {
        const char* name; // UTF-8
        bool accepted;
    } cases[] = {
        {"REL_1_0", true},
        {"\xc3\xa9t\xc3\xa9", true},
        {"\xc3\xbc", true},
        {"it's", true},
        {"say\"hi\"", true},
        {"back\\slash", true},
        {"#1", true},
        {"100%", true},
        {"a-b", true},
        {"a/b", true},
        {"2024", true},
        {"with space", false},
        {"a:b", false},
        {"a@b", false},
        {"v1.0", false},
        {"$Id", false},
        {"a,b", false},
        {"a;b", false},
        {"tab\there", false},
        {"bell\x07", false},
        {"del\x7f", false},
        {"stra\xc3\x9f"
         "e",
         false},
        {"\xe2\x82\xac", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const ToolResult run =
            RunProgram({"/usr/bin/rcs", "-q", std::string("-n") + c.name + ":1.1", path});
        // The tool and IsAcceptedTagName are held to the same expected value, so a case passes
        // only where both agree with the table.
        EXPECT_EQ(run.status == 0, c.accepted) << run.output;
        EXPECT_EQ(IsAcceptedTagName(wxString::FromUTF8(c.name)), c.accepted);
    }
    // The empty name is checked against the function alone, without a run of rcs.
    EXPECT_FALSE(IsAcceptedTagName(""));
}
