// Every wait of both network clients, each held by a server written for the
// test on port 80: the connect (a host that neither accepts nor refuses), the
// reply's head (the server says nothing) and its body (it stops part way). A
// connect gives up at its own budget; and once a close request has ended the
// run, each wait gives up at once, whatever its budget.
#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <ostream>
#include <string>

#include "app/app.h"
#include "platform/waiting.h"
#include "tests/support/loopback_server.h"
#include "tests/support/message_catcher.h"
#include "tests/support/screen.h"
#include "tests/support/shared.h"
#include "tests/support/update_check_support.h"
#include "tests/support/window_requests.h"
#include "ui/message.h"
#include "ui/splashwnd.h"
#include "update/updatefetch.h"
#include "utilities/net/zqws.h"

namespace {

using Clock = std::chrono::steady_clock;
using update_check_test::TestUrl;
using rig::hosts::kRawAddress;
using rig::hosts::kRawHost;

enum class Client { kService, kUpdateInfo };
enum class Stage { kConnect, kHead, kBody };

const int kHttpPort = 80;
const std::string kServiceRequest =
    "POST /zqdb.asmx HTTP/1.1\r\nHost: raw\r\nContent-Type: application/soap+xml; charset=utf-8\r\n"
    "Content-Length: 0\r\n\r\n";

// Both clients' budgets, every wait `seconds` long, and the connect `connectSeconds`.
struct Budgets {
    ZQWSBudgets service;
    HttpGetBudgets updateInfo;
};

Budgets EveryWait(int seconds, int connectSeconds) {
    Budgets budgets{kZQWSBudgets, kUpdateInfoBudgets};
    budgets.service.connectTimeout = budgets.updateInfo.connectTimeout = std::chrono::seconds(connectSeconds);
    budgets.service.headByteWait = budgets.service.bodyTime = std::chrono::seconds(seconds);
    budgets.updateInfo.headWaitEach = budgets.updateInfo.bodyWaitEach = std::chrono::seconds(seconds);
    return budgets;
}

// Whether the client got anything: the web service's body, or the update-info text.
bool Fetched(Client client, const Budgets& budgets) {
    if (client == Client::kService)
        return ZQWSExchange(kRawHost, kHttpPort, kServiceRequest, budgets.service).has_value();
    const UpdateInfoFetch fetch = FetchUpdateInfo(TestUrl(L"http://{raw}/a/info.ini"), budgets.updateInfo);
    return fetch.outcome == HttpGetOutcome::kReplied || !fetch.text.empty();
}

// What holds the client in the wait of `stage`, on the test host's port 80.
struct Holder {
    std::unique_ptr<rig::SilentListener> silent;
    std::unique_ptr<rig::LoopbackServer> server;
};

Holder HoldAt(Stage stage, Client client) {
    Holder holder;
    if (stage == Stage::kConnect) {
        holder.silent = std::make_unique<rig::SilentListener>(kRawAddress, kHttpPort);
        return holder;
    }
    // Part of a body whose head promises a thousand bytes.
    const std::string start = stage == Stage::kHead ? std::string()
                              : client == Client::kService
                                  ? "HTTP/1.1 200 OK\r\nContent-Length: 1000\r\n\r\n<soap12:Envelope"
                                  : "HTTP/1.0 200 OK\r\nContent-Length: 1000\r\n\r\n[SETUP]\r\n";
    holder.server = std::make_unique<rig::LoopbackServer>(
        [start](rig::Connection& c) {
            c.ReadRequest();
            if (!start.empty()) c.Send(start);
            c.WaitForPeerClose();
        },
        kRawAddress, kHttpPort);
    return holder;
}

double SecondsSince(Clock::time_point start) {
    return std::chrono::duration<double>(Clock::now() - start).count();
}

struct WaitCase {
    const char* name;
    Client client;
    Stage stage;
};

const WaitCase kWaits[] = {
    {"ServiceConnect", Client::kService, Stage::kConnect},
    {"ServiceHead", Client::kService, Stage::kHead},
    {"ServiceBody", Client::kService, Stage::kBody},
    {"UpdateInfoConnect", Client::kUpdateInfo, Stage::kConnect},
    {"UpdateInfoHead", Client::kUpdateInfo, Stage::kHead},
    {"UpdateInfoBody", Client::kUpdateInfo, Stage::kBody},
};

void PrintTo(const WaitCase& c, std::ostream* os) { *os << c.name; }
void PrintTo(Client client, std::ostream* os) { *os << (client == Client::kService ? "Service" : "UpdateInfo"); }

std::string CaseName(const ::testing::TestParamInfo<WaitCase>& info) { return info.param.name; }

class EndedRun : public ::testing::TestWithParam<WaitCase> {
protected:
    void TearDown() override {
        wxGetApp().CloseSplash();
        platform::ResumeRun();
    }
};

// The close request is posted before the wait and reaches the program at the
// wait's first turn; the bound is measured from the request.
TEST_P(EndedRun, StopsTheWaitAtOnceAndShowsNothing) {
    const WaitCase& wait = GetParam();
    const Holder holder = HoldAt(wait.stage, wait.client);
    wxGetApp().OpenSplash();
    SettleDisplay();

    const Clock::time_point asked = Clock::now();
    rig::AskToClose(*wxGetApp().GetSplash());
    EXPECT_FALSE(Fetched(wait.client, EveryWait(60, 60)));
    EXPECT_LT(SecondsSince(asked), 10.0) << "the wait went on after the close request";
    EXPECT_TRUE(platform::RunEnded());

    MessageCatcher catcher;
    ShowMessage(rig::texts::kInfoNotFound);
    EXPECT_TRUE(catcher.messages.empty());
}

INSTANTIATE_TEST_SUITE_P(EachWait, EndedRun, ::testing::ValuesIn(kWaits), CaseName);

class ConnectTimeOut : public ::testing::TestWithParam<Client> {};

// A host that neither accepts nor refuses holds the connect for its budget,
// neither longer nor much shorter; the bound is measured from the connect.
TEST_P(ConnectTimeOut, GivesUpAtItsBudget) {
    const Client client = GetParam();
    const Holder holder = HoldAt(Stage::kConnect, client);
    const Clock::time_point start = Clock::now();
    EXPECT_FALSE(Fetched(client, EveryWait(60, 2)));
    const double seconds = SecondsSince(start);
    EXPECT_GE(seconds, 1.9) << "gave up before its budget";
    EXPECT_LT(seconds, 3.5) << "waited past its budget";
}

INSTANTIATE_TEST_SUITE_P(EachClient, ConnectTimeOut, ::testing::Values(Client::kService, Client::kUpdateInfo),
                         [](const ::testing::TestParamInfo<Client>& info) { return ::testing::PrintToString(info.param); });

}  // namespace
