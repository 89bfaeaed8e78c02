/*
 * Implements the init-admin and backup commands: each parses its own options after argv[1], drops
 * root to the database owner where that applies, and then creates an administrator or copies the
 * database. RunCommand turns errors into exit codes. While a password is typed, echo is off, and a
 * signal during that read puts the terminal back through state shared with the handler.
 */
#include "Commands.h"

#include <grp.h>
#include <pwd.h>
#include <signal.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <iostream>
#include <string>

#include "Admin.h"
#include "Database.h"
#include "Schema.h"

namespace kazserver {

namespace {

void Usage() {
    std::fprintf(stderr,
                 "usage: kaz-server init-admin --db FILE [--device CODE] USER\n"
                 "       kaz-server backup --db FILE --to COPY\n"
                 "  init-admin  add a level-S user; the password is read twice from the terminal,\n"
                 "              or once from standard input when it is not a terminal; the\n"
                 "              device CODE (default %s) is made known when missing\n"
                 "  backup      write a consistent copy of the database, also while the server\n"
                 "              runs, to COPY (created 0600, complete or not at all)\n"
                 "Run as root, a command acts as the owner of the database file.\n",
                 kProgramDevice);
}

// The terminal settings from before echo was switched off, and whether they must be put back;
// shared with StopReading.
termios gSaved;
bool gEchoOff = false;

void RestoreEcho() {
    if (gEchoOff) tcsetattr(STDIN_FILENO, TCSANOW, &gSaved);
    gEchoOff = false;
}

extern "C" void StopReading(int) {
    // Only tcsetattr, write and _exit are used, as a signal handler may call them; 130 is the
    // customary status after SIGINT.
    if (gEchoOff) tcsetattr(STDIN_FILENO, TCSANOW, &gSaved);
    static const char kNewline[] = "\n";
    (void)!write(STDERR_FILENO, kNewline, 1);
    _exit(130);
}

std::string ReadHidden(const char* prompt) {
    std::fputs(prompt, stderr);
    std::fflush(stderr);
    termios quiet{};
    // When standard input is not a terminal, tcgetattr fails and the line is read as it is, with
    // no handlers installed.
    if (tcgetattr(STDIN_FILENO, &gSaved) == 0) {
        quiet = gSaved;
        quiet.c_lflag &= ~static_cast<tcflag_t>(ECHO);
        signal(SIGINT, StopReading);
        signal(SIGTERM, StopReading);
        gEchoOff = tcsetattr(STDIN_FILENO, TCSANOW, &quiet) == 0;
    }
    std::string line;
    const bool read = static_cast<bool>(std::getline(std::cin, line));
    RestoreEcho();
    std::fputc('\n', stderr);
    if (!read) throw AdminError("no password was given");
    return line;
}

std::string ReadPassword(const std::string& user) {
    if (isatty(STDIN_FILENO)) {
        const std::string first = ReadHidden(("Password for " + user + ": ").c_str());
        AdministratorPassword(first);  // refused before it is typed again
        const std::string second = ReadHidden("The same password again: ");
        if (first != second) throw AdminError("the two passwords differ");
        return first;
    }
    std::string line;
    if (!std::getline(std::cin, line)) throw AdminError("no password on standard input");
    // A trailing carriage return, as from a file with CRLF line ends, is not taken as part of the
    // password.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    return line;
}

std::string FolderOf(const std::string& path) {
    // For example "kaz.db" gives ".", "/kaz.db" gives "/", and "/srv/kaz/kaz.db" gives "/srv/kaz".
    const std::size_t slash = path.rfind('/');
    if (slash == std::string::npos) return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

// As root, act as the owner of the database (or of its folder before it exists), so that the
// files the command creates stay the service's own and the service can still open them.
void ActAsOwner(const std::string& dbPath) {
    if (geteuid() != 0 || IsPostgresAddress(dbPath)) return;
    struct stat info {};
    // The folder's owner is used while the file does not exist yet; when neither can be read, the
    // command stays root.
    if (::stat(dbPath.c_str(), &info) != 0 && ::stat(FolderOf(dbPath).c_str(), &info) != 0) return;
    if (info.st_uid == 0) return;
    const passwd* owner = getpwuid(info.st_uid);
    // Supplementary groups and the group ID are given up first, since after setuid the process
    // could no longer change them.
    if (setgroups(0, nullptr) != 0 || setgid(info.st_gid) != 0 || setuid(info.st_uid) != 0) {
        throw AdminError("cannot act as the owner of " + dbPath + ": " + std::strerror(errno));
    }
    std::fprintf(stderr, "kaz-server: acting as %s, the owner of %s\n",
                 owner ? owner->pw_name : std::to_string(info.st_uid).c_str(), dbPath.c_str());
}

int InitAdmin(int argc, char** argv) {
    std::string db;
    NewAdministrator admin;
    std::string user;
    // Options start at argv[2], argv[1] being the command's name; the first word not starting with
    // "-" is the user, and any second such word is a usage error.
    for (int i = 2; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--db" && i + 1 < argc) {
            db = argv[++i];
        } else if (arg == "--device" && i + 1 < argc) {
            admin.device = argv[++i];
        } else if (!arg.empty() && arg[0] != '-' && user.empty()) {
            user = arg;
        } else {
            Usage();
            return kExitUsage;
        }
    }
    if (db.empty() || user.empty()) {
        Usage();
        return kExitUsage;
    }
    admin.user = AdministratorCode(user);
    // Done before the password is read and the administrator written, so the database files are
    // created under the owner's IDs.
    ActAsOwner(db);
    admin.password = ReadPassword(admin.user);
    CreateAdministrator(db, admin);
    std::fprintf(stderr, "kaz-server: %s can log in now (level S, device %s)\n", admin.user.c_str(),
                 admin.device.c_str());
    return 0;
}

int Backup(int argc, char** argv) {
    std::string db;
    std::string to;
    for (int i = 2; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--db" && i + 1 < argc) {
            db = argv[++i];
        } else if (arg == "--to" && i + 1 < argc) {
            to = argv[++i];
        } else {
            Usage();
            return kExitUsage;
        }
    }
    if (db.empty() || to.empty()) {
        Usage();
        return kExitUsage;
    }
    if (IsPostgresAddress(db)) {
        throw AdminError(
            "a PostgreSQL database is copied with PostgreSQL's own tools (pg_dump, "
            "pg_basebackup), not with this command");
    }
    ActAsOwner(db);
    BackupDatabase(db, to);
    return 0;
}

}  // namespace

bool IsCommand(const char* word) {
    return std::strcmp(word, "init-admin") == 0 || std::strcmp(word, "backup") == 0;
}

int RunCommand(int argc, char** argv) {
    try {
        if (std::strcmp(argv[1], "init-admin") == 0) return InitAdmin(argc, argv);
        // Any argv[1] other than init-admin runs Backup; IsCommand tells which words name a
        // command.
        return Backup(argc, argv);
    } catch (const SchemaTooNew& error) {
        std::fprintf(stderr, "kaz-server: %s\n", error.what());
        return kExitSchemaTooNew;
    } catch (const std::exception& error) {
        std::fprintf(stderr, "kaz-server: %s\n", error.what());
        return kExitFailed;
    }
}

}  // namespace kazserver
