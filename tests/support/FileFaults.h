// Files that cannot be written whole: while a FileSizeLimit lives, no file of the process may
// grow past a few bytes, so a write fails part way as on a full disk (root included, which a
// read-only folder would not stop).
#pragma once

#include <sys/resource.h>
#include <unistd.h>

#include <QTemporaryDir>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <string>

class FileSizeLimit {
  public:
    explicit FileSizeLimit(rlim_t bytes) {
        getrlimit(RLIMIT_FSIZE, &saved_);
        // Past the limit a write fails with an error instead of ending the process.
        previous_ = std::signal(SIGXFSZ, SIG_IGN);
        rlimit limit = saved_;
        limit.rlim_cur = bytes;
        setrlimit(RLIMIT_FSIZE, &limit);
    }
    ~FileSizeLimit() {
        setrlimit(RLIMIT_FSIZE, &saved_);
        std::signal(SIGXFSZ, previous_);
    }
    FileSizeLimit(const FileSizeLimit&) = delete;
    FileSizeLimit& operator=(const FileSizeLimit&) = delete;

  private:
    rlimit saved_{};
    void (*previous_)(int) = SIG_DFL;
};

// A folder on a disk that fails once some kilobytes of files have gone to it, as a disk that
// breaks during a long write: writes are taken into memory as ever, and the failure shows only
// when they go to the disk. The file system's own records and journal are in place before it
// fails, so the file system stays sound and only the files' data is lost. The disk may take up
// to a megabyte more than asked (the memory behind it counts its pages loosely): write more.
// Needs root, a loop device and mkfs.ext4; Ready() says whether they were there.
class FailingDisk {
  public:
    explicit FailingDisk(unsigned long kilobytes) {
        if (geteuid() != 0 || !base_.isValid()) return;
        const std::string room = Quoted("room");
        const std::string image = Quoted("room/image");
        // The disk's image lives in a memory file system; shrunk to what the file system has
        // written plus a little, the disk fails once that little is used.
        if (!Run("mkdir " + room + " " + Quoted("disk") + " && mount -t tmpfs -o size=128M none " +
                 room))
            return;
        roomMounted_ = true;
        if (!Run("truncate -s 64M " + image)) return;
        loop_ = Output("losetup -f --show " + image);
        if (loop_.empty()) return;
        if (!Run("mkfs.ext4 -q -E lazy_itable_init=0,lazy_journal_init=0 " + loop_ + " && mount " +
                 loop_ + " " + Quoted("disk") + " && sync")) {
            return;
        }
        diskMounted_ = true;
        const std::string used = Output("du -k " + image + " | cut -f1");
        if (used.empty()) return;
        ready_ = Run("mount -o remount,size=" + std::to_string(std::stoul(used) + kilobytes) +
                     "k " + room);
    }
    ~FailingDisk() {
        if (diskMounted_) Run("umount -l " + Quoted("disk"));
        if (!loop_.empty()) Run("losetup -d " + loop_);
        if (roomMounted_) Run("umount -l " + Quoted("room"));
    }
    FailingDisk(const FailingDisk&) = delete;
    FailingDisk& operator=(const FailingDisk&) = delete;

    bool Ready() const { return ready_; }
    QString Folder() const { return base_.filePath(QStringLiteral("disk")); }

  private:
    std::string Quoted(const char* name) const {
        return "'" + base_.filePath(QString::fromUtf8(name)).toStdString() + "'";
    }
    static bool Run(const std::string& command) {
        return std::system((command + " >/dev/null 2>&1").c_str()) == 0;
    }
    static std::string Output(const std::string& command) {
        std::string out;
        if (FILE* pipe = popen((command + " 2>/dev/null").c_str(), "r")) {
            char buffer[256];
            while (std::fgets(buffer, sizeof buffer, pipe) != nullptr) out += buffer;
            if (pclose(pipe) != 0) out.clear();
        }
        while (!out.empty() && (out.back() == '\n' || out.back() == ' ')) out.pop_back();
        return out;
    }

    QTemporaryDir base_;
    bool roomMounted_ = false;
    bool diskMounted_ = false;
    bool ready_ = false;
    std::string loop_;
};
