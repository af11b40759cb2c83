// The application object and event loop of the benchmarks that open windows.

#ifndef KESTROW_BENCH_BENCHAPP_H
#define KESTROW_BENCH_BENCHAPP_H

#include <wx/evtloop.h>

#include <filesystem>
#include <memory>
#include <vector>

// The program's application object for the benchmarks that open windows, in
// a fresh directory of their own that holds HOME and TEMP. As in the
// program, the toolkit's assertions stop nothing, and the windows live in a
// running event loop (the one the program's would run in), so that no
// benchmark waits on a dialog.
class BenchApp
{
public:
    // Starts the toolkit (fails without an X display) and makes the
    // directory.
    BenchApp(const char* name, char** argv);
    // Stops the toolkit and removes the directory.
    ~BenchApp();

    const std::filesystem::path& Root() const { return m_root; }

private:
    std::filesystem::path m_root;
    std::unique_ptr<wxGUIEventLoop> m_loop;
    std::unique_ptr<wxEventLoopActivator> m_running;
};

// Runs the window's own event loop for the given seconds, as when nothing
// happens.
void RunIdle(int seconds);

#endif
