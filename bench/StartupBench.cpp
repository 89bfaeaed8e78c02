// Start-up: from launch to the login window painted on screen, beside a bare Qt main window
// filling the screen as the program's does, in one run. Needs an X display (run under xvfb-run);
// both programs end themselves once painted, so each sample is a whole process lifetime.
#include <benchmark/benchmark.h>
#include <spawn.h>
#include <sys/wait.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

extern char** environ;

namespace {

std::string g_program;  // the kaz program
std::string g_bare;     // the bare window

bool Run(const std::vector<std::string>& arguments, const std::string& quitWhenPainted) {
    std::vector<std::string> environment;
    for (char** entry = environ; *entry; ++entry) environment.emplace_back(*entry);
    environment.push_back("QT_QPA_PLATFORM=xcb");
    if (!quitWhenPainted.empty()) environment.push_back("KAZ_QUIT_WHEN_PAINTED=" + quitWhenPainted);
    std::vector<char*> argv;
    for (const std::string& argument : arguments)
        argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);
    std::vector<char*> envp;
    for (std::string& entry : environment) envp.push_back(entry.data());
    envp.push_back(nullptr);
    pid_t pid = 0;
    if (posix_spawn(&pid, argv[0], nullptr, nullptr, argv.data(), envp.data()) != 0) return false;
    int status = 0;
    waitpid(pid, &status, 0);
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

void BareMainWindow(benchmark::State& state) {
    for (auto _ : state) {
        if (!Run({g_bare}, "")) state.SkipWithError("the bare window did not start");
    }
}

// The same window left at the size showMaximized() gives it without a window manager (200x100):
// the yardstick as it was measured before it filled the screen.
void BareUnfilledWindow(benchmark::State& state) {
    for (auto _ : state) {
        if (!Run({g_bare, "--unfilled"}, "")) state.SkipWithError("the bare window did not start");
    }
}

// The built-in configuration passes through by itself; the server need not answer.
void LaunchToLogin(benchmark::State& state) {
    for (auto _ : state) {
        if (!Run({g_program, "--server", "127.0.0.1:9", "--device", "BRENLOW1"}, "fLogin")) {
            state.SkipWithError("the program did not reach its login");
        }
    }
}

BENCHMARK(BareMainWindow)->Unit(benchmark::kMillisecond)->Iterations(10);
BENCHMARK(BareUnfilledWindow)->Unit(benchmark::kMillisecond)->Iterations(10);
BENCHMARK(LaunchToLogin)->Unit(benchmark::kMillisecond)->Iterations(10);

}  // namespace

int main(int argc, char** argv) {
    if (!std::getenv("DISPLAY")) {
        std::fprintf(stderr, "start-up benchmark: no X display (run it under xvfb-run -a)\n");
        return 0;
    }
    g_program = KAZ_PROGRAM;
    g_bare = KAZ_BARE_WINDOW;
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
