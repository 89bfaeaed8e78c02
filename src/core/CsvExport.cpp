#include "CsvExport.h"

namespace csv {

namespace {

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

std::string_view TrimView(std::string_view text) {
    const std::size_t first = text.find_first_not_of(' ');
    if (first == std::string_view::npos) return {};
    return text.substr(first, text.find_last_not_of(' ') - first + 1);
}

// Replies are single-byte text; anything above ASCII is taken as Latin-1.
void AppendText(std::string_view text, std::string& out) {
    bool ascii = true;
    for (const char c : text) ascii = ascii && static_cast<unsigned char>(c) < 0x80;
    if (ascii) {
        AppendValue(text, out);
        return;
    }
    std::string utf8;
    utf8.reserve(text.size() * 2);
    for (const char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte < 0x80) {
            utf8 += c;
        } else {
            utf8 += static_cast<char>(0xC0 | (byte >> 6));
            utf8 += static_cast<char>(0x80 | (byte & 0x3F));
        }
    }
    AppendValue(utf8, out);
}

// "1,234.5" -> "1234.50", "-0.25" stays; a text that is no amount ("*****") is kept as shown.
void AppendAmount(std::string_view shown, bool wholeUnits, std::string& out) {
    char digits[64];
    std::size_t length = 0;
    for (const char c : shown) {
        if (c == ',') continue;
        if (length == sizeof digits) return AppendText(shown, out);
        digits[length++] = c;
    }
    vbUDF::Money amount;
    if (length == 0 || !vbUDF::Money::FromDecimal(std::string_view(digits, length), amount))
        return AppendText(shown, out);
    const std::string text = amount.DecimalText();
    out += text;
    if (wholeUnits) return;
    const std::size_t point = text.find('.');
    if (point == std::string::npos) {
        out += ".00";
    } else if (text.size() - point < 3) {
        out += '0';
    }
}

void AppendDate(std::string_view shown, std::string& out) {
    bool digits = shown.size() == 8;
    for (const char c : shown) digits = digits && IsDigit(c);
    if (!digits) return AppendText(shown, out);
    const auto number = [&](std::size_t at, std::size_t count) {
        int value = 0;
        for (std::size_t i = at; i < at + count; ++i) value = value * 10 + (shown[i] - '0');
        return value;
    };
    const vbUDF::CivilDate date{number(0, 4), number(4, 2), number(6, 2)};
    if (!date.IsValid()) return AppendText(shown, out);
    if (date.IsMissing()) return;  // the 1901 placeholder is no day
    out.append(shown.substr(0, 4)).append(1, '-');
    out.append(shown.substr(4, 2)).append(1, '-');
    out.append(shown.substr(6, 2));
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
        const std::string_view shown = TrimView(field->Of(record));
        switch (field->kind) {
            case layout::Kind::Money:
                AppendAmount(shown, false, out);
                break;
            case layout::Kind::Count:
                AppendAmount(shown, true, out);
                break;
            case layout::Kind::Date:
                AppendDate(shown, out);
                break;
            case layout::Kind::Text:
            case layout::Kind::Number:
                AppendText(shown, out);
                break;
        }
    }
    out += "\r\n";
}

}  // namespace csv
