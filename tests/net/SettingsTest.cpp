/*
 * Checks how settings are read from the user's INI store: the built-in startup rows and defaults,
 * file values over them and command-line values over both, the transfer timeout with its fallback,
 * the working folder, and per-action reply sizes kept in a separate state store. The fixture
 * empties the store before and after each test and drops any command-line overrides afterwards, so
 * no test sees another's values. Each helper opens the store afresh and syncs it, so the next read
 * by the settings code finds the change on disk.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QSettings>
#include <QTemporaryDir>

#include "Settings.h"

namespace {

// Settings live in the test-mode location (set by the test main); each test starts empty.
class SettingsFile : public ::testing::Test {
  protected:
    void SetUp() override { Clear(); }
    void TearDown() override {
        Clear();
        settings::SetCommandLineOverrides("", "");
    }
    static void Clear() {
        QSettings store(QSettings::IniFormat, QSettings::UserScope, "kaz", "kaz");
        store.clear();
        store.sync();
    }
    static void Write(const QString& key, const QVariant& value) {
        QSettings store(QSettings::IniFormat, QSettings::UserScope, "kaz", "kaz");
        store.setValue(key, value);
        store.sync();
    }
};

// An empty store yields three rows numbered 1 to 3, each with an eight-character device. The
// device list holds only row 1's device, and the one default server differs from row 1's.
TEST_F(SettingsFile, BuiltInConfigurationOffersOneDeviceAndOneServer) {
    const auto config = settings::LoadStartupConfig();
    ASSERT_EQ(config.rows.size(), 3u);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(config.rows[i].number, i + 1);
        EXPECT_EQ(config.rows[i].device.size(), 8u);
        EXPECT_FALSE(config.rows[i].server.empty());
    }
    EXPECT_EQ(config.rows[0].device, "BRENLOW1");
    EXPECT_EQ(config.devices, std::vector<std::string>{config.rows[0].device});
    ASSERT_EQ(config.servers.size(), 1u);
    EXPECT_NE(config.servers[0], config.rows[0].server);
    EXPECT_EQ(config.printer, "USB");
}

TEST_F(SettingsFile, FileOverridesRowsAndDefaultsAndCommandLineOverridesBoth) {
    Write("config/device", QStringList{"DEVICE01", "DEVICE02"});
    Write("config/server", "10.0.0.1:8080");
    Write("row2/server", "backup.example:81");
    auto config = settings::LoadStartupConfig();
    EXPECT_EQ(config.devices, (std::vector<std::string>{"DEVICE01", "DEVICE02"}));
    EXPECT_EQ(config.servers, std::vector<std::string>{"10.0.0.1:8080"});
    EXPECT_EQ(config.rows[1].server, "backup.example:81");
    EXPECT_EQ(config.rows[0].server, "kaz.brenlow.example:80");

    // An empty device argument leaves the file's two devices in place, while the server argument
    // replaces the file's server.
    settings::SetCommandLineOverrides("127.0.0.1:9000", "");
    config = settings::LoadStartupConfig();
    EXPECT_EQ(config.servers, std::vector<std::string>{"127.0.0.1:9000"});
    EXPECT_EQ(config.devices.size(), 2u) << "no device given on the command line";
}

// Seconds become milliseconds, so 5 gives 5000. Text that is no number and a negative value both
// fall back to 60000, and the testing override beats the file until it is reset to 0.
TEST_F(SettingsFile, TimeoutComesFromTheFileWithASaneDefault) {
    EXPECT_EQ(settings::TransferTimeoutMs(), 60000);
    Write("net/timeoutSeconds", 5);
    EXPECT_EQ(settings::TransferTimeoutMs(), 5000);
    Write("net/timeoutSeconds", "nonsense");
    EXPECT_EQ(settings::TransferTimeoutMs(), 60000);
    Write("net/timeoutSeconds", -1);
    EXPECT_EQ(settings::TransferTimeoutMs(), 60000);
    settings::SetTransferTimeoutMsForTesting(250);
    EXPECT_EQ(settings::TransferTimeoutMs(), 250);
    settings::SetTransferTimeoutMsForTesting(0);
}

TEST_F(SettingsFile, WorkingFolderIsCreatedWhenAskedFor) {
    QTemporaryDir root;
    ASSERT_TRUE(root.isValid());
    // Two missing levels under the temporary folder must both be created.
    const QString folder = root.path() + "/work/kaz";
    Write("files/workingFolder", folder);
    EXPECT_EQ(settings::WorkingFolder(), folder);
    EXPECT_TRUE(QDir(folder).exists());
}

// The size of an action's last reply is remembered, to megabytes, in a file of its own: the
// operator's settings file is never rewritten, and a name or value out of the ordinary counts
// as nothing remembered.
TEST_F(SettingsFile, ReplySizesAreRememberedApartFromTheSettings) {
    QSettings state(QSettings::IniFormat, QSettings::UserScope, "kaz", "kaz-state");
    state.clear();
    state.sync();
    // A setting is written and the settings file's bytes are captured, so the end of the test can
    // show that remembering sizes left the file untouched.
    Write("net/timeoutSeconds", 5);
    QFile settingsFile(
        QSettings(QSettings::IniFormat, QSettings::UserScope, "kaz", "kaz").fileName());
    ASSERT_TRUE(settingsFile.open(QIODevice::ReadOnly));
    const QByteArray before = settingsFile.readAll();
    settingsFile.close();

    constexpr std::size_t kMb = std::size_t{1} << 20;
    struct Case {
        const char* action;
        std::size_t bytes;
        std::size_t remembered;
    };
    // Sizes round up to whole megabytes: 35,000,000 bytes is about 33.4 MiB and is kept as 34,
    // exactly 34 MiB stays 34, 3 bytes becomes 1 and 0 stays 0. An empty name, a slash or a space
    // in the name keeps nothing.
    for (const Case& c :
         {Case{"TransactionReview", 35'000'000, 34 * kMb},
          Case{"TransactionReview", 34 * kMb, 34 * kMb}, Case{"TransactionReview", 3, kMb},
          Case{"ListTimes", 0, 0}, Case{"", 50 * kMb, 0}, Case{"a/b", 50 * kMb, 0},
          Case{"../kaz", 50 * kMb, 0}, Case{"List Times", 50 * kMb, 0}}) {
        settings::RememberReplyBytes(c.action, c.bytes);
        EXPECT_EQ(settings::LastReplyBytes(c.action), c.remembered) << c.action << " " << c.bytes;
    }
    EXPECT_EQ(settings::LastReplyBytes("GameSummary"), 0u) << "never displayed";

    // A stored value that is no number, a negative one, or a million megabytes each reads as
    // nothing remembered.
    for (const QVariant& damaged : {QVariant("lots"), QVariant(-5), QVariant(1'000'000)}) {
        state.setValue("replyMegabytes/GameSummary", damaged);
        state.sync();
        EXPECT_EQ(settings::LastReplyBytes("GameSummary"), 0u) << damaged.toString().toStdString();
    }

    ASSERT_TRUE(settingsFile.open(QIODevice::ReadOnly));
    EXPECT_EQ(settingsFile.readAll(), before);
    EXPECT_NE(state.fileName(), settingsFile.fileName());
    state.clear();
}

}  // namespace
