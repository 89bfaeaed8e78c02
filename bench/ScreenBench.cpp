// The real program as a user sees it: started on a virtual display (Xvfb) against a peer in
// this process that answers the login and the lookups and then a pre-made million-record reply,
// chunked as the bundled server sends it. Display is clicked with XTest and the list's region
// of the screen is watched until its rows are painted; `curl -o /dev/null` fetches the same
// reply from the same peer in the same run. Timings are printed with their ratios, never
// asserted.
//
//   build/bench/screen_bench [--program PATH] [--runs N] [--records N] [--shots DIR] [--keep]
//                            [--later | --first-ever] [NAME...]
//
// NAME is a report of the list printed by --list, or "keys" (type-ahead, Find and CSV export in
// a million-row list), "pdf" (Save as PDF of 5,000 rows) or "startup" (launch to the login
// beside a bare window); default: all of them. --shots
// saves screenshots (PPM) of each step; --keep keeps the work folder (program logs, files).
// A report's first Display in a program is timed, the report having been displayed once in an
// earlier run of the program (which remembers the size of its last reply), as on an earlier
// day; --first-ever times a first Display with nothing remembered. --later times a report's
// third Display in the same window instead: the reply displayed once before, then a short one,
// so that the list changes when the timed one is painted (a day's later Displays, with the
// memory of the earlier ones to draw on). Peak growth is counted from before the window opens,
// for --later from before the timed Display.
#include <dirent.h>
#include <fcntl.h>
#include <httplib.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fstream>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <sstream>
#include <stdexcept>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "AccountsRecords.h"
#include "FormCodec.h"
#include "SalesRecords.h"
#include "ScreenReplies.h"

// X11 last: its macros (None, Status, Bool) would clash with the names above.
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XShm.h>
#include <X11/extensions/XTest.h>
#include <X11/extensions/Xdamage.h>
#include <X11/keysym.h>
#include <sys/ipc.h>
#include <sys/shm.h>

extern char** environ;

namespace {

using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;

double Ms(Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }
void Sleep(int ms) { std::this_thread::sleep_for(milliseconds(ms)); }

struct Failure : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// ---- Child processes ----

// The children alive (Xvfb, the program, curl): ended if the benchmark is interrupted, so that
// no display or program outlives it.
constexpr int kMaxChildren = 16;
std::atomic<pid_t> gChildren[kMaxChildren];

void Remember(pid_t pid) {
    for (auto& slot : gChildren) {
        pid_t empty = 0;
        if (slot.compare_exchange_strong(empty, pid)) return;
    }
}

void Forget(pid_t pid) {
    for (auto& slot : gChildren) {
        pid_t held = pid;
        if (slot.compare_exchange_strong(held, 0)) return;
    }
}

// Asked to end first (Xvfb then removes its socket and lock), killed after two seconds.
extern "C" void EndChildrenAndLeave(int signal) {
    for (auto& slot : gChildren) {
        const pid_t pid = slot.load();
        if (pid > 0) ::kill(pid, SIGTERM);
    }
    bool ended[kMaxChildren] = {};
    for (int tick = 0; tick < 100; ++tick) {
        bool left = false;
        for (int i = 0; i < kMaxChildren; ++i) {
            const pid_t pid = gChildren[i].load();
            if (pid <= 0 || ended[i]) continue;
            ended[i] = ::waitpid(pid, nullptr, WNOHANG) != 0;
            left = left || !ended[i];
        }
        if (!left) break;
        const timespec pause{0, 20 * 1000 * 1000};
        ::nanosleep(&pause, nullptr);
    }
    for (int i = 0; i < kMaxChildren; ++i) {
        const pid_t pid = gChildren[i].load();
        if (pid > 0 && !ended[i]) ::kill(pid, SIGKILL);
    }
    ::_exit(128 + signal);
}

pid_t Spawn(const std::vector<std::string>& arguments, const std::vector<std::string>& extraEnv,
            const std::string& output) {
    // The extra variables replace inherited ones of the same name (the first of a name counts,
    // so a HOME appended after the inherited one would leave the program in the user's home).
    const auto named = [&extraEnv](const char* entry) {
        const std::string_view text(entry);
        const std::string_view name = text.substr(0, text.find('='));
        return std::any_of(extraEnv.begin(), extraEnv.end(), [name](const std::string& extra) {
            return extra.size() > name.size() && extra.compare(0, name.size(), name) == 0 &&
                   extra[name.size()] == '=';
        });
    };
    std::vector<std::string> environment;
    for (char** entry = environ; *entry; ++entry) {
        if (!named(*entry)) environment.emplace_back(*entry);
    }
    environment.insert(environment.end(), extraEnv.begin(), extraEnv.end());
    std::vector<char*> argv;
    for (const std::string& a : arguments) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    std::vector<char*> envp;
    for (std::string& e : environment) envp.push_back(e.data());
    envp.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, output.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                     0644);
    posix_spawn_file_actions_adddup2(&actions, 1, 2);
    pid_t pid = 0;
    const int failed = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    if (failed != 0) throw Failure("cannot start " + arguments[0] + ": " + std::strerror(failed));
    Remember(pid);
    return pid;
}

// Ends a child of ours: TERM, then KILL after a grace period.
void Stop(pid_t& pid) {
    if (pid <= 0) return;
    ::kill(pid, SIGTERM);
    bool ended = false;
    for (int i = 0; i < 100 && !ended; ++i) {
        ended = ::waitpid(pid, nullptr, WNOHANG) == pid;
        if (!ended) Sleep(20);
    }
    if (!ended) {
        ::kill(pid, SIGKILL);
        ::waitpid(pid, nullptr, 0);
    }
    Forget(pid);
    pid = 0;
}

// Waits for a child that ends by itself; its exit status.
int Wait(pid_t pid) {
    int status = 0;
    ::waitpid(pid, &status, 0);
    Forget(pid);
    return status;
}

// False once the child has ended; it is then reaped and its id cleared, so that nothing is
// sent later to a process that may have taken the number.
bool Running(pid_t& pid) {
    if (pid <= 0) return false;
    if (::waitpid(pid, nullptr, WNOHANG) == 0) return true;
    Forget(pid);
    pid = 0;
    return false;
}

std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// A "kB" line of /proc/PID/status, in bytes.
long StatusBytes(pid_t pid, const char* key) {
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    const std::size_t keyLength = std::strlen(key);
    while (std::getline(status, line)) {
        if (line.compare(0, keyLength, key) == 0 && line.size() > keyLength &&
            line[keyLength] == ':') {
            return std::atol(line.c_str() + keyLength + 1) * 1024;
        }
    }
    return -1;
}

// The process's CPU time so far, in clock ticks.
long CpuTicks(pid_t pid) {
    const std::string stat = ReadFile("/proc/" + std::to_string(pid) + "/stat");
    const std::size_t close = stat.rfind(')');
    if (close == std::string::npos) return -1;
    std::istringstream fields(stat.substr(close + 2));
    std::string field;
    long utime = 0;
    long stime = 0;
    for (int i = 3; i <= 15 && fields >> field; ++i) {
        if (i == 14) utime = std::atol(field.c_str());
        if (i == 15) stime = std::atol(field.c_str());
    }
    return utime + stime;
}

// The CPU time of all the process's threads so far, in nanoseconds (their schedstat); -1 when
// the process is gone.
long long CpuNanoseconds(pid_t pid) {
    const std::string tasks = "/proc/" + std::to_string(pid) + "/task";
    DIR* folder = ::opendir(tasks.c_str());
    if (!folder) return -1;
    long long total = 0;
    while (const dirent* entry = ::readdir(folder)) {
        if (entry->d_name[0] == '.') continue;
        total += std::atoll(ReadFile(tasks + "/" + entry->d_name + "/schedstat").c_str());
    }
    ::closedir(folder);
    return total;
}

// Sets the peak resident size back to the present one (Linux 4.0 on); false when refused.
bool ResetPeak(pid_t pid) {
    std::ofstream clear("/proc/" + std::to_string(pid) + "/clear_refs");
    clear << "5";
    clear.flush();
    return static_cast<bool>(clear);
}

// ---- The virtual display ----

struct Rect {
    int x = 0, y = 0, w = 0, h = 0;
    int CentreX() const { return x + w / 2; }
    int CentreY() const { return y + h / 2; }
    bool Meets(int ox, int oy, int ow, int oh) const {
        return ox < x + w && x < ox + ow && oy < y + h && y < oy + oh;
    }
};

constexpr int kScreenWidth = 2560;   // wide and tall: the status window, centred, stays clear
constexpr int kScreenHeight = 1600;  // of the report windows' lists at the top left

class VirtualDisplay {
  public:
    explicit VirtualDisplay(const std::string& logPath) {
        for (int n = 140; n < 200 && number_ < 0; ++n) {
            const std::string socket = "/tmp/.X11-unix/X" + std::to_string(n);
            const std::string lock = "/tmp/.X" + std::to_string(n) + "-lock";
            if (::access(socket.c_str(), F_OK) != 0 && ::access(lock.c_str(), F_OK) != 0)
                number_ = n;
        }
        if (number_ < 0) throw Failure("no free X display number in :140-:199");
        name_ = ":" + std::to_string(number_);
        pid_ = Spawn({"/usr/bin/Xvfb", name_, "-screen", "0",
                      std::to_string(kScreenWidth) + "x" + std::to_string(kScreenHeight) + "x24",
                      "-nolisten", "tcp"},
                     {}, logPath);
        const auto deadline = Clock::now() + std::chrono::seconds(15);
        while (!(display_ = XOpenDisplay(name_.c_str()))) {
            if (Clock::now() > deadline || !Running(pid_)) {
                Stop(pid_);
                throw Failure("Xvfb did not start on " + name_ + " (see " + logPath +
                              "; package xvfb)");
            }
            Sleep(50);
        }
        int event = 0, error = 0, major = 0, minor = 0;
        if (!XTestQueryExtension(display_, &event, &error, &major, &minor)) {
            throw Failure("the X server has no XTEST extension");
        }
        root_ = DefaultRootWindow(display_);
        // Every drawing on the screen, the program's windows included, is told on the root as
        // it happens: the screen is read only when something was drawn where it is watched.
        if (XDamageQueryExtension(display_, &damageEvent_, &error)) {
            damage_ = XDamageCreate(display_, root_, XDamageReportRawRectangles);
        } else {
            std::fprintf(stderr,
                         "the X server has no DAMAGE extension: the screen is polled "
                         "instead (every 4 ms while timing)\n");
        }
    }
    ~VirtualDisplay() {
        if (damage_) XDamageDestroy(display_, damage_);
        if (display_) XCloseDisplay(display_);
        Stop(pid_);
    }
    VirtualDisplay(const VirtualDisplay&) = delete;
    VirtualDisplay& operator=(const VirtualDisplay&) = delete;

    const std::string& Name() const { return name_; }
    ::Display* X() const { return display_; }
    ::Window Root() const { return root_; }

    void Click(int x, int y, unsigned button = 1) {
        XTestFakeMotionEvent(display_, -1, x, y, CurrentTime);
        XTestFakeButtonEvent(display_, button, True, CurrentTime);
        XTestFakeButtonEvent(display_, button, False, CurrentTime);
        XFlush(display_);
    }
    void Move(int x, int y) {
        XTestFakeMotionEvent(display_, -1, x, y, CurrentTime);
        XFlush(display_);
    }
    // A key by its keysym name ("Return", "Down", "F10", "a"), with modifiers held.
    void Key(const std::string& name, const std::vector<std::string>& modifiers = {}) {
        const KeySym sym = XStringToKeysym(name.c_str());
        if (sym == NoSymbol) throw Failure("no key named " + name);
        PressWith(sym, modifiers);
    }
    // Types text: letters, digits and a few signs; capitals with Shift.
    void Type(const std::string& text) {
        for (const char c : text) {
            KeySym sym = 0;
            std::vector<std::string> modifiers;
            if (c >= 'A' && c <= 'Z') {
                sym = XK_a + (c - 'A');
                modifiers.push_back("Shift_L");
            } else if (c == '/') {
                sym = XK_slash;
            } else if (c == '.') {
                sym = XK_period;
            } else if (c == '-') {
                sym = XK_minus;
            } else if (c == '_') {
                sym = XK_underscore;
                modifiers.push_back("Shift_L");
            } else if (c == ' ') {
                sym = XK_space;
            } else {
                sym = static_cast<KeySym>(static_cast<unsigned char>(c));
            }
            PressWith(sym, modifiers);
            Sleep(15);
        }
    }

    // Drops what was drawn so far: the drawing waited for next is one that comes after this.
    void ForgetDrawing() {
        XSync(display_, False);
        while (XPending(display_)) {
            XEvent event;
            XNextEvent(display_, &event);
        }
    }

    // Waits up to waitMs for a drawing that meets the area; true when one came. Without
    // DAMAGE, sleeps pollMs and says yes: the caller then reads the screen to know.
    bool Drawn(const Rect& area, int waitMs, int pollMs) {
        if (!damage_) {
            Sleep(std::min(pollMs, std::max(waitMs, 0)));
            return true;
        }
        const auto deadline = Clock::now() + milliseconds(std::max(waitMs, 0));
        bool met = false;
        for (;;) {
            while (XPending(display_)) {  // the queue first: a reply may have read them already
                XEvent event;
                XNextEvent(display_, &event);
                if (event.type != damageEvent_ + XDamageNotify) continue;
                const XRectangle& r = reinterpret_cast<const XDamageNotifyEvent&>(event).area;
                met = met || area.Meets(r.x, r.y, r.width, r.height);
            }
            if (met) return true;
            const auto left = std::chrono::ceil<milliseconds>(deadline - Clock::now()).count();
            if (left <= 0) return false;
            pollfd connection{ConnectionNumber(display_), POLLIN, 0};
            ::poll(&connection, 1, static_cast<int>(left));
        }
    }

  private:
    void PressWith(KeySym sym, const std::vector<std::string>& modifiers) {
        std::vector<KeyCode> held;
        for (const std::string& m : modifiers)
            held.push_back(XKeysymToKeycode(display_, XStringToKeysym(m.c_str())));
        const KeyCode code = XKeysymToKeycode(display_, sym);
        if (code == 0) throw Failure("the keyboard has no key for that sign");
        for (KeyCode m : held) XTestFakeKeyEvent(display_, m, True, CurrentTime);
        XTestFakeKeyEvent(display_, code, True, CurrentTime);
        XTestFakeKeyEvent(display_, code, False, CurrentTime);
        for (auto m = held.rbegin(); m != held.rend(); ++m)
            XTestFakeKeyEvent(display_, *m, False, CurrentTime);
        XFlush(display_);
    }

    int number_ = -1;
    std::string name_;
    pid_t pid_ = 0;
    ::Display* display_ = nullptr;
    ::Window root_ = 0;
    int damageEvent_ = 0;
    Damage damage_ = 0;  // none: the server has no DAMAGE
};

// A rectangle of the screen read through shared memory, when something was drawn in it.
class Grab {
  public:
    Grab(VirtualDisplay& display, Rect area) : display_(display), area_(area) {
        ::Display* x = display.X();
        const int screen = DefaultScreen(x);
        image_ =
            XShmCreateImage(x, DefaultVisual(x, screen), DefaultDepth(x, screen), ZPixmap, nullptr,
                            &shm_, static_cast<unsigned>(area.w), static_cast<unsigned>(area.h));
        if (!image_) throw Failure("XShmCreateImage failed");
        shm_.shmid = shmget(IPC_PRIVATE,
                            static_cast<std::size_t>(image_->bytes_per_line) *
                                static_cast<std::size_t>(image_->height),
                            IPC_CREAT | 0600);
        shm_.shmaddr = image_->data = static_cast<char*>(shmat(shm_.shmid, nullptr, 0));
        shm_.readOnly = False;
        XShmAttach(x, &shm_);
        XSync(x, False);
        shmctl(shm_.shmid, IPC_RMID, nullptr);  // gone once both sides detach
    }
    ~Grab() {
        XShmDetach(display_.X(), &shm_);
        XDestroyImage(image_);
        shmdt(shm_.shmaddr);
    }
    Grab(const Grab&) = delete;
    Grab& operator=(const Grab&) = delete;

    void Take() {
        XShmGetImage(display_.X(), display_.Root(), image_, area_.x, area_.y, AllPlanes);
    }
    std::uint32_t At(int x, int y) const {
        const auto* row = reinterpret_cast<const std::uint32_t*>(
            image_->data + static_cast<std::size_t>(y) * image_->bytes_per_line);
        return row[x] & 0xFFFFFF;
    }
    std::string Bytes() const { return std::string(Pixels()); }
    // Whether the picture differs from the one kept, which then becomes it. Compared and copied
    // in place: a fresh copy per frame would fault in megabytes of new pages while the program
    // being measured shares the cores.
    bool ChangedFrom(std::string& kept) const {
        const std::string_view now = Pixels();
        if (now == kept) return false;
        kept.assign(now.data(), now.size());
        return true;
    }
    const Rect& Area() const { return area_; }
    std::string_view Pixels() const {
        return std::string_view(image_->data, static_cast<std::size_t>(image_->bytes_per_line) *
                                                  static_cast<std::size_t>(image_->height));
    }
    // Writes the rectangle as a PPM picture (for --shots).
    void Save(const std::string& path) const {
        std::ofstream out(path, std::ios::binary);
        out << "P6\n" << area_.w << " " << area_.h << "\n255\n";
        for (int y = 0; y < area_.h; ++y) {
            for (int x = 0; x < area_.w; ++x) {
                const std::uint32_t p = At(x, y);
                const char rgb[3] = {static_cast<char>(p >> 16), static_cast<char>(p >> 8),
                                     static_cast<char>(p)};
                out.write(rgb, 3);
            }
        }
    }

  private:
    VirtualDisplay& display_;
    Rect area_;
    XImage* image_ = nullptr;
    XShmSegmentInfo shm_{};
};

constexpr std::uint32_t kCommandBlue = 0xC0E0FF;  // the background of every command label
constexpr std::uint32_t kWhite = 0xFFFFFF;

bool Dark(std::uint32_t p) {
    return ((p >> 16) & 0xFF) + ((p >> 8) & 0xFF) + (p & 0xFF) < 3 * 0x70;
}

// The topmost, then leftmost command label below the menu bar: a report's "Display" (the
// login's "Cancel" before the login). Empty when none shows.
std::optional<Rect> FirstCommand(const Grab& screen, int fromY) {
    const Rect& a = screen.Area();
    for (int y = fromY; y < a.h; ++y) {
        for (int x = 0; x < a.w; ++x) {
            if (screen.At(x, y) != kCommandBlue) continue;
            // Its first blue row is above the caption: the label's inner width and height.
            int right = x;
            while (right + 1 < a.w && screen.At(right + 1, y) == kCommandBlue) ++right;
            if (right - x < 20) continue;  // a stray pixel of a picture
            int bottom = y;
            while (bottom + 1 < a.h && screen.At(x, bottom + 1) == kCommandBlue) ++bottom;
            return Rect{x, y, right - x + 1, bottom - y + 1};
        }
    }
    return std::nullopt;
}

// The empty list under the commands: the white rectangle below the Display label.
std::optional<Rect> ListBelow(const Grab& screen, const Rect& display) {
    const Rect& a = screen.Area();
    const int x = display.x + 4;
    int y = display.y + display.h;
    while (y < a.h && screen.At(x, y) != kWhite) ++y;
    if (y >= a.h || y > display.y + display.h + 40) return std::nullopt;
    const int top = y;
    int bottom = top;
    while (bottom + 1 < a.h && screen.At(x, bottom + 1) == kWhite) ++bottom;
    const int middle = (top + bottom) / 2;
    int left = x;
    while (left > 0 && screen.At(left - 1, middle) == kWhite) --left;
    int right = x;
    while (right + 1 < a.w && screen.At(right + 1, middle) == kWhite) ++right;
    if (bottom - top < 60 || right - left < 200) return std::nullopt;
    return Rect{left, top, right - left + 1, bottom - top + 1};
}

int DarkPixels(const Grab& g) {
    int count = 0;
    for (int y = 0; y < g.Area().h; ++y)
        for (int x = 0; x < g.Area().w; ++x) count += Dark(g.At(x, y)) ? 1 : 0;
    return count;
}

// ---- The peer ----

constexpr std::size_t kPieceBytes = 64 * 1024;  // the bundled server's streamed piece

class Peer {
  public:
    Peer() {
        server_.set_keep_alive_timeout(5);
        server_.Post(".*", [this](const httplib::Request& req, httplib::Response& res,
                                  const httplib::ContentReader& reader) {
            std::string body;
            reader([&body](const char* data, std::size_t length) {
                body.append(data, length);
                return true;
            });
            std::string action;
            if (auto fields = form::Decode(body)) {
                for (const auto& [name, value] : *fields)
                    if (name == "akShun") action = value;
            }
            std::shared_ptr<const std::string> reply;
            {
                const std::lock_guard<std::mutex> lock(mutex_);
                seen_.push_back(action);
                bodies_[action] = body;
                const auto found = replies_.find(action);
                if (found != replies_.end()) reply = found->second;
            }
            if (action == "LogMeIn") {
                res.set_content("999S", "text/plain");  // every menu shows
                return;
            }
            if (!reply) {
                res.set_content("ACK", "text/plain");
                return;
            }
            // Long replies go out chunked, a piece at a time, as the server streams them.
            res.set_chunked_content_provider(
                "text/plain", [reply](std::size_t offset, httplib::DataSink& sink) {
                    if (offset >= reply->size()) {
                        sink.done();
                        return true;
                    }
                    return sink.write(reply->data() + offset,
                                      std::min(kPieceBytes, reply->size() - offset));
                });
            (void)req;
        });
        port_ = server_.bind_to_any_port("127.0.0.1");
        if (port_ <= 0) throw Failure("the peer cannot bind 127.0.0.1");
        thread_ = std::thread([this] { server_.listen_after_bind(); });
        while (!server_.is_running()) Sleep(1);
    }
    ~Peer() {
        server_.stop();
        thread_.join();
    }
    int Port() const { return port_; }
    void Answer(const std::string& action, std::shared_ptr<const std::string> reply) {
        const std::lock_guard<std::mutex> lock(mutex_);
        replies_[action] = std::move(reply);
    }
    void Forget() {
        const std::lock_guard<std::mutex> lock(mutex_);
        replies_.clear();
        seen_.clear();
    }
    std::string BodyOf(const std::string& action) {
        const std::lock_guard<std::mutex> lock(mutex_);
        const auto found = bodies_.find(action);
        return found == bodies_.end() ? std::string() : found->second;
    }
    std::string Seen() {
        const std::lock_guard<std::mutex> lock(mutex_);
        std::string text;
        for (const std::string& a : seen_) text += (text.empty() ? "" : " ") + a;
        return text;
    }

  private:
    httplib::Server server_;
    std::thread thread_;
    int port_ = 0;
    std::mutex mutex_;
    std::map<std::string, std::shared_ptr<const std::string>> replies_;
    std::map<std::string, std::string> bodies_;
    std::vector<std::string> seen_;
};

// curl fetching the reply as the program asked for it; its own transfer time, in ms.
double CurlOnce(int port, const std::string& body, const std::string& work) {
    const std::string bodyFile = work + "/curl-body";
    std::ofstream(bodyFile, std::ios::binary) << body;
    const std::string out = work + "/curl.out";
    const int status = Wait(Spawn(
        {"/usr/bin/curl", "-s", "-S", "-o", "/dev/null", "-w", "%{time_total}", "--data-binary",
         "@" + bodyFile, "-H", "Content-Type: application/x-www-form-urlencoded",
         "http://127.0.0.1:" + std::to_string(port) + "/do-it.php"},
        {}, out));
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
        throw Failure("curl failed: " + ReadFile(out) + " (package curl)");
    return std::atof(ReadFile(out).c_str()) * 1000.0;
}

double Median(std::vector<double> v) {
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    return v.size() % 2 ? v[v.size() / 2] : (v[v.size() / 2 - 1] + v[v.size() / 2]) / 2;
}

// ---- The program driven ----

struct Options {
    std::string program;
    std::string work;
    std::string shots;
    int runs = 3;
    std::size_t records = 1'000'000;
    bool keep = false;       // the work folder (logs, exports) stays
    bool later = false;      // a report's third Display is timed, not its first
    bool firstEver = false;  // no earlier run of the program has displayed the report
};

// The menu path of a window: the menu's place on the bar (File is 0, as an administrator
// sees it) and the item's place in it.
struct MenuPath {
    int menu;
    int item;
};

class Session {
  public:
    Session(VirtualDisplay& display, Peer& peer, const Options& options, const std::string& tag)
        : display_(display), options_(options), tag_(tag) {
        const std::string home = options.work + "/home";
        ::mkdir(home.c_str(), 0700);
        log_ = options.work + "/kaz-" + tag + ".log";
        pid_ = Spawn({options.program, "--server", "127.0.0.1:" + std::to_string(peer.Port())},
                     {"DISPLAY=" + display.Name(), "HOME=" + home, "QT_QPA_PLATFORM=xcb",
                      "XDG_RUNTIME_DIR=" + home},
                     log_);
    }
    ~Session() { Stop(pid_); }
    Session(const Session&) = delete;
    Session& operator=(const Session&) = delete;

    pid_t Pid() const { return pid_; }
    bool Alive() { return Running(pid_); }

    Grab& Screen() {
        if (!screen_)
            screen_ = std::make_unique<Grab>(display_, Rect{0, 0, kScreenWidth, kScreenHeight});
        screen_->Take();
        return *screen_;
    }
    void Shot(const std::string& name) {
        if (options_.shots.empty()) return;
        Screen().Save(options_.shots + "/" + tag_ + "-" + name + ".ppm");
    }

    // Waits until the login's command shows, types the user and the password.
    void LogIn() {
        WaitFor("the login window", 30000,
                [this] { return FirstCommand(Screen(), 0).has_value(); });
        Sleep(200);
        display_.Type("SYSTEM");
        display_.Key("Return");
        display_.Type("SYS123");
        display_.Key("Return");
        WaitFor("the login to close", 15000,
                [this] { return !FirstCommand(Screen(), 0).has_value(); });
        Sleep(300);
    }

    // Opens a window through the menu bar with the keyboard: File, Right to the menu, Down to
    // the item, Enter; then waits for its Display and its empty list.
    void Open(const std::string& caption, MenuPath path) {
        display_.Click(20, 8);
        Sleep(300);
        for (int i = 0; i < path.menu; ++i) {
            display_.Key("Right");
            Sleep(60);
        }
        for (int i = 0; i < path.item; ++i) {
            display_.Key("Down");
            Sleep(40);
        }
        Shot("menu");
        display_.Key("Return");
        std::optional<Rect> command;
        WaitFor("the window \"" + caption + "\" (no Display command showed after its menu item)",
                15000, [&] {
                    command = FirstCommand(Screen(), 20);
                    return command.has_value();
                });
        Sleep(400);  // its lookups answered and painted
        command = FirstCommand(Screen(), 20);
        if (!command) throw Failure("the window \"" + caption + "\" closed by itself");
        display_button_ = *command;
        const std::optional<Rect> list = ListBelow(Screen(), *command);
        if (!list) {
            Shot("nolist");
            throw Failure("the window \"" + caption + "\" shows no empty list under Display");
        }
        list_ = *list;
        Shot("open");
    }

    Rect DisplayButton() const { return display_button_; }
    Rect List() const { return list_; }
    VirtualDisplay& Display() { return display_; }

    // A click into a criterion's field, counted up from the commands (1: the row just
    // above them); the rows stand 45 pixels apart.
    void ClickCriterion(int rowsUp) {
        display_.Click(display_button_.x + display_button_.w + 150,
                       display_button_.y - 26 - 45 * (rowsUp - 1));
        Sleep(300);
    }

    // Acts, then watches the list until its rows are painted and it has stayed the same with
    // the program idle for a while; returns the time from the act to the last change, in ms.
    // The list is read when something is drawn in it, so that the watching takes no CPU from
    // the program while it receives.
    double UntilRowsPainted(const std::function<void()>& act, int timeoutMs = 180000) {
        Grab list(display_, list_);
        display_.ForgetDrawing();
        list.Take();
        std::string before = list.Bytes();
        const auto start = Clock::now();
        act();
        auto lastChange = start;  // of the pixels: what the user sees
        auto lastBusy = start;    // of the program's CPU time
        bool changed = false;
        long ticks = CpuTicks(pid_);
        auto ticksAt = Clock::now();
        for (;;) {
            // Up to the next CPU sample at most.
            const auto sampleIn =
                std::chrono::ceil<milliseconds>(ticksAt + milliseconds(200) - Clock::now());
            if (display_.Drawn(list_, static_cast<int>(sampleIn.count()), 4)) {
                list.Take();
                if (list.ChangedFrom(before)) {
                    lastChange = Clock::now();
                    changed = true;
                }
            }
            const auto now = Clock::now();
            if (!Running(pid_)) throw Failure("the program ended (see " + log_ + ")");
            if (Ms(now - start) > timeoutMs) throw Failure("the list did not settle in time");
            if (!changed && Ms(now - start) > 20000 && Ms(now - lastBusy) > 5000)
                throw Failure("nothing happened in the list (a criterion missing?)");
            if (Ms(now - ticksAt) >= 200) {
                const long t = CpuTicks(pid_);
                if (t - ticks > 2) lastBusy = now;
                ticks = t;
                ticksAt = now;
            }
            // Settled: a still list for 800 ms with the program idle meanwhile.
            if (changed && Ms(now - std::max(lastChange, lastBusy)) > 800) {
                if (DarkPixels(list) < 50) throw Failure("the list settled with no rows");
                return Ms(lastChange - start);
            }
        }
    }

    // Acts, then waits until the program has used no CPU time for 500 ms; the time to its last
    // busy moment (sampled every 20 ms), in ms.
    // Busy: a fifth of a core or more over a 5 ms sample, so that a timer's tick (the main
    // window's clock) does not count as work going on.
    double UntilIdle(const std::function<void()>& act) {
        constexpr int kSampleMs = 5;
        constexpr long long kBusyNs = kSampleMs * 1'000'000LL / 5;
        const auto start = Clock::now();
        act();
        long long used = CpuNanoseconds(pid_);
        auto lastBusy = start;
        for (;;) {
            Sleep(kSampleMs);
            const auto now = Clock::now();
            const long long u = CpuNanoseconds(pid_);
            if (u - used >= kBusyNs) lastBusy = now;
            used = u;
            if (!Running(pid_)) throw Failure("the program ended (see " + log_ + ")");
            if (Ms(now - start) > 180000) throw Failure("the program stayed busy");
            if (Ms(now - lastBusy) > 500) return Ms(lastBusy - start);
        }
    }

    // Waits until the program has been idle for a while (lookups, paints).
    void Idle(int quietMs = 500) {
        long ticks = CpuTicks(pid_);
        auto quietSince = Clock::now();
        const auto deadline = Clock::now() + std::chrono::seconds(60);
        while (Clock::now() < deadline) {
            Sleep(100);
            const long t = CpuTicks(pid_);
            if (t - ticks > 1) quietSince = Clock::now();
            ticks = t;
            if (Ms(Clock::now() - quietSince) >= quietMs) return;
        }
    }

    // Waits until the screen shows something: looked at again each time something is drawn.
    void WaitFor(const std::string& what, int timeoutMs, const std::function<bool()>& done) {
        const auto deadline = Clock::now() + milliseconds(timeoutMs);
        const Rect screen{0, 0, kScreenWidth, kScreenHeight};
        while (!done()) {
            do {
                if (!Running(pid_)) throw Failure("the program ended waiting for " + what);
                if (Clock::now() > deadline) {
                    Shot("timeout");
                    throw Failure("timed out waiting for " + what);
                }
            } while (!display_.Drawn(screen, 200, 20));
        }
    }

  private:
    VirtualDisplay& display_;
    const Options& options_;
    std::string tag_;
    std::string log_;
    pid_t pid_ = 0;
    std::unique_ptr<Grab> screen_;
    Rect display_button_;
    Rect list_;
};

// ---- The reports ----

struct Report {
    const char* name;     // what the command line calls it
    const char* caption;  // for messages
    const char* action;
    MenuPath menu;
    std::function<std::string(std::size_t)> reply;
    // Before Display: what a user sets (a writer's choice).
    std::function<void(Session&)> before;
    // After Display, when Display alone does not list the rows (a cashier's choice): brings
    // the choice up to the Enter that makes it, which is timed.
    std::function<void(Session&)> after;
};

// Chooses the first writer of a choice that has none yet (the third row above the commands):
// its list opened with a click, the first entry taken with the keyboard.
void OfferFirstWriter(Session& s) {
    s.ClickCriterion(3);
    s.Display().Key("Home");
    Sleep(200);
}

void ChooseFirstWriter(Session& s) {
    OfferFirstWriter(s);
    s.Display().Key("Return");
    Sleep(300);
}

// Types a writer code into an editable choice.
void TypeWriter(Session& s) {
    s.ClickCriterion(3);
    s.Display().Type("1001");
    Sleep(200);
}

const std::vector<Report>& Reports() {
    using namespace screenReplies;
    static const std::vector<Report> reports = {
        {"TransReview13",
         "Manager:Transaction Review (13 writers)",
         "TransactionReview",
         {2, 4},
         [](std::size_t n) { return TransReview(n, 13); },
         {},
         {}},
        {"TransReview100",
         "Manager:Transaction Review (100 writers)",
         "TransactionReview",
         {2, 4},
         [](std::size_t n) { return TransReview(n, 100); },
         {},
         {}},
        {"DetailedWinnings",
         "Detailed Payouts Report",
         "DetailedWinnings3",
         {1, 6},
         Winnings,
         {},
         {}},
        {"SecondChance", "Second Chance Winnings", "SecondChance3", {1, 7}, Winnings, {}, {}},
        {"GameSummary", "Reports:Game Summary", "GameSummary", {4, 2}, GameSummary, {}, {}},
        {"CashierSales",
         "Cashier Sales Report",
         "CashierSalesReport2",
         {4, 4},
         CashierSales,
         ChooseFirstWriter,
         {}},
        {"TopUp", "Top Up Report", "TopUpReport2", {4, 5}, TopUp, {}, {}},
        {"CashierTime", "Cashier Time Report", "ListTimes", {4, 6}, Times, {}, OfferFirstWriter},
        {"Accountant",
         "Accountant Report",
         "CashierSalesReport",
         {4, 7},
         Accountant,
         TypeWriter,
         {}},
        {"AccountTransactions",
         "Account Transaction Report",
         "ListTrans",
         {4, 3},
         [](std::size_t n) { return Generic(accounts::trans::Record(), n); },
         {},
         {}},
        {"AccountBalances",
         "Account Balance Report",
         "ListAccounts2",
         {4, 8},
         [](std::size_t n) { return Generic(accounts::balance::Record(), n); },
         {},
         {}},
        {"WriterBalances",
         "Writer Balances",
         "ListCredits",
         {4, 9},
         [](std::size_t n) { return Generic(accounts::credit::Record(), n); },
         {},
         {}},
        {"Authorizations",
         "List Authorizations",
         "ListAuth",
         {3, 1},
         [](std::size_t n) { return Generic(accounts::auth::Record(), n); },
         {},
         {}},
        {"Reconcile",
         "Reconcile Writer Deposits",
         "ListRec",
         {1, 9},
         [](std::size_t n) { return Generic(accounts::deposit::Record(), n); },
         {},
         {}},
        {"CasinoGameStats",
         "Casino Game Stats",
         "GameStats",
         {4, 0},
         [](std::size_t n) { return Generic(sales::gameStats::Record(), n); },
         {},
         {}},
        {"CashBack",
         "Cash Back Promotion",
         "CashBack",
         {4, 1},
         [](std::size_t n) { return Generic(sales::cashBack::Record(), n); },
         {},
         {}},
    };
    return reports;
}

// One report: fresh program per run, so that each run's peak is its own.
void MeasureReport(VirtualDisplay& display, Peer& peer, const Options& options, const Report& r) {
    const auto built = Clock::now();
    auto reply = std::make_shared<const std::string>(r.reply(options.records));
    std::fprintf(stderr, "%s: reply of %.1f MB built in %.1f s\n", r.name,
                 static_cast<double>(reply->size()) / 1e6, Ms(Clock::now() - built) / 1000);
    const auto shortReply = std::make_shared<const std::string>(r.reply(options.later ? 3 : 0));
    peer.Forget();
    peer.Answer(r.action, reply);
    peer.Answer("ListWriters", std::make_shared<const std::string>(screenReplies::WriterList()));
    // A report listed by a later choice: Display's exchange and walk until the program is idle,
    // then the choice until the rows are painted.
    const auto displayed = [&r](Session& s) {
        const Rect button = s.DisplayButton();
        const auto click = [&] { s.Display().Click(button.CentreX(), button.CentreY()); };
        if (!r.after) return s.UntilRowsPainted(click);
        const double ms = s.UntilIdle(click);
        r.after(s);
        return ms + s.UntilRowsPainted([&] { s.Display().Key("Return"); });
    };
    // What the program remembers between its runs: the size of each report's last reply.
    const std::string state = options.work + "/home/.config/kaz/kaz-state.ini";
    if (!options.firstEver) {
        // The report displayed once in an earlier run of the program, as on an earlier day.
        Session s(display, peer, options, std::string(r.name) + "-earlier");
        s.LogIn();
        s.Open(r.caption, r.menu);
        if (r.before) r.before(s);
        s.Idle();
        displayed(s);
    }
    std::vector<double> clicks, curls, growths;
    for (int run = 0; run < options.runs; ++run) {
        if (options.firstEver) std::remove(state.c_str());
        {
            Session s(display, peer, options, std::string(r.name) + "-" + std::to_string(run));
            s.LogIn();
            s.Idle();
            // From before the window opens: what it makes ready for the reply counts too.
            bool reset = ResetPeak(s.Pid());
            long before = reset ? StatusBytes(s.Pid(), "VmRSS") : StatusBytes(s.Pid(), "VmHWM");
            s.Open(r.caption, r.menu);
            if (r.before) r.before(s);
            s.Idle();
            if (options.later) {
                displayed(s);
                peer.Answer(r.action, shortReply);
                displayed(s);
                peer.Answer(r.action, reply);
                s.Idle();
                reset = ResetPeak(s.Pid());
                before = reset ? StatusBytes(s.Pid(), "VmRSS") : StatusBytes(s.Pid(), "VmHWM");
            }
            const double ms = displayed(s);
            const long peak = StatusBytes(s.Pid(), "VmHWM");
            s.Shot("rows");
            clicks.push_back(ms);
            growths.push_back(static_cast<double>(peak - before));
        }
        const std::string body = peer.BodyOf(r.action);
        if (body.empty()) throw Failure("the program never asked for " + std::string(r.action));
        curls.push_back(CurlOnce(peer.Port(), body, options.work));
        std::fprintf(stderr, "  run %d: click to rows %.0f ms, curl %.0f ms, peak growth %.1f MB\n",
                     run, clicks.back(), curls.back(), growths.back() / 1e6);
    }
    const double click = Median(clicks);
    const double curl = Median(curls);
    const double growth = Median(growths);
    const double replyBytes = static_cast<double>(reply->size());
    std::printf(
        "%-20s %8.1f MB  click to rows %8.0f ms  curl %6.0f ms  ratio %5.1fx (goal <= 5x)"
        "  peak growth %7.1f MB = %4.2fx the reply (goal <= 1.5x)%s\n",
        r.name, replyBytes / 1e6, click, curl, click / curl, growth / 1e6, growth / replyBytes,
        options.later ? "  (third Display)" : "");
    std::fflush(stdout);
}

// ---- Keys, export and PDF in the account balance listing (no action on a row's click) ----

const Report& Balances() {
    for (const Report& r : Reports())
        if (std::string(r.name) == "AccountBalances") return r;
    throw Failure("no account balance report");
}

bool Exists(const std::string& path) {
    struct stat info {};
    return ::stat(path.c_str(), &info) == 0;
}

// Opens the listing over a reply of that many records and displays it; the first row chosen
// with a click, so that the keys go to the list.
void ShowBalances(Session& s, Peer& peer, std::size_t records, const Options& options) {
    const Report& r = Balances();
    auto reply = std::make_shared<const std::string>(r.reply(records));
    peer.Forget();
    peer.Answer(r.action, reply);
    (void)options;
    s.LogIn();
    s.Open(r.caption, r.menu);
    s.Idle();
    const Rect button = s.DisplayButton();
    s.UntilRowsPainted([&] { s.Display().Click(button.CentreX(), button.CentreY()); });
    const Rect list = s.List();
    s.UntilRowsPainted([&] { s.Display().Click(list.x + 120, list.y + 60); });
}

// Chooses an entry of the list's own menu (Shift+F10) by its place, then the file dialog
// that follows takes the path typed over its suggestion.
void MenuToFileDialog(Session& s, int entry, const std::string& path) {
    s.Display().Key("F10", {"Shift_L"});
    Sleep(400);
    for (int i = 0; i <= entry; ++i) {
        s.Display().Key("Down");
        Sleep(60);
    }
    s.Shot("listmenu");
    s.Display().Key("Return");
    Sleep(1200);  // the file dialog shows
    s.Idle(300);
    s.Display().Key("a", {"Control_L"});
    s.Display().Type(path);
    Sleep(300);
    s.Shot("filedialog");
}

// From Enter in the file dialog to the file complete under its name (both the export and the
// PDF write beside it and rename when done); then the message that follows is closed.
double UntilFileComplete(Session& s, const std::string& path) {
    const auto start = Clock::now();
    s.Display().Key("Return");
    while (!Exists(path)) {
        if (!s.Alive()) throw Failure("the program ended while writing " + path);
        if (Ms(Clock::now() - start) > 300000) throw Failure("no file at " + path);
        Sleep(2);
    }
    const double ms = Ms(Clock::now() - start);
    Sleep(500);
    s.Idle(300);
    s.Display().Key("Return");  // the message saying where it went
    Sleep(300);
    s.Idle(300);
    return ms;
}

double Run(const std::vector<std::string>& command, const std::string& output,
           const std::vector<std::string>& extraEnv = {}) {
    const auto start = Clock::now();
    const int status = Wait(Spawn(command, extraEnv, output));
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
        throw Failure(command[0] + " failed: " + ReadFile(output));
    return Ms(Clock::now() - start);
}

void MeasureKeysAndExport(VirtualDisplay& display, Peer& peer, const Options& options) {
    Session s(display, peer, options, "keys");
    ShowBalances(s, peer, options.records, options);
    std::vector<double> typeAhead, find, exports, dds;
    for (int run = 0; run < options.runs; ++run) {
        // A letter no row begins with: the whole list is searched before Down moves a row.
        typeAhead.push_back(s.UntilRowsPainted([&] {
            s.Display().Key("z");
            s.Display().Key("Down");
        }));
        // Find from the top for the last record's name.
        s.UntilRowsPainted([&] { s.Display().Key("Home", {"Control_L"}); });
        s.Display().Key("f", {"Control_L"});
        Sleep(600);
        s.Idle(300);
        s.Display().Key("a", {"Control_L"});
        s.Display().Type("NAME " + std::to_string(options.records - 1));
        Sleep(200);
        s.Shot("find");
        find.push_back(s.UntilRowsPainted([&] { s.Display().Key("Return"); }));
    }
    for (int run = 0; run < options.runs; ++run) {
        const std::string path = options.work + "/export-" + std::to_string(run) + ".csv";
        MenuToFileDialog(s, 3, path);  // Copy, Find..., Find Next, Export to CSV...
        exports.push_back(UntilFileComplete(s, path));
        dds.push_back(Run({"/bin/dd", "if=" + path, "of=" + path + ".dd", "bs=1M", "conv=fsync"},
                          options.work + "/dd.out"));
        std::fprintf(stderr, "  export %d: %.0f ms, dd %.0f ms, %.1f MB\n", run, exports.back(),
                     dds.back(), static_cast<double>(ReadFile(path).size()) / 1e6);
    }
    std::printf(
        "%-20s type-ahead (no row matches, whole list searched) %6.0f ms;"
        " Find of the last row %6.0f ms\n",
        "keys", Median(typeAhead), Median(find));
    std::printf(
        "%-20s CSV export of %zu rows %6.0f ms; dd conv=fsync of the same bytes %5.0f ms;"
        " ratio %4.1fx\n",
        "csv", options.records, Median(exports), Median(dds), Median(exports) / Median(dds));
    std::fflush(stdout);
}

void MeasurePdf(VirtualDisplay& display, Peer& peer, const Options& options) {
    constexpr std::size_t kRows = 5000;
    const std::string records = options.work + "/pdf-records";
    {
        const std::string reply = Balances().reply(kRows);
        std::ofstream(records, std::ios::binary) << reply.substr(3);
    }
    Session s(display, peer, options, "pdf");
    ShowBalances(s, peer, kRows, options);
    std::vector<double> saves, bares;
    for (int run = 0; run < options.runs; ++run) {
        const std::string path = options.work + "/saved-" + std::to_string(run) + ".pdf";
        // Copy, Find..., Find Next, Export to CSV..., Save as PDF...
        MenuToFileDialog(s, 4, path);
        saves.push_back(UntilFileComplete(s, path));
        const std::string bare = options.work + "/bare-" + std::to_string(run) + ".pdf";
        const std::string out = options.work + "/bare.out";
        Run({KAZ_BARE_PDF, records, bare, "-platform", "offscreen"}, out,
            {"XDG_RUNTIME_DIR=" + options.work + "/home"});
        // Its last line is the time; Qt may have warned before it.
        const std::string said = ReadFile(out);
        const std::size_t lastLine =
            said.find_last_of('\n', said.size() >= 2 ? said.size() - 2 : 0);
        bares.push_back(
            std::atof(said.c_str() + (lastLine == std::string::npos ? 0 : lastLine + 1)));
        std::fprintf(stderr, "  pdf %d: %.0f ms (%.0f kB), bare QPrinter %.0f ms (%.0f kB)\n", run,
                     saves.back(), static_cast<double>(ReadFile(path).size()) / 1e3, bares.back(),
                     static_cast<double>(ReadFile(bare).size()) / 1e3);
    }
    std::printf(
        "%-20s Save as PDF of %zu rows %6.0f ms; bare QPrinter, same lines %6.0f ms;"
        " ratio %4.1fx\n",
        "pdf", kRows, Median(saves), Median(bares), Median(saves) / Median(bares));
    std::fflush(stdout);
}

// Start-up: launch to the login painted (the program ends itself then, KAZ_QUIT_WHEN_PAINTED)
// beside a bare maximised Qt window ending when painted; whole process lifetimes.
void MeasureStartup(VirtualDisplay& display, const Options& options) {
    const std::vector<std::string> env = {"DISPLAY=" + display.Name(), "QT_QPA_PLATFORM=xcb",
                                          "HOME=" + options.work + "/home",
                                          "XDG_RUNTIME_DIR=" + options.work + "/home"};
    std::vector<std::string> kazEnv = env;
    kazEnv.push_back("KAZ_QUIT_WHEN_PAINTED=fLogin");
    const std::string out = options.work + "/startup.out";
    // The bare window fills the screen as the program's main window does; unfilled, it stays at
    // the 200x100 that showMaximized() gives without a window manager (the earlier yardstick).
    std::vector<double> bare, unfilled, kaz;
    for (int run = 0; run < std::max(options.runs, 9); ++run) {
        bare.push_back(Run({KAZ_BARE_WINDOW}, out, env));
        unfilled.push_back(Run({KAZ_BARE_WINDOW, "--unfilled"}, out, env));
        kaz.push_back(
            Run({options.program, "--server", "127.0.0.1:9", "--device", "BRENLOW1"}, out, kazEnv));
    }
    std::printf(
        "%-20s launch to login painted %5.0f ms; bare maximised window %5.0f ms;"
        " ratio %4.2fx (unfilled bare window %5.0f ms, %4.2fx)\n",
        "startup", Median(kaz), Median(bare), Median(kaz) / Median(bare), Median(unfilled),
        Median(kaz) / Median(unfilled));
    std::fflush(stdout);
}

}  // namespace

int main(int argc, char** argv) {
    Options options;
    options.program = KAZ_PROGRAM;
    std::vector<std::string> names;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        if (a == "--program" && i + 1 < argc) {
            options.program = argv[++i];
        } else if (a == "--runs" && i + 1 < argc) {
            options.runs = std::max(1, std::atoi(argv[++i]));
        } else if (a == "--records" && i + 1 < argc) {
            options.records = static_cast<std::size_t>(std::atol(argv[++i]));
        } else if (a == "--shots" && i + 1 < argc) {
            options.shots = argv[++i];
        } else if (a == "--keep") {
            options.keep = true;
        } else if (a == "--later") {
            options.later = true;
        } else if (a == "--first-ever") {
            options.firstEver = true;
        } else if (a == "--list") {
            for (const Report& r : Reports()) std::printf("%s\n", r.name);
            std::printf("keys\npdf\nstartup\n");
            return 0;
        } else if (a.rfind("--", 0) == 0) {
            std::fprintf(stderr, "unknown option %s\n", a.c_str());
            return 2;
        } else {
            names.push_back(a);
        }
    }
    std::signal(SIGPIPE, SIG_IGN);
    std::signal(SIGINT, EndChildrenAndLeave);
    std::signal(SIGTERM, EndChildrenAndLeave);
    std::signal(SIGHUP, EndChildrenAndLeave);
    char work[] = "/tmp/kaz-screen-XXXXXX";
    if (!mkdtemp(work)) {
        std::perror("mkdtemp");
        return 1;
    }
    options.work = work;
    int failures = 0;
    try {
        VirtualDisplay display(options.work + "/xvfb.log");
        Peer peer;
        std::fprintf(stderr, "display %s, peer 127.0.0.1:%d, work folder %s\n",
                     display.Name().c_str(), peer.Port(), work);
        const auto chosen = [&names](const std::string& name) {
            return names.empty() || std::find(names.begin(), names.end(), name) != names.end();
        };
        const auto attempt = [&](const std::string& name, const std::function<void()>& measure) {
            if (!chosen(name)) return;
            try {
                measure();
            } catch (const Failure& failure) {
                ++failures;
                std::printf("%-20s FAILED: %s (asked: %s)\n", name.c_str(), failure.what(),
                            peer.Seen().c_str());
                std::fflush(stdout);
            }
        };
        for (const Report& r : Reports())
            attempt(r.name, [&] { MeasureReport(display, peer, options, r); });
        attempt("keys", [&] { MeasureKeysAndExport(display, peer, options); });
        attempt("pdf", [&] { MeasurePdf(display, peer, options); });
        attempt("startup", [&] { MeasureStartup(display, options); });
    } catch (const Failure& failure) {
        std::fprintf(stderr, "screen bench: %s (logs in %s)\n", failure.what(), work);
        return 1;
    }
    if (failures == 0 && !options.keep) {
        Run({"/bin/rm", "-rf", work}, "/dev/null");
    } else {
        std::fprintf(stderr, "logs and files kept in %s\n", work);
    }
    return failures == 0 ? 0 : 1;
}
