#include "WorkingFiles.h"

#include <fcntl.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QSaveFile>
#include <cerrno>

#include "Settings.h"

namespace workingFiles {

std::string SafeFileName(std::string_view text) {
    std::string name;
    name.reserve(text.size());
    for (const char c : text) {
        const bool safe = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') ||
                          (c >= '0' && c <= '9') || c == '-' || c == '_';
        name += safe ? c : '_';
    }
    return name;
}

QString PathOf(const QString& fileName) {
    return QDir(settings::WorkingFolder()).filePath(fileName);
}

bool ReadAll(const QString& path, std::string& contents, QString& error) {
    QFile file(path);
    if (!file.exists()) {
        error = QStringLiteral("The file does not exist.");
        return false;
    }
    if (!file.open(QIODevice::ReadOnly)) {
        error = file.errorString();
        return false;
    }
    const QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError) {
        error = file.errorString();
        return false;
    }
    contents.assign(bytes.constData(), static_cast<std::size_t>(bytes.size()));
    return true;
}

bool WriteAll(const QString& path, std::string_view contents, QString& error) {
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) {
        error = file.errorString();
        return false;
    }
    const auto size = static_cast<qint64>(contents.size());
    if (file.write(contents.data(), size) != size) {
        error = file.errorString();
        Discard(file);
        return false;
    }
    return CommitWhole(file, error);
}

namespace {

// The error a sync met, or 0. A file that cannot be synced at all (a special file, a file
// system without syncs) has nothing to report.
int SyncError(int fd) {
    if (::fdatasync(fd) == 0) return 0;
    const int error = errno;
    const bool unsyncable =
        error == EINVAL || error == ENOTSUP || error == EOPNOTSUPP || error == ENOSYS;
    return unsyncable ? 0 : error;
}

}  // namespace

bool SyncToDisk(const QString& path) {
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return false;
    const int error = SyncError(fd);
    ::close(fd);
    return error == 0;
}

void Discard(QSaveFile& file) {
    file.cancelWriting();
    file.commit();
}

bool CommitWhole(QSaveFile& file, QString& error) {
    // A short write may still sit in the file's buffer: flushed here it fails, where a commit
    // would not notice and would put the cut file in place of the old one.
    if (!file.flush()) {
        error = file.errorString();
        Discard(file);
        return false;
    }
    // A disk's write error shows only here, once the bytes were taken: the commit syncs too but
    // passes over a failed sync, and the file would take the name with its data lost.
    if (const int failed = file.handle() >= 0 ? SyncError(file.handle()) : 0) {
        error = qt_error_string(failed);
        Discard(file);
        return false;
    }
    if (!file.commit()) {
        error = file.errorString();
        return false;
    }
    return true;
}

}  // namespace workingFiles
