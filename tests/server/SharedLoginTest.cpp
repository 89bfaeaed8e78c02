// Failed logins counted by the address that guesses: behind a trusted load balancer the client
// it names, never an address a client writes itself; and on PostgreSQL counted together by
// every server instance on the database.
#include <gtest/gtest.h>
#include <httplib.h>

#include <string>

#include "Demo.h"
#include "Dispatch.h"
#include "FormCodec.h"
#include "TestServer.h"

namespace {

using kazserver::TestServer;
using kazserver::TestServerOptions;

std::string LogIn(const TestServer& server, const std::string& user, const std::string& password,
                  const httplib::Headers& headers = {}) {
    httplib::Client client("127.0.0.1", server.Port());
    const std::string body = form::Encode({{"akShun", "LogMeIn"},
                                           {"deVice", kazserver::kTestDevice},
                                           {"userId", kazserver::WireCredential(user)},
                                           {"passWord", kazserver::WireCredential(password)}});
    const auto result =
        client.Post("/do-it.php", headers, body, "application/x-www-form-urlencoded");
    return result ? result->body : "NAK";
}

httplib::Headers ForwardedFor(const std::string& address) { return {{"X-Forwarded-For", address}}; }

// Enough wrong guesses from one address to hold it back.
constexpr int kGuesses = kazserver::LoginThrottle::kFreeFailures + 1;

TEST(TrustedProxies, TheBalancersLastAddressIsTheClient) {
    TestServerOptions options;
    options.configure = [](kazserver::ServerOptions& server) {
        server.trustedProxies = "127.0.0.1";
    };
    TestServer server(options);
    for (int i = 0; i < kGuesses; ++i) {
        EXPECT_EQ(LogIn(server, "SYSTEM", "WRONG", ForwardedFor("10.0.0.1")),
                  kazserver::refusal::kBadLogin);
    }
    EXPECT_EQ(LogIn(server, "MANAGER", "WRONG", ForwardedFor("10.0.0.1")),
              kazserver::refusal::kTooManyTries);
    // Another client behind the same balancer logs in.
    EXPECT_EQ(LogIn(server, "MANAGER", "MGR123", ForwardedFor("10.0.0.2")), "999M");
    // A client that writes its own header gets the address the balancer appended after it.
    EXPECT_EQ(LogIn(server, "MANAGER", "WRONG", ForwardedFor("10.0.0.2, 10.0.0.1")),
              kazserver::refusal::kTooManyTries);
}

TEST(TrustedProxies, WithoutOneAForgedHeaderChangesNothing) {
    TestServer server;
    for (int i = 0; i < kGuesses; ++i) {
        EXPECT_EQ(LogIn(server, "SYSTEM", "WRONG", ForwardedFor("10.0.1." + std::to_string(i))),
                  kazserver::refusal::kBadLogin);
    }
    EXPECT_EQ(LogIn(server, "MANAGER", "MGR123", ForwardedFor("10.0.9.9")),
              kazserver::refusal::kTooManyTries);
}

TEST(SharedLoginFailures, EveryInstanceOnTheDatabaseCountsTheSameGuesses) {
    if (kazserver::TestPostgresAddress().empty()) {
        GTEST_SKIP() << "one SQLite file serves one instance; failures are kept in memory";
    }
    TestServer first;
    TestServerOptions options;
    const std::string shared = first.DatabasePath();
    options.configure = [shared](kazserver::ServerOptions& server) { server.dbPath = shared; };
    TestServer second(options);
    // Alternating: each instance alone sees too few to hold anyone back.
    for (int i = 0; i < kGuesses; ++i) {
        const TestServer& instance = i % 2 == 0 ? first : second;
        EXPECT_EQ(LogIn(instance, "SYSTEM", "WRONG"), kazserver::refusal::kBadLogin) << i;
    }
    EXPECT_EQ(LogIn(first, "SYSTEM", "WRONG"), kazserver::refusal::kTooManyTries);
    EXPECT_EQ(LogIn(second, "SYSTEM", "WRONG"), kazserver::refusal::kTooManyTries);
}

}  // namespace
