// Test main for the modules that need the toolkit's base library only.
// Every assertion of the toolkit's fails the running test: no test may
// stop on one, nor pass over one.

#include <gtest/gtest.h>
#include <wx/init.h>
#include <wx/string.h>

namespace {

void OnAssert(const wxString& file, int line, const wxString& func, const wxString& cond,
              const wxString& msg)
{
    ADD_FAILURE() << "assertion failed at " << file.utf8_string() << ":" << line << " in "
                  << func.utf8_string() << ": " << cond.utf8_string() << " " << msg.utf8_string();
}

} // namespace

int main(int argc, char** argv)
{
    ::testing::InitGoogleTest(&argc, argv);
    wxInitializer toolkit(argc, argv);
    if (!toolkit.IsOk())
        return 1;
    wxSetAssertHandler(OnAssert);
    return RUN_ALL_TESTS();
}
