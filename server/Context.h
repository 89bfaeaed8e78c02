// What an action handler gets: the connection, the request's fields, the caller and the clock.
#pragma once

#include <ctime>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

#include "Database.h"
#include "FormCodec.h"
#include "Passwords.h"
#include "vbUDF.h"

namespace kazserver {

// Thrown by a handler (or by Context::Require) to answer with a one-line refusal.
// The text must not begin with "ACK" or "999"; Dispatch makes sure of it.
class Refusal : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

// The decoded form, in body order, with lookups by (case-sensitive) name.
class RequestFields {
  public:
    RequestFields() = default;
    explicit RequestFields(form::Fields fields) : fields_(std::move(fields)) {}

    const form::Fields& All() const { return fields_; }
    // The value of the field, or nullopt when the request does not carry it.
    std::optional<std::string_view> Find(std::string_view name) const;
    // The first name that occurs more than once, if any.
    std::optional<std::string> Duplicate() const;

  private:
    form::Fields fields_;
};

struct AuthenticatedUser {
    std::string code;     // trimmed user ID
    std::string level;    // level letter as stored
    std::string device;   // trimmed device code
    std::string address;  // client address, empty off the network
};

// Local wall-clock time of the request, in the forms the records use.
struct RequestTime {
    vbUDF::CivilDate date;
    int hour = 0;
    int minute = 0;
    int second = 0;

    static RequestTime FromTime(std::time_t t);
    std::string Ymd() const { return date.Ymd(); }
    std::string Hms() const;        // "hhnnss"
    std::string Timestamp() const;  // "yyyymmddhhnnss"
};

struct Context {
    std::string_view action;
    Database& db;
    const RequestFields& fields;
    const AuthenticatedUser& user;
    RequestTime now;
    HashStrength hashStrength;  // for handlers that store a new secret

    std::optional<std::string_view> Find(std::string_view name) const { return fields.Find(name); }
    // The field's value; refuses the request with "Missing field: NAME" when it is absent.
    std::string_view Require(std::string_view name) const;
    // As Require, and refuses "Field too long: NAME" above max_length characters.
    std::string_view Require(std::string_view name, std::size_t maxLength) const;
};

using Handler = std::string (*)(Context&);

// The answer for actions that exist in the table but have no handler yet.
std::string NotImplemented(const Context& ctx);

}  // namespace kazserver
