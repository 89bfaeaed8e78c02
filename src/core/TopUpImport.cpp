/*
 * Converts the export in one pass. ReadableInput normalises line ends, Convert cuts rows at line
 * feeds and fields at the first five commas, and each row whose status is "ok" becomes a Statement
 * whose values Literal quotes. WrittenText and Summary then report the result.
 */
#include "TopUpImport.h"

#include <array>

namespace topup {

std::string Literal(std::string_view value) {
    std::string out;
    // Two more for the quotes; each escape adds a character beyond that.
    out.reserve(value.size() + 2);
    out += '\'';
    for (const char c : value) {
        switch (c) {
            case '\0':
                out += "\\0";
                break;
            case '\n':
                out += "\\n";
                break;
            case '\r':
                out += "\\r";
                break;
            case '\x1a':
                out += "\\Z";
                break;
            case '\\':
            case '\'':
            case '"':
                out += '\\';
                out += c;
                break;
            default:
                out += c;
        }
    }
    out += '\'';
    return out;
}

std::string Statement(std::string_view phone, std::string_view transNo, std::string_view amount,
                      std::string_view date) {
    return "INSERT INTO vlttrx SET phoneno = " + Literal(phone) +
           ", transno = " + Literal(transNo) + ", amount = " + Literal(amount) +
           ", date = " + Literal(date) + ";\r\n";
}

std::string WrittenText(const Conversion& conversion) {
    // Singular only for exactly one, so zero reads "0 statements written".
    return std::to_string(conversion.written) +
           (conversion.written == 1 ? " statement" : " statements") + " written";
}

std::string Summary(const Conversion& conversion) {
    std::string text = WrittenText(conversion) + ".";
    if (conversion.stoppedEarly) {
        text += " The import stopped at line " + std::to_string(conversion.stopLine) +
                ": it has fewer than six comma-separated fields, and the rows from there on "
                "were not read.";
    }
    return text;
}

namespace {

// The input as far as it is read: CR LF becomes LF, any other carriage return ends it.
std::string ReadableInput(std::string_view input) {
    std::string text;
    text.reserve(input.size());
    for (std::size_t i = 0; i < input.size(); ++i) {
        // A carriage return just before a line feed is dropped; any other one ends the text there.
        if (input[i] == '\r') {
            if (i + 1 < input.size() && input[i + 1] == '\n') continue;
            break;
        }
        text += input[i];
    }
    return text;
}

}  // namespace

Conversion Convert(std::string_view input, const std::function<void(const Progress&)>& eachRow) {
    const std::string text = ReadableInput(input);
    std::string_view rest = text;
    Conversion result;
    std::size_t line = 0;
    // A remainder of ten characters or fewer is neither a row nor an early stop.
    while (rest.size() > 10) {
        ++line;
        const std::size_t lineEnd = rest.find('\n');
        // The row keeps its line feed; a last row without one takes the rest.
        const std::size_t rowLength = lineEnd == std::string_view::npos ? rest.size() : lineEnd + 1;
        const std::string_view row = rest.substr(0, rowLength);
        rest.remove_prefix(rowLength);

        std::array<std::string_view, 6> fields;
        std::size_t start = 0;
        bool enoughCommas = true;
        // Only five commas are looked for, so the sixth field keeps any further commas:
        // "a,b,c,d,ok,x,y" gives "x,y".
        for (std::size_t f = 0; f < 5; ++f) {
            const std::size_t comma = row.find(',', start);
            if (comma == std::string_view::npos) {
                enoughCommas = false;
                break;
            }
            fields[f] = row.substr(start, comma - start);
            start = comma + 1;
        }
        if (!enoughCommas) {
            result.stoppedEarly = true;
            // line counts the rows taken, and each row is one line of the file.
            result.stopLine = line;
            break;
        }
        fields[5] = row.substr(start);
        if (!fields[5].empty() && fields[5].back() == '\n') fields[5].remove_suffix(1);
        if (fields[4] == "ok") {
            const std::string_view reference = fields[1];
            // The transaction number is the reference from its seventeenth character on. A
            // 20-character reference gives its last four characters; one of 16 or fewer gives an
            // empty value.
            const std::string_view transNo =
                reference.size() > 16 ? reference.substr(16) : std::string_view();
            result.statements += Statement(fields[0], transNo, fields[3], fields[5]);
            ++result.written;
        }
        // remaining is what is left after this row.
        if (eachRow) eachRow({rest.size(), fields[4].size() + 1});
    }
    return result;
}

}  // namespace topup
