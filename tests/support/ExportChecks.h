// The checks every list export shares: what a failed export leaves and says.
#pragma once

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <functional>
#include <optional>
#include <string>

#include "FileFaults.h"
#include "Recorders.h"

using ListExporter = std::function<bool(const QString& path)>;

inline std::string ReadFile(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return "<missing>";
    return file.readAll().toStdString();
}

// A folder that is not there leaves no file; a write that fails part way leaves the earlier file
// of that name whole and no temporary file beside it. Either way the user is told where and why.
inline void ExpectFailedExportsChangeNothing(const std::string& name, const ListExporter& exportTo,
                                             MessageRecorder& messages) {
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QString earlier = folder.filePath("list.csv");
    const std::string earlierText = "an earlier export that must survive\r\n";
    {
        QFile file(earlier);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(earlierText.data(), static_cast<qint64>(earlierText.size()));
    }
    struct Failure {
        const char* what;
        QString path;
        bool diskFills;
    };
    const Failure failures[] = {
        {"missing folder", folder.filePath("missing/list.csv"), false},
        {"disk fills", earlier, true},
    };
    for (const Failure& failure : failures) {
        messages.entries.clear();
        bool written = true;
        {
            std::optional<FileSizeLimit> limit;
            if (failure.diskFills) limit.emplace(8);
            written = exportTo(failure.path);
        }
        EXPECT_FALSE(written) << name << ": " << failure.what;
        ASSERT_EQ(messages.entries.size(), 1u) << name << ": " << failure.what;
        EXPECT_EQ(messages.entries[0].kind, "warning");
        const std::string said = "The report could not be exported to " +
                                 QDir::toNativeSeparators(failure.path).toStdString() + ":\n";
        EXPECT_EQ(messages.entries[0].text.rfind(said, 0), 0u) << messages.entries[0].text;
        EXPECT_GT(messages.entries[0].text.size(), said.size()) << name << ": no reason given";
        EXPECT_EQ(ReadFile(earlier), earlierText) << name << ": " << failure.what;
        EXPECT_EQ(QDir(folder.path()).entryList(QDir::Files | QDir::Hidden),
                  QStringList{"list.csv"})
            << name << ": " << failure.what;
    }
}
