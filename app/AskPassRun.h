// Kestrow as the askpass program of the ssh and sudo it starts.

#ifndef KESTROW_APP_ASKPASSRUN_H
#define KESTROW_APP_ASKPASSRUN_H

// Whether this run was started by ssh or sudo to ask the user something:
// Kestrow names itself their askpass program with KESTROW_ASKPASS set.
bool IsAskPassRun();

// Asks the question of argv[1] in a window and writes the answer and a
// line end to standard output: 0 after OK, 1 after Cancel (the asking
// program then gives up).
int RunAskPass(int argc, char** argv);

#endif
