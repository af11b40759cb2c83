// The agent's answer to a listing (the rows as they are read, and, when
// asked, the files watched afterwards by the same live listing this
// machine's window runs) and to a log.

#ifndef KESTROW_CLI_SERVEDLISTING_H
#define KESTROW_CLI_SERVEDLISTING_H

#include "LiveListing.h"
#include "Protocol.h"

#include <atomic>
#include <functional>
#include <memory>

// Tells a request's work to stop, from the thread that hears its Cancel.
class Stop
{
public:
    void Set() { m_set = true; }
    bool IsSet() const { return m_set.load(); }

private:
    std::atomic<bool> m_set{false};
};

// What sends one message of the request answered, from the thread that
// answers it.
using SendMessage = std::function<void(MessageBody body)>;

// Answers an unwatched List request: Rows as they are read, in messages
// of at most a thousand, then its Listed.
void ServeListing(const protocol::List& request, const Stop& stop, const SendMessage& send);

// The live listing of a watched List request, whose updates go through
// send as Changed and Gone, in messages of at most a thousand rows.
std::shared_ptr<LiveListing> WatchedListing(const protocol::List& request, const SendMessage& send);

// Answers a watched List request through its live listing: Rows as they
// are read, the folders watched from before they are read on, then its
// Listed; and then, until the live listing is stopped, what changes. A
// ReadAgain of the request is the live listing's to answer meanwhile.
void ServeWatchedListing(const protocol::List& request, LiveListing& live, const Stop& stop,
                         const SendMessage& send);

// Answers the Log request: every revision below its folder, as work
// reads them, in Revisions as they are read, then its Logged with the
// folders and archives that could not be read.
void ServeLog(const protocol::Log& request, FileWork& work, const Stop& stop,
              const SendMessage& send);

#endif
