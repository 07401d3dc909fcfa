/*
 * Tests Value's lenient number and truth conversions, null results for missing keys and indexes,
 * and date formatting.
 */
#include <gtest/gtest.h>

#include "Value.h"

TEST(Value, LenientNumberReading) {
    struct Case {
        Value v;
        int64_t i;
        double d;
        bool b;
    };
    // A string is read by its numeric prefix after leading spaces: "  -3.5e2xyz" gives -350 as a
    // double and -3 as an integer. "YES" is true yet reads as zero, "0" and "00.0" are false,
    // integer overflow clamps to INT64_MAX, and null and arrays read as zero and false.
    const Case cases[] = {
        {Value(7), 7, 7.0, true},
        {Value(-2.75), -2, -2.75, true},
        {Value(true), 1, 1.0, true},
        {Value("42"), 42, 42.0, true},
        {Value("  -3.5e2xyz"), -3, -350.0, true},
        {Value("abc"), 0, 0.0, false},
        {Value("YES"), 0, 0.0, true},
        {Value("0"), 0, 0.0, false},
        {Value("00.0"), 0, 0.0, false},
        {Value("99999999999999999999"), INT64_MAX, 1e20, true},
        {Value(), 0, 0.0, false},
        {Value::array({1}), 0, 0.0, false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.v.intValue(), c.i) << c.v.describe();
        EXPECT_DOUBLE_EQ(c.v.doubleValue(), c.d) << c.v.describe();
        EXPECT_EQ(c.v.boolValue(), c.b) << c.v.describe();
    }
}

TEST(Value, MissingKeysAndIndexesReadAsNull) {
    Value v = Value::dictionary({{"a", Value::array({1, "two"})}});
    EXPECT_TRUE(v["missing"].isNull());
    EXPECT_TRUE(v["a"][5].isNull());
    EXPECT_EQ(v["a"][1].asString(), "two");
    // Indexing an array by key, or by an index past its end, gives null rather than failing.
    EXPECT_TRUE(v["a"]["x"].isNull());
    EXPECT_EQ(v["a"].asString(), "");
    EXPECT_EQ(v.size(), 1u);
    EXPECT_NE(Value(1), Value(1.0));  // integers and reals are different types
}

TEST(Value, DatesFormatAsPlistText) {
    EXPECT_EQ(Value::Date{0}.iso8601(), "2001-01-01T00:00:00Z");
    EXPECT_EQ(Value::Date::fromUnix(1404217845.0).iso8601(), "2014-07-01T12:30:45Z");
    // A negative Unix time formats as one second before the Unix epoch.
    EXPECT_EQ(Value::Date::fromUnix(-1).iso8601(), "1969-12-31T23:59:59Z");
}
