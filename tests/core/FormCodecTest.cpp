/*
 * Checks form::PercentEncode, PercentDecode, Encode and Decode for form-urlencoded bodies. An
 * encode-then-decode round trip must give back every byte and every field, in order and with
 * duplicates. A malformed escape anywhere makes the whole decode fail with an empty optional.
 */
#include <gtest/gtest.h>

#include <string>

#include "FormCodec.h"

namespace {

using form::Fields;

TEST(FormCodec, EncodesEveryReservedByte) {
    struct Case {
        std::string_view text;
        const char* encoded;
    };
    // Only letters, digits and -._~ pass through. Every other byte, space included, becomes % and
    // two upper-case hex digits, so a literal + can never be confused with a space on the way
    // back.
    const Case cases[] = {
        {"AZaz09-._~", "AZaz09-._~"},
        {"AB      ", "AB%20%20%20%20%20%20"},
        {"+", "%2B"},
        {"&", "%26"},
        {"=", "%3D"},
        {"%", "%25"},
        {"\xe9\xff", "%E9%FF"},
        {std::string_view("\0", 1), "%00"},
        {"\r\n", "%0D%0A"},
        {"", ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(form::PercentEncode(c.text), c.encoded) << c.encoded;
    }
}

TEST(FormCodec, BodyKeepsOrderAndDuplicates) {
    const Fields fields = {
        {"akShun", "ListHouses"}, {"userId", "AB      "}, {"Code", "1+1=2 & 50%"}, {"Code", ""}};
    const std::string body = form::Encode(fields);
    EXPECT_EQ(body,
              "akShun=ListHouses&userId=AB%20%20%20%20%20%20&Code=1%2B1%3D2%20%26%2050%25&Code=");
    const auto back = form::Decode(body);
    ASSERT_TRUE(back.has_value());
    EXPECT_EQ(*back, fields);
}

TEST(FormCodec, RoundTripsAwkwardValuesByteForByte) {
    std::string everyByte;
    for (int c = 0; c < 256; ++c) everyByte += static_cast<char>(c);
    const std::string values[] = {
        "",          " ",       "  leading", "trailing  ", " both ",
        "a+b",       "a&b=c",   "100%",      "%41",        std::string("nul\0inside", 10),
        "\xe9t\xe9", everyByte,
    };
    for (const std::string& value : values) {
        SCOPED_TRACE(form::PercentEncode(value));
        const auto decoded = form::PercentDecode(form::PercentEncode(value));
        ASSERT_TRUE(decoded.has_value());
        EXPECT_EQ(*decoded, value);
        // Using the value as the field name too, with a field after it, checks that an encoded &
        // or = inside a name or value never splits the pair.
        const Fields fields = {{value, value}, {"after", "x"}};
        const auto back = form::Decode(form::Encode(fields));
        ASSERT_TRUE(back.has_value());
        EXPECT_EQ(*back, fields);
    }
}

TEST(FormCodec, DecodesWhatBrowsersSend) {
    struct Case {
        std::string_view body;
        Fields fields;
    };
    // Decoding takes what browsers send: + means space, hex may be lower case, a name without =
    // gets an empty value, only the first = separates, and empty pieces between & are skipped.
    const Case cases[] = {
        {"a=b+c", {{"a", "b c"}}},
        {"a=%e9%E9", {{"a", "\xe9\xe9"}}},
        {"b=1&a=2&b=3", {{"b", "1"}, {"a", "2"}, {"b", "3"}}},
        {"a=", {{"a", ""}}},
        {"a", {{"a", ""}}},
        {"a=1=2", {{"a", "1=2"}}},
        {"", {}},
        {"&&a=1&&", {{"a", "1"}}},
    };
    for (const Case& c : cases) {
        const auto fields = form::Decode(c.body);
        ASSERT_TRUE(fields.has_value()) << c.body;
        EXPECT_EQ(*fields, c.fields) << c.body;
    }
}

TEST(FormCodec, MalformedEscapesAreRefused) {
    // "a=%%41" is refused because the first % must itself be followed by two hex digits, and here
    // it is followed by "%4".
    for (const std::string_view body :
         {"a=%", "a=%4", "a=%zz", "a=%g1", "a=%1g", "%=1", "a=b%", "x=1&a=%4&y=2", "a=%%41"}) {
        EXPECT_FALSE(form::Decode(body).has_value()) << body;
    }
    EXPECT_FALSE(form::PercentDecode("%").has_value());
    EXPECT_FALSE(form::PercentDecode("abc%4").has_value());
    EXPECT_EQ(form::PercentDecode("abc%41"), std::optional<std::string>("abcA"));
}

}  // namespace
