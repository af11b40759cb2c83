#ifndef KESTROW_BENCH_BENCHAPP_H
#define KESTROW_BENCH_BENCHAPP_H

#include <filesystem>
#include <vector>

// The program's application object for the benchmarks that open windows, in
// a fresh directory of their own that holds HOME and TEMP.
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
};

// The sizes a benchmark runs at: the given defaults, or the one count on
// its command line.
std::vector<long> BenchSizes(int argc, char** argv, std::vector<long> defaults);

#endif
