// Running a program from an argument vector in tests.

#ifndef KESTROW_TESTS_PROCESS_H
#define KESTROW_TESTS_PROCESS_H

#include <string>
#include <utility>
#include <vector>

using Environment = std::vector<std::pair<std::string, std::string>>;

struct ToolResult
{
    int status = -1;    // exit status, or -1 when the program could not run
    std::string output; // standard output and standard error together
};

// Runs a program with an argument vector (no shell), empty standard input and
// the given variables added to the environment, and waits for it.
ToolResult RunProgram(const std::vector<std::string>& argv, const Environment& env = {});

// How a program is run by RunCaptured.
struct RunPlace
{
    Environment env;                // variables added to the environment
    std::vector<std::string> unset; // variables taken out of it
    std::string folder;             // where it starts; "" for the test's own
};

struct CapturedRun
{
    int status = -1; // exit status, or -1 when the program could not run or was killed
    std::string out; // standard output, byte for byte
    std::string err; // standard error
};

// Runs a program as RunProgram does, with its standard output and standard
// error kept apart.
CapturedRun RunCaptured(const std::vector<std::string>& argv, const RunPlace& place = {});

#endif
