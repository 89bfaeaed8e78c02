#include "CsvExport.h"

namespace csv {

namespace {

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// Replies are single-byte text; anything above ASCII is taken as Latin-1.
std::string Utf8(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (const char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte < 0x80) {
            out += c;
        } else {
            out += static_cast<char>(0xC0 | (byte >> 6));
            out += static_cast<char>(0x80 | (byte & 0x3F));
        }
    }
    return out;
}

// "1,234.5" -> "1234.50", "-0.25" stays; a text that is no amount ("*****") is kept as shown.
std::string PlainAmount(const std::string& shown, bool wholeUnits) {
    std::string digits;
    for (const char c : shown) {
        if (c != ',') digits += c;
    }
    vbUDF::Money amount;
    if (digits.empty() || !vbUDF::Money::FromDecimal(digits, amount)) return shown;
    std::string text = amount.DecimalText();
    if (wholeUnits) return text;
    const std::size_t point = text.find('.');
    if (point == std::string::npos) return text + ".00";
    if (text.size() - point < 3) text.append(3 - (text.size() - point), '0');
    return text;
}

std::string PlainDate(const std::string& shown) {
    if (shown.size() != 8) return shown;
    for (const char c : shown) {
        if (!IsDigit(c)) return shown;
    }
    const vbUDF::CivilDate date{std::stoi(shown.substr(0, 4)), std::stoi(shown.substr(4, 2)),
                                std::stoi(shown.substr(6, 2))};
    if (!date.IsValid()) return shown;
    if (date.IsMissing()) return "";
    return shown.substr(0, 4) + '-' + shown.substr(4, 2) + '-' + shown.substr(6, 2);
}

}  // namespace

void AppendValue(std::string_view value, std::string& out) {
    if (value.find_first_of(",\"\r\n") == std::string_view::npos) {
        out.append(value.data(), value.size());
        return;
    }
    out += '"';
    for (const char c : value) {
        if (c == '"') out += '"';
        out += c;
    }
    out += '"';
}

void AppendHeader(const layout::Layout& layout, std::string& out) {
    bool first = true;
    for (const layout::Field* field : layout.Fields()) {
        if (!first) out += ',';
        first = false;
        AppendValue(field->name, out);
    }
    out += "\r\n";
}

void AppendRecord(const layout::Layout& layout, std::string_view record, std::string& out) {
    bool first = true;
    for (const layout::Field* field : layout.Fields()) {
        if (!first) out += ',';
        first = false;
        const std::string shown = field->Trimmed(record);
        switch (field->kind) {
            case layout::Kind::Money:
                AppendValue(PlainAmount(shown, false), out);
                break;
            case layout::Kind::Count:
                AppendValue(PlainAmount(shown, true), out);
                break;
            case layout::Kind::Date:
                AppendValue(PlainDate(shown), out);
                break;
            case layout::Kind::Text:
            case layout::Kind::Number:
                AppendValue(Utf8(shown), out);
                break;
        }
    }
    out += "\r\n";
}

}  // namespace csv
