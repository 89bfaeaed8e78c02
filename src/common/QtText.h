// Every text of this system is plain ASCII: convert one byte per character both ways.
#pragma once

#include <QString>
#include <string>
#include <string_view>

inline std::string ToStd(const QString& text) { return text.toLatin1().toStdString(); }
inline QString ToQ(std::string_view text) {
    return QString::fromLatin1(text.data(), static_cast<qsizetype>(text.size()));
}
