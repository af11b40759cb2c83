// The fresh environment of every test.

#ifndef KESTROW_TESTS_TESTENVIRONMENT_H
#define KESTROW_TESTS_TESTENVIRONMENT_H

#include "Process.h"

#include <gtest/gtest.h>

#include <cstdint>

#include <string>
#include <utility>
#include <vector>

// The user every test runs as, and the one that holds "someone else's" locks.
extern const char* const TestUser;
extern const char* const OtherUser;

// A fresh directory of its own for every test, with HOME, TEMP, TMPDIR, USER
// and LOGNAME pointing into it or at the test user, so that no test touches
// the real home or temporary directory. Removed again after the test.
class TempDirTest : public ::testing::Test
{
protected:
    void SetUp() override;
    void TearDown() override;

    // Absolute path of a name inside the test's directory.
    std::string Path(const std::string& name) const { return m_root + "/" + name; }

    // The copies of revisions that comparisons keep at this moment: every
    // file in a folder of copies of the run's temporary directory, by its
    // path, sorted.
    std::vector<std::string> KeptCopies() const;

    std::string m_root;
    std::string m_home;
    std::string m_temp;
};

// While it lives, the calling thread, and every thread it starts, reads
// and enters folders as an ordinary user would: root's power to read any
// folder is set aside, so that a folder without permissions is one that
// cannot be read. Nothing changes for a user who is not root.
class ReadingAsAUser
{
public:
    ReadingAsAUser();
    ~ReadingAsAUser();
    ReadingAsAUser(const ReadingAsAUser&) = delete;
    ReadingAsAUser& operator=(const ReadingAsAUser&) = delete;

private:
    uint32_t m_effective = 0;
    bool m_changed = false;
};

void WriteFile(const std::string& path, const std::string& content);
std::string ReadFile(const std::string& path);
void AppendToFile(const std::string& path, const std::string& content);
bool PathExists(const std::string& path);
void MakeDirectory(const std::string& path);

#endif
