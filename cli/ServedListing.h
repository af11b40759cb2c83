// The agent's answer to a listing (the rows as they are read, and, when
// asked, the files watched afterwards) and to a log.

#ifndef KESTROW_CLI_SERVEDLISTING_H
#define KESTROW_CLI_SERVEDLISTING_H

#include "Protocol.h"

#include <atomic>
#include <functional>

// Tells a request's work to stop: a flag, and a descriptor that is
// readable from the moment it is set, so that a watch waiting for the
// system's notices wakes at once.
class Stop
{
public:
    Stop();
    ~Stop();
    Stop(const Stop&) = delete;
    Stop& operator=(const Stop&) = delete;

    void Set();
    bool IsSet() const { return m_set.load(); }
    int Descriptor() const { return m_fd; }

private:
    std::atomic<bool> m_set{false};
    int m_fd = -1;
};

// What sends one message of the request answered, from the thread that
// answers it.
using SendMessage = std::function<void(MessageBody body)>;

// Answers the List request: Rows as they are read, in messages of at most
// a thousand, then its Listed. With request.watch, the files are watched
// from before they are read on, and once the Listed is sent, what changes
// is read again as the window reads a listed folder again (the system's
// notices, coalesced for a moment; folders the system will not watch
// checked every few seconds; lock files that grow stale) and sent as
// Changed and Gone, until stop is set.
void ServeListing(const protocol::List& request, const Stop& stop, const SendMessage& send);

// Answers the Log request: every revision below its folder, as work
// reads them, in Revisions as they are read, then its Logged with the
// folders and archives that could not be read.
void ServeLog(const protocol::Log& request, FileWork& work, const Stop& stop,
              const SendMessage& send);

#endif
