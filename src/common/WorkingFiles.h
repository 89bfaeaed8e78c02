// Files in the working folder: names made safe, whole files read, and files written so that a
// failure never leaves a half-written file in place of the old one.
#pragma once

#include <QString>
#include <string>
#include <string_view>

class QSaveFile;

namespace workingFiles {

// Letters, digits, "-" and "_" kept; every other character becomes "_", so a text from a reply
// can never name another folder ("../x" stays a plain name).
std::string SafeFileName(std::string_view text);

// The full path of a file name in the working folder.
QString PathOf(const QString& fileName);

// The whole file, or false with the reason.
bool ReadAll(const QString& path, std::string& contents, QString& error);

// Writes to a temporary file beside the target and renames it over the target only when every
// byte is written; on false nothing was replaced and error says why.
bool WriteAll(const QString& path, std::string_view contents, QString& error);

// Whether a closed file's bytes are on the disk: synced now, so that a write error the disk met
// since it took them is heard of.
bool SyncToDisk(const QString& path);

// Drops a file being written: its temporary file goes at once and the target stays as it was.
void Discard(QSaveFile& file);

// Puts a file written in full in place of the target once its bytes are on the disk; on false
// the temporary file is dropped, nothing was replaced and error says why.
bool CommitWhole(QSaveFile& file, QString& error);

}  // namespace workingFiles
