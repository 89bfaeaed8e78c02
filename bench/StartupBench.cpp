// Start-up: from launch to the login window painted on screen, beside a bare Qt main window
// filling the screen as the program's does, in one run. Needs an X display of the size screen_bench
// uses (xvfb-run -a -s "-screen 0 2560x1600x24 -noreset"); both programs end themselves once
// painted, so each sample is a whole process lifetime.
#include <benchmark/benchmark.h>
#include <spawn.h>
#include <sys/wait.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

extern char** environ;

namespace {

std::string g_program;  // the kaz program
std::string g_bare;     // the bare window

bool RunOnce(const std::vector<std::string>& arguments, const std::string& quitWhenPainted) {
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

// One whole process, timed. An X server without -noreset starts afresh each time its last
// client leaves and refuses connections meanwhile: a process that could not connect is started
// again, and only the run that reached its paint is timed.
bool Run(benchmark::State& state, const std::vector<std::string>& arguments,
         const std::string& quitWhenPainted) {
    for (int attempt = 0; attempt < 5; ++attempt) {
        const auto start = std::chrono::steady_clock::now();
        if (RunOnce(arguments, quitWhenPainted)) {
            state.SetIterationTime(
                std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
            return true;
        }
    }
    return false;
}

void BareMainWindow(benchmark::State& state) {
    for (auto _ : state) {
        if (!Run(state, {g_bare}, "")) state.SkipWithError("the bare window did not start");
    }
}

// The same window left at the size showMaximized() gives it without a window manager (200x100):
// the yardstick as it was measured before it filled the screen.
void BareUnfilledWindow(benchmark::State& state) {
    for (auto _ : state) {
        if (!Run(state, {g_bare, "--unfilled"}, ""))
            state.SkipWithError("the bare window did not start");
    }
}

// The built-in configuration passes through by itself; the server need not answer.
void LaunchToLogin(benchmark::State& state) {
    for (auto _ : state) {
        if (!Run(state, {g_program, "--server", "127.0.0.1:9", "--device", "BRENLOW1"}, "fLogin")) {
            state.SkipWithError("the program did not reach its login");
        }
    }
}

BENCHMARK(BareMainWindow)->Unit(benchmark::kMillisecond)->Iterations(10)->UseManualTime();
BENCHMARK(BareUnfilledWindow)->Unit(benchmark::kMillisecond)->Iterations(10)->UseManualTime();
BENCHMARK(LaunchToLogin)->Unit(benchmark::kMillisecond)->Iterations(10)->UseManualTime();

}  // namespace

int main(int argc, char** argv) {
    if (!std::getenv("DISPLAY")) {
        std::fprintf(stderr,
                     "start-up benchmark: no X display (run it under xvfb-run -a -s \"-screen 0 "
                     "2560x1600x24 -noreset\")\n");
        return 0;
    }
    g_program = KAZ_PROGRAM;
    g_bare = KAZ_BARE_WINDOW;
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
