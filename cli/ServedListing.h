// The agent's answer to a listing (the rows as they are read, and, when
// asked, the files watched afterwards) and to a log.

#ifndef KESTROW_CLI_SERVEDLISTING_H
#define KESTROW_CLI_SERVEDLISTING_H

#include "Messages.h"

#include <atomic>
#include <functional>

// Answers the List request: Rows as they are read, in messages of at most
// a thousand, then its End. With request.watch, the files are watched
// from before they are read on, and once the End is sent, what changes is
// read again as the window reads a listed folder again (the system's
// notices, coalesced for a moment; folders the system will not watch
// checked every few seconds; lock files that grow stale) and sent as
// Changed and Gone, until stop says so. send sends one message, from this
// thread.
void ServeListing(const Message& request, const std::atomic<bool>& stop,
                  const std::function<void(const Message&)>& send);

// Answers the Log request: every revision below its folder, as
// ReadChangeLog reads them, in Revisions as they are read, then its End
// with the folders and archives that could not be read.
void ServeLog(const Message& request, const std::atomic<bool>& stop,
              const std::function<void(const Message&)>& send);

#endif
