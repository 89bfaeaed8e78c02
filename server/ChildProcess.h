// A program run beside this one (a server instance, a load balancer) for the scale-out tests and
// benchmarks: killed with this process, so a test that dies leaves nothing running.
#pragma once

#include <sys/types.h>

#include <string>
#include <vector>

namespace kazserver {

class ChildProcess {
  public:
    // arguments[0] is the program's path; its output goes to the end of log.
    ChildProcess(const std::vector<std::string>& arguments, const std::string& log);
    // Asks it to stop (SIGTERM) and waits; a child still there after five seconds is killed.
    ~ChildProcess();
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;

    // SIGKILL, and reaped.
    void Kill();
    pid_t Pid() const { return pid_; }
    bool Alive() const;

  private:
    pid_t pid_ = -1;
};

// A loopback port nobody listens on at the moment, for a child to take.
int FreeLoopbackPort();

// A connection to the port on loopback without Nagle's delay, reads and writes given up after
// timeoutSeconds (0: never); -1 when nobody answers.
int ConnectLoopback(int port, int timeoutSeconds = 0);

}  // namespace kazserver
