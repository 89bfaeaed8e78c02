/*
 * Runs a Server in-process on a loopback port for end-to-end tests and tears it down again. The
 * constructor makes a temporary folder and either a SQLite file in it or, when KAZ_TEST_POSTGRES
 * is non-empty, a fresh PostgreSQL schema. It then binds port 0 and runs the accept loop on its
 * own thread. The destructor stops, joins, drops the schema and removes the folder, in that order.
 * Request adds the four login fields, Post encodes them and PostBody sends the body over HTTP or
 * HTTPS.
 */
#include "TestServer.h"

#include <httplib.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <stdexcept>

#include "Database.h"
#include "Demo.h"
#include "vbUDF.h"

namespace kazserver {

TestServer::TestServer(TestServerOptions options) {
    // mkdtemp rewrites the trailing XXXXXX in place, so pattern ends up naming the created folder.
    std::string pattern =
        (std::filesystem::temp_directory_path() / "kaz-server-test-XXXXXX").string();
    if (!mkdtemp(pattern.data())) throw std::runtime_error("cannot create a temporary folder");
    folder_ = pattern;
    dbPath_ = folder_ + "/kaz.db";
    // schema_ keeps the schema name so that the destructor can drop it; the folder is still made
    // and removed.
    if (!TestPostgresAddress().empty()) dbPath_ = NewTestSchema(schema_);

    ServerOptions serverOptions;
    serverOptions.dbPath = dbPath_;
    serverOptions.demo = true;
    serverOptions.demoScale = options.demoScale;
    serverOptions.hashStrength = options.hashStrength;
    // Tests read replies, not request lines; a test of the log sets its own.
    serverOptions.logLevel = LogLevel::Quiet;
    if (options.clock) serverOptions.clock = options.clock;
    // configure runs after every other option. tls_ is read afterwards, so a certificate set here
    // switches PostBody to HTTPS.
    if (options.configure) options.configure(serverOptions);
    tls_ = !serverOptions.tlsCertPem.empty();
    caFile_ = options.caFile;
    server_ = std::make_unique<Server>(std::move(serverOptions));

    // Port 0 lets the system pick a free port, which Bind returns.
    port_ = server_->Bind("127.0.0.1", 0);
    if (port_ <= 0) throw std::runtime_error("cannot bind a loopback port");
    thread_ = std::thread([this] { server_->Run(); });
    // Stopping before the accept loop runs would hang the join, so wait for it here.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    // After 10 seconds the wait gives up without throwing.
    while (!server_->IsRunning() && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
}

TestServer::~TestServer() {
    // The thread reaches server_ through this, so stop and join must come before the reset.
    if (server_) server_->Stop();
    if (thread_.joinable()) thread_.join();
    server_.reset();
    if (!schema_.empty()) DropTestSchema(schema_);
    std::error_code ignored;
    // The error_code overload keeps a failed removal from throwing out of the destructor.
    std::filesystem::remove_all(folder_, ignored);
}

std::string TestServer::Address() const { return "127.0.0.1:" + std::to_string(port_); }

std::string TestServer::PostBody(const std::string& body) const {
    httplib::Client client((tls_ ? "https://127.0.0.1:" : "http://127.0.0.1:") +
                           std::to_string(port_));
    if (tls_) {
        client.set_ca_cert_path(caFile_.c_str());
        client.enable_server_certificate_verification(true);
    }
    client.set_read_timeout(30, 0);
    const auto result = client.Post("/do-it.php", body, "application/x-www-form-urlencoded");
    // For example, a refused connection or a read past 30 seconds becomes "NAK" plus the library's
    // error text.
    if (!result) return "NAK" + httplib::to_string(result.error());
    return result->body;
}

std::string TestServer::Post(const form::Fields& fields) const {
    return PostBody(form::Encode(fields));
}

std::string TestServer::Request(const std::string& action, const std::string& user,
                                const std::string& password, const form::Fields& extra) const {
    form::Fields fields = {{"akShun", action},
                           {"deVice", kTestDevice},
                           {"userId", WireCredential(user)},
                           {"passWord", WireCredential(password)}};
    // The extra fields follow the four standard ones, keeping their order.
    fields.insert(fields.end(), extra.begin(), extra.end());
    return Post(fields);
}

std::string TestPostgresAddress() {
    const char* address = std::getenv("KAZ_TEST_POSTGRES");
    return address ? address : "";
}

std::string NewTestSchema(std::string& schema) {
    static std::atomic<int> next{0};
    // The process id and a process-wide counter keep schema names apart across parallel test
    // processes and across servers within one process.
    schema = "kaz_test_" + std::to_string(::getpid()) + "_" + std::to_string(++next);
    const std::string address = TestPostgresAddress();
    Database db(address);
    db.ExecuteScript(("CREATE SCHEMA " + schema).c_str());
    // An address without "?" gets "?options=..."; one that already has a query gets
    // "&options=...". %3D is an encoded "=".
    return address + (address.find('?') == std::string::npos ? "?" : "&") +
           "options=-csearch_path%3D" + schema + "&application_name=" + schema;
}

void DropTestSchema(const std::string& schema) {
    try {
        Database db(TestPostgresAddress());
        db.ExecuteScript(("DROP SCHEMA " + schema + " CASCADE").c_str());
    } catch (const DatabaseError&) {
        // The cluster goes with the test run anyway.
    }
}

std::string WireCredential(const std::string& text) {
    return vbUDF::ToUpper(vbUDF::PadRight(text, 8));
}

}  // namespace kazserver
