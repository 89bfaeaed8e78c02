#include "Context.h"

#include <cstdio>
#include <set>

#include "Dispatch.h"

namespace kazserver {

std::optional<std::string_view> RequestFields::Find(std::string_view name) const {
    for (const auto& [key, value] : fields_) {
        if (key == name) return std::string_view(value);
    }
    return std::nullopt;
}

std::optional<std::string> RequestFields::Duplicate() const {
    std::set<std::string_view> seen;
    for (const auto& field : fields_) {
        if (!seen.insert(field.first).second) return field.first;
    }
    return std::nullopt;
}

RequestTime RequestTime::FromTime(std::time_t t) {
    std::tm local{};
    localtime_r(&t, &local);
    RequestTime result;
    result.date = vbUDF::CivilDate{local.tm_year + 1900, local.tm_mon + 1, local.tm_mday};
    result.hour = local.tm_hour;
    result.minute = local.tm_min;
    result.second = local.tm_sec;
    return result;
}

std::string RequestTime::Hms() const {
    char text[16];
    std::snprintf(text, sizeof text, "%02d%02d%02d", hour % 100, minute % 100, second % 100);
    return text;
}

std::string RequestTime::Timestamp() const { return Ymd() + Hms(); }

std::string_view Context::Require(std::string_view name) const {
    const auto value = fields.Find(name);
    if (!value) throw Refusal("Missing field: " + Printable(name));
    return *value;
}

std::string_view Context::Require(std::string_view name, std::size_t maxLength) const {
    const std::string_view value = Require(name);
    if (value.size() > maxLength) throw Refusal("Field too long: " + Printable(name));
    return value;
}

StatementStream::StatementStream(Statement statement, Row row, std::string prefix)
    : statement_(std::move(statement)), row_(std::move(row)), prefix_(std::move(prefix)) {
    statement_.ReadInBatches();
}

bool StatementStream::More(std::string& out, std::size_t want) {
    const std::size_t target = out.size() + want;
    if (!prefix_.empty()) {
        out += prefix_;
        prefix_.clear();
    }
    while (!done_ && out.size() < target) {
        if (!statement_.Step()) {
            done_ = true;
            break;
        }
        row_(statement_, out);
    }
    return !done_;
}

std::string Collect(ReplyStream& stream) {
    constexpr std::size_t kPiece = 1 << 16;
    std::string reply;
    while (stream.More(reply, kPiece)) {
    }
    return reply;
}

std::string NotImplemented(const Context& ctx) {
    return "Not implemented: " + Printable(ctx.action);
}

}  // namespace kazserver
