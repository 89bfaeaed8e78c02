// The reference server in-process, for end-to-end tests: an ephemeral loopback port, a fresh
// database in a temporary folder with the demo data, stopped and removed on destruction.
// With KAZ_TEST_POSTGRES set to a PostgreSQL address, the database is instead a schema of its
// own in that database (dropped on destruction), so every server test runs on both backends.
#pragma once

#include <ctime>
#include <functional>
#include <memory>
#include <string>
#include <thread>

#include "FormCodec.h"
#include "Server.h"

namespace kazserver {

struct TestServerOptions {
    int demoScale = 1;
    // Pins the server's clock (demo "today" and request times); empty means the real clock.
    std::function<std::time_t()> clock;
    // Real interactive hashing is slow; tests hash with minimal limits unless they ask.
    HashStrength hashStrength = HashStrength::Fast;
    // Last word on the server's options (limits, deadlines, a certificate for HTTPS).
    std::function<void(ServerOptions&)> configure;
    // With a certificate: the CA file that Post verifies the server against.
    std::string caFile;
};

class TestServer {
  public:
    explicit TestServer(TestServerOptions options = {});
    ~TestServer();
    TestServer(const TestServer&) = delete;
    TestServer& operator=(const TestServer&) = delete;

    int Port() const { return port_; }
    // "127.0.0.1:PORT", the form the program keeps as its server address.
    std::string Address() const;
    // The file, or the PostgreSQL address (with the test's schema): Database opens either.
    std::string DatabasePath() const { return dbPath_; }
    Server& Instance() { return *server_; }

    // Posts the fields (in order) to /do-it.php over HTTP and returns the body;
    // "NAK" + reason when the exchange itself fails.
    std::string Post(const form::Fields& fields) const;
    std::string PostBody(const std::string& body) const;
    // The four standard fields for a demo login on the test device, then the extra fields.
    std::string Request(const std::string& action, const std::string& user,
                        const std::string& password, const form::Fields& extra = {}) const;

  private:
    std::string folder_;
    std::string dbPath_;
    std::string schema_;  // on PostgreSQL
    std::unique_ptr<Server> server_;
    std::thread thread_;
    int port_ = -1;
    bool tls_ = false;
    std::string caFile_;
};

// The PostgreSQL address the server tests run against, or empty for SQLite files.
std::string TestPostgresAddress();
// A fresh schema of its own in the test database, and the address that opens it; DropSchema
// removes it.
std::string NewTestSchema(std::string& schema);
void DropTestSchema(const std::string& schema);

// "abc" -> "ABC     ": user IDs and passwords as the program sends them.
std::string WireCredential(const std::string& text);

}  // namespace kazserver
