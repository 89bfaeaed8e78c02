// The top-up provider's comma-separated export turned into insert statements for the table
// vlttrx, without touching any file: the window reads, converts and writes.
#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>

namespace topup {

// A text literal the provider's database reads back unchanged: quoted, with the backslash, both
// quotes, NUL, carriage return, line feed and Ctrl-Z escaped by a backslash, as that
// database's own escaping function writes them. A value ending in a backslash cannot run on
// into the next literal.
std::string Literal(std::string_view value);

// One statement line for a row's four values, the columns assigned by name
// ("INSERT INTO vlttrx SET phoneno = '...', ..."), ending in carriage return and line feed.
std::string Statement(std::string_view phone, std::string_view transNo, std::string_view amount,
                      std::string_view date);

struct Progress {
    std::size_t remaining = 0;  // input characters still to process
    std::size_t statusEnd = 0;  // length of the status field plus one
};

struct Conversion {
    std::string statements;  // what the output file holds
    std::size_t written = 0;
    bool stoppedEarly = false;  // a row with too few commas ended the import
    std::size_t stopLine = 0;   // that row's line in the file (from 1), when it did
};

// What the import did, for the window to say once it is done: "3 statements written", and
// the summary adds, when a short row ended the import, at which line.
std::string WrittenText(const Conversion& conversion);
std::string Summary(const Conversion& conversion);

// Rows end with a line feed; a carriage return just before it belongs to the line end. Input
// is read up to the first other carriage return. A row with fewer than five commas ends the
// import; rows whose fifth field is exactly "ok" become statements; a remainder of ten
// characters or fewer is not a row. eachRow runs after every row taken.
Conversion Convert(std::string_view input,
                   const std::function<void(const Progress&)>& eachRow = {});

}  // namespace topup
