// The reference server: POST /do-it.php over HTTP, answered by the dispatcher.
#pragma once

#include <ctime>
#include <functional>
#include <memory>
#include <string>

#include "Database.h"
#include "Dispatch.h"
#include "Passwords.h"

namespace httplib {
class Server;
}

namespace kazserver {

struct ServerOptions {
    std::string dbPath;
    // Fill the demo when the database holds no users yet (a first start always does).
    bool demo = false;
    int demoScale = 1;
    HashStrength hashStrength = HashStrength::Interactive;
    // Bodies above this are answered "Request too large" (the program's largest form is a few KB).
    std::size_t maxBodyBytes = 1024 * 1024;
    // The request clock; tests may pin it.
    std::function<std::time_t()> clock = [] { return std::time(nullptr); };
};

class Server {
  public:
    // Opens the database, creates the schema and, when asked or on a fresh file, the demo.
    explicit Server(ServerOptions options);
    ~Server();
    Server(const Server&) = delete;
    Server& operator=(const Server&) = delete;

    // Binds host:port (port 0: any free port). Returns the bound port, or -1.
    int Bind(const std::string& host, int port);
    // Serves until Stop(); call after a successful Bind.
    void Run();
    // Safe from any thread and from a signal-watching thread; Run() then returns.
    void Stop();
    // True once Run() accepts connections.
    bool IsRunning() const;

    // The answer to one posted body, without HTTP (used by tests and fuzzing).
    std::string Handle(std::string_view body);

    bool DemoFilled() const { return demoFilled_; }

  private:
    ServerOptions options_;
    ConnectionPool pool_;
    Dispatcher dispatcher_;
    std::unique_ptr<httplib::Server> http_;
    bool demoFilled_ = false;
};

}  // namespace kazserver
