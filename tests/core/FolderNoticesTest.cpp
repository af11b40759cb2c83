// Tests of which file systems are trusted to tell of changes.

#include "FolderNotices.h"

#include <gtest/gtest.h>

// Changes made on another machine reach no notification here: on network
// and FUSE file systems the rows are checked instead.
TEST(FolderNoticesTest, NetworkAndFuseFileSystemsAreNotTrustedToTellOfChanges)
{
    const struct
    {
        const char* name;
        long type; // statfs's f_type
        bool tells;
    } cases[] = {
        {"ext4", 0xEF53, true},      {"tmpfs", 0x01021994, true}, {"btrfs", 0x9123683E, true},
        {"nfs", 0x6969, false},      {"smb", 0x517B, false},      {"cifs", 0xFF534D42, false},
        {"smb2", 0xFE534D42, false}, {"fuse", 0x65735546, false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(TellsOfChanges(c.type), c.tells) << c.name;
}
