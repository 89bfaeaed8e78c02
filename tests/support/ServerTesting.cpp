/*
 * Splits an "ACK" reply into fixed-length records and turns a local day and hour into a time_t for
 * the server clock.
 */
#include "ServerTesting.h"

#include <gtest/gtest.h>

std::vector<std::string> Records(const std::string& reply, std::size_t length) {
    std::vector<std::string> records;
    EXPECT_EQ(reply.substr(0, 3), "ACK") << reply;
    if (reply.size() < 3) return records;
    EXPECT_EQ((reply.size() - 3) % length, 0u) << "reply holds a partial record";
    // With length 10 and a 25-byte reply, records start at 3 and 13; the 2 bytes left over are
    // dropped after the partial-record failure.
    for (std::size_t at = 3; at + length <= reply.size(); at += length) {
        records.push_back(reply.substr(at, length));
    }
    return records;
}

std::time_t LocalTime(int year, int month, int day, int hour) {
    std::tm local{};
    local.tm_year = year - 1900;
    local.tm_mon = month - 1;
    local.tm_mday = day;
    local.tm_hour = hour;
    local.tm_isdst = -1;
    return std::mktime(&local);
}
