// Reading the reference server's replies in tests, and pinning its clock.
#pragma once

#include <cstddef>
#include <ctime>
#include <string>
#include <vector>

// The fixed-length records after "ACK"; a reply that is no "ACK" or ends in a partial record
// fails the test.
std::vector<std::string> Records(const std::string& reply, std::size_t length);

// That local day and hour (on the hour) as a server clock reading.
std::time_t LocalTime(int year, int month, int day, int hour);
