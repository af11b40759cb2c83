// What a server may send and what the window's side of the connection does
// with it: an agent that sends a frame over the limit, bytes that are not
// the protocol, a frame of nothing but arrays, rows without end, or a
// banner before its greeting. Each ends the connection (or the listing) at
// once with a sentence that names the place and what it sent, in bounded
// memory, and this program goes on.

#include "Protocol.h"
#include "RemotePlace.h"
#include "SshServer.h"
#include "TestEnvironment.h"

#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <future>

namespace {

// This process's resident memory, in megabytes.
long ResidentMegabytes()
{
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("VmRSS:", 0) == 0)
            return std::stol(line.substr(6)) / 1024;
    return -1;
}

class HostileAgentTest : public TempDirTest
{
protected:
    // A place named agent whose agent is the hostile one in mode.
    std::shared_ptr<RemotePlace> PlaceOf(const std::vector<std::string>& command)
    {
        RemoteAddress address;
        address.host = "agent";
        auto place = std::make_shared<RemotePlace>(address);
        std::string problem;
        EXPECT_TRUE(place->Open(command, problem)) << problem;
        return place;
    }

    // Lists the place's folder /srv/ on a thread of its own, within a
    // deadline: why it broke off, and how many rows came.
    static std::pair<std::string, size_t> ListOn(RemotePlace& place)
    {
        auto rows = std::make_shared<std::atomic<size_t>>(0);
        std::future<std::string> listed = std::async(std::launch::async, [&place, rows] {
            WalkSteps steps;
            steps.stopped = [] { return false; };
            steps.subfolders = false;
            steps.hand = [rows](FolderRows folder) { *rows += folder.rows.size(); };
            return place.List("/srv/", steps, {});
        });
        if (listed.wait_for(std::chrono::seconds(30)) != std::future_status::ready) {
            ADD_FAILURE() << "the listing did not end";
            std::abort();
        }
        return {listed.get(), rows->load()};
    }
};

} // namespace

// Each sent in answer to a listing: the listing ends at once with the
// sentence, the connection is lost once, and this process holds no more
// than a frame's worth of memory for it.
TEST_F(HostileAgentTest, WhatNoAgentSendsEndsTheConnectionWithASentence)
{
    const struct
    {
        const char* mode;
        std::string said;
    } cases[] = {
        {"oversized", "agent sent a message of 80 MB, more than the 64 MB a message may hold: "
                      "the connection was closed."},
        {"undecodable",
         "agent sent a message that is not of Kestrow's protocol: the connection was closed."},
        {"empty-arrays",
         "agent sent a message that is not of Kestrow's protocol: the connection was closed."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.mode);
        const long before = ResidentMegabytes();
        const std::shared_ptr<RemotePlace> place = PlaceOf({KESTROW_HOSTILE_AGENT, c.mode});
        std::promise<void> lost;
        place->WhenLost([&lost] { lost.set_value(); });
        const auto [why, rows] = ListOn(*place);
        EXPECT_EQ(why, c.said);
        EXPECT_EQ(rows, 0u);
        EXPECT_EQ(lost.get_future().wait_for(std::chrono::seconds(5)), std::future_status::ready);
        // The frame itself and a copy of it, no more.
        EXPECT_LT(ResidentMegabytes() - before, 200) << "from " << before << " MB";
    }
}

// Rows without end are cut at the place's bound, with a sentence, in
// memory that the bound holds.
TEST_F(HostileAgentTest, RowsWithoutEndAreCutAtTheBound)
{
    const long before = ResidentMegabytes();
    const std::shared_ptr<RemotePlace> place = PlaceOf({KESTROW_HOSTILE_AGENT, "endless-rows"});
    place->LimitRows(200000);
    const auto [why, rows] = ListOn(*place);
    EXPECT_EQ(why, "agent: the listing was cut at 200,000 files");
    EXPECT_LE(rows, 200000u);
    EXPECT_GE(rows, 100000u);
    // While the agent goes on sending, the window holds what it kept.
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    EXPECT_LT(ResidentMegabytes() - before, 400) << "from " << before << " MB";
}

// What the login prints before the agent's greeting is skipped, kept to
// be shown, and the agent is reached all the same: directly, and through
// the real ssh whose login prints it.
TEST_F(HostileAgentTest, ABannerBeforeTheGreetingIsSkippedAndShown)
{
    const std::shared_ptr<RemotePlace> place =
        PlaceOf({"/bin/sh", "-c", "echo 'Welcome to web1'; echo; exec \"$0\" listing",
                 KESTROW_HOSTILE_AGENT});
    EXPECT_EQ(place->Banner(), "The login on agent printed: Welcome to web1");
    EXPECT_EQ(ListOn(*place), std::make_pair(std::string(), size_t(1)));

    const std::string agentDir = Path("agent");
    MakeDirectory(agentDir);
    WriteFile(agentDir + "/kestrow-cli", std::string("#!/bin/sh\necho 'Last login: today'\nexec ") +
                                             KESTROW_CLI + " \"$@\"\n");
    chmod((agentDir + "/kestrow-cli").c_str(), 0755);
    const SshServer server(Path("sshd"), agentDir);
    ASSERT_TRUE(server.Started()) << server.Problem();
    RemoteAddress address;
    std::string problem;
    ASSERT_EQ(ParseAddress("kestrow-test:" + m_root, address, problem), AddressKind::Remote);
    auto overSsh = std::make_shared<RemotePlace>(address);
    ASSERT_TRUE(overSsh->Connect(server.SshCommand(), "", "", problem)) << problem;
    EXPECT_EQ(overSsh->Banner(), "The login on kestrow-test printed: Last login: today");
}

// A login that prints more than a banner ever is, and no greeting, is
// said so, not waited for.
TEST_F(HostileAgentTest, ALoginThatPrintsWithoutEndIsRefused)
{
    RemoteAddress address;
    address.host = "agent";
    RemotePlace place(address);
    std::string problem;
    EXPECT_FALSE(place.Open({"/bin/sh", "-c", "yes 'Welcome to web1'"}, problem));
    EXPECT_EQ(problem, "The login on agent printed more than Kestrow reads before the agent's "
                       "greeting, and no greeting came.");
}
