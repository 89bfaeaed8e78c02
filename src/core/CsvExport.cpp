#include "CsvExport.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

namespace csv {

namespace {

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// Text fields come padded with blanks to their width: the trailing ones are passed over eight
// at a time.
std::string_view TrimView(std::string_view text) {
    const char* begin = text.data();
    const char* end = begin + text.size();
    constexpr std::uint64_t kBlanks = 0x2020202020202020ULL;
    while (end - begin >= 8) {
        std::uint64_t word = 0;
        std::memcpy(&word, end - 8, 8);
        if (word != kBlanks) break;
        end -= 8;
    }
    while (end > begin && end[-1] == ' ') --end;
    while (begin < end && *begin == ' ') ++begin;
    return std::string_view(begin, static_cast<std::size_t>(end - begin));
}

// The values are a few bytes each: copied inline rather than through a call to memcpy, in two
// overlapping pieces that stay inside the source and the destination.
char* CopyShort(const char* from, std::size_t size, char* out) {
    if (size >= 8 && size <= 16) {
        std::uint64_t head = 0;
        std::uint64_t tail = 0;
        std::memcpy(&head, from, 8);
        std::memcpy(&tail, from + size - 8, 8);
        std::memcpy(out, &head, 8);
        std::memcpy(out + size - 8, &tail, 8);
    } else if (size >= 4 && size < 8) {
        std::uint32_t head = 0;
        std::uint32_t tail = 0;
        std::memcpy(&head, from, 4);
        std::memcpy(&tail, from + size - 4, 4);
        std::memcpy(out, &head, 4);
        std::memcpy(out + size - 4, &tail, 4);
    } else if (size < 4) {
        for (std::size_t i = 0; i < size; ++i) out[i] = from[i];
    } else {
        std::memcpy(out, from, size);
    }
    return out + size;
}

// Bytes that go out as they are: ASCII but for what makes a value quoted.
struct PlainBytes {
    bool plain[256] = {};
    constexpr PlainBytes() {
        for (int c = 0; c < 0x80; ++c) plain[c] = c != ',' && c != '"' && c != '\r' && c != '\n';
    }
};
constexpr PlainBytes kPlain;

// Replies are single-byte text; anything above ASCII is taken as Latin-1. At most
// 2 * size + 2 bytes: a character takes two bytes either as UTF-8 or as a doubled quote.
char* WriteText(std::string_view text, char* out) {
    std::size_t at = 0;
    while (at < text.size() && kPlain.plain[static_cast<unsigned char>(text[at])]) ++at;
    if (at == text.size()) return CopyShort(text.data(), text.size(), out);
    // The quoting characters are ASCII: the UTF-8 text holds one exactly where the text does.
    bool quoted = false;
    for (std::size_t i = at; i < text.size() && !quoted; ++i) {
        const char c = text[i];
        quoted = c == ',' || c == '"' || c == '\r' || c == '\n';
    }
    if (quoted) *out++ = '"';
    for (const char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte >= 0x80) {
            *out++ = static_cast<char>(0xC0 | (byte >> 6));
            *out++ = static_cast<char>(0x80 | (byte & 0x3F));
            continue;
        }
        if (c == '"') *out++ = '"';
        *out++ = c;
    }
    if (quoted) *out++ = '"';
    return out;
}

// Money::DecimalText written in place: "-1234.5", "0", "0.0001".
char* WriteDecimal(vbUDF::Money amount, char* out) {
    const std::int64_t ticks = amount.Ticks();
    const std::uint64_t magnitude = ticks < 0 ? std::uint64_t{0} - static_cast<std::uint64_t>(ticks)
                                              : static_cast<std::uint64_t>(ticks);
    if (ticks < 0) *out++ = '-';
    char digits[24];
    std::size_t at = sizeof digits;
    std::uint64_t whole = magnitude / vbUDF::Money::kScale;
    do {
        digits[--at] = static_cast<char>('0' + whole % 10);
        whole /= 10;
    } while (whole != 0);
    out = CopyShort(digits + at, sizeof digits - at, out);
    auto fraction = static_cast<unsigned>(magnitude % vbUDF::Money::kScale);
    if (fraction == 0) return out;
    *out++ = '.';
    for (unsigned scale = 1000; fraction != 0; scale /= 10) {
        *out++ = static_cast<char>('0' + fraction / scale);
        fraction %= scale;
    }
    return out;
}

// "1,234.5" -> "1234.50", "-0.25" stays; a text that is no amount ("*****") is kept as shown.
// At most max(2 * size + 2, 28) bytes.
char* WriteAmount(std::string_view shown, bool wholeUnits, char* out) {
    // The usual shape first, read and written in one pass: an optional sign, digits with
    // separators anywhere, up to four decimals, few enough digits not to saturate. It gives
    // what Money::FromDecimal and DecimalText give; anything else takes their road below.
    {
        bool negative = false;
        bool any = false;
        bool point = false;
        std::uint64_t whole = 0;
        int wholeDigits = 0;
        char decimals[4];
        int places = 0;
        bool usual = true;
        for (const char c : shown) {
            if (c == ',') continue;
            if (c >= '0' && c <= '9') {
                if (point) {
                    if (places == 4) {
                        usual = false;
                        break;
                    }
                    decimals[places++] = c;
                } else {
                    if (++wholeDigits > 14) {
                        usual = false;
                        break;
                    }
                    whole = whole * 10 + static_cast<std::uint64_t>(c - '0');
                }
                any = true;
            } else if (c == '-' && !any && !negative && !point) {
                negative = true;
            } else if (c == '.' && !point) {
                point = true;
            } else {
                usual = false;
                break;
            }
        }
        if (usual && any) {
            while (places > 0 && decimals[places - 1] == '0') --places;
            if (negative && (whole != 0 || places != 0)) *out++ = '-';
            char digits[16];
            int at = sizeof digits;
            do {
                digits[--at] = static_cast<char>('0' + whole % 10);
                whole /= 10;
            } while (whole != 0);
            out = CopyShort(digits + at, sizeof digits - static_cast<std::size_t>(at), out);
            if (places == 0 && wholeUnits) return out;
            *out++ = '.';
            for (int i = 0; i < places; ++i) *out++ = decimals[i];
            if (!wholeUnits) {
                for (int i = places; i < 2; ++i) *out++ = '0';
            }
            return out;
        }
    }
    char digits[64];
    std::size_t length = 0;
    for (const char c : shown) {
        if (c == ',') continue;
        if (length == sizeof digits) return WriteText(shown, out);
        digits[length++] = c;
    }
    vbUDF::Money amount;
    if (length == 0 || !vbUDF::Money::FromDecimal(std::string_view(digits, length), amount))
        return WriteText(shown, out);
    char* const start = out;
    out = WriteDecimal(amount, out);
    if (wholeUnits) return out;
    const char* point = static_cast<const char*>(std::memchr(start, '.', out - start));
    if (point == nullptr) {
        std::memcpy(out, ".00", 3);
        out += 3;
    } else if (out - point < 3) {
        *out++ = '0';
    }
    return out;
}

char* WriteDate(std::string_view shown, char* out) {
    bool digits = shown.size() == 8;
    for (const char c : shown) digits = digits && IsDigit(c);
    if (!digits) return WriteText(shown, out);
    const auto number = [&](std::size_t at, std::size_t count) {
        int value = 0;
        for (std::size_t i = at; i < at + count; ++i) value = value * 10 + (shown[i] - '0');
        return value;
    };
    const vbUDF::CivilDate date{number(0, 4), number(4, 2), number(6, 2)};
    if (!date.IsValid()) return WriteText(shown, out);
    if (date.IsMissing()) return out;  // the 1901 placeholder is no day
    std::memcpy(out, shown.data(), 4);
    out[4] = '-';
    std::memcpy(out + 5, shown.data() + 4, 2);
    out[7] = '-';
    std::memcpy(out + 8, shown.data() + 6, 2);
    return out + 10;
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

std::size_t MaxLineBytes(const layout::Layout& layout) {
    std::size_t bytes = 2;  // the line end
    for (const layout::Field* field : layout.Fields())
        bytes += 1 + std::max<std::size_t>(2 * field->width + 2, 28);
    return bytes;
}

char* WriteRecord(const layout::Layout& layout, std::string_view record, char* out) {
    bool first = true;
    for (const layout::Field* field : layout.Fields()) {
        if (!first) *out++ = ',';
        first = false;
        // Field::Of, inline: it is read for every field of millions of records.
        const std::string_view shown = field->pos < 1 || field->pos > record.size()
                                           ? std::string_view()
                                           : TrimView(record.substr(field->pos - 1, field->width));
        switch (field->kind) {
            case layout::Kind::Money:
                out = WriteAmount(shown, false, out);
                break;
            case layout::Kind::Count:
                out = WriteAmount(shown, true, out);
                break;
            case layout::Kind::Date:
                out = WriteDate(shown, out);
                break;
            case layout::Kind::Text:
            case layout::Kind::Number:
                out = WriteText(shown, out);
                break;
        }
    }
    *out++ = '\r';
    *out++ = '\n';
    return out;
}

void AppendRecord(const layout::Layout& layout, std::string_view record, std::string& out) {
    const std::size_t start = out.size();
    out.resize(start + MaxLineBytes(layout));
    char* const end = WriteRecord(layout, record, out.data() + start);
    out.resize(static_cast<std::size_t>(end - out.data()));
}

}  // namespace csv
