// The lenient reading of damaged JSON text: what survives a cut, an unreadable number or stray text.
#include "game/factory/lenient_json.hpp"

#include <gtest/gtest.h>

#include <string>

namespace {

// Two rules show in the table. A value that cannot be read becomes null, so later array elements
// keep their index. A number touching the cut is dropped, since more digits may have followed:
// [30,4 reads as [30].
TEST(LenientJson, ReadsWhatCanBeReadAndSaysWhatWasWrong) {
    const struct {
        const char* name;
        std::string text;
        // Compared as text, so the layout must match dump(): no spaces, and keys in alphabetical
        // order.
        const char* read; // the value read, dumped; "" for none
        // A cut is not counted here; it sets cutOff alone.
        int unreadable;
        bool cutOff;
    } cases[] = {
        {"sound text", R"({"a":[1,2.5,-3],"b":{"x":"y"},"c":[]})", R"({"a":[1,2.5,-3],"b":{"x":"y"},"c":[]})",
         0, false},
        {"NaN keeps its place", R"({"a":[1,NaN,3]})", R"({"a":[1,null,3]})", 1, false},
        {"a number out of range", R"({"a":[1e400,-Infinity,2]})", R"({"a":[null,null,2]})", 2, false},
        {"stray text in an object", R"({"a":1,@@,"b":2})", R"({"a":1,"b":2})", 1, false},
        {"a missing value", R"({"a":[1,,3],"b":})", R"({"a":[1,null,3],"b":null})", 2, false},
        {"cut after an array", R"({"a":[1,2],"b":[3)", R"({"a":[1,2],"b":[]})", 0, true},
        {"cut inside a number", R"({"a":[1,2],"b":[30,4)", R"({"a":[1,2],"b":[30]})", 0, true},
        {"cut inside a key", R"({"a":[1,2],"bee)", R"({"a":[1,2]})", 0, true},
        {"cut after a key", R"({"a":[1,2],"b":)", R"({"a":[1,2]})", 0, true},
        {"cut inside an object", R"({"p":[{"x":1,"y":2},{"x":3,"y)", R"({"p":[{"x":1,"y":2},{"x":3}]})", 0,
         true},
        {"a mismatched closer", R"({"a":[1,2},"b":3})", R"({"a":[1,2],"b":3})", 1, false},
        {"text after the end", R"({"a":1} and more)", R"({"a":1})", 1, false},
        {"a bad escape", R"({"a":"\q","b":1})", R"({"a":null,"b":1})", 1, false},
        {"nothing", "   ", "", 0, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        JsonDamage damage;
        nlohmann::json j = ReadLenientJson(c.text, damage);
        // Text with no value gives a discarded result, whose dump() would not be empty, so it is
        // mapped to "" first.
        EXPECT_EQ(j.is_discarded() ? std::string() : j.dump(), c.read);
        EXPECT_EQ(damage.unreadable, c.unreadable);
        EXPECT_EQ(damage.cutOff, c.cutOff);
    }
}

TEST(LenientJson, TheFirstDamageIsNamedWithItsOffset) {
    JsonDamage damage;
    ReadLenientJson(R"({"a":[1,NaN,1e400]})", damage);
    EXPECT_EQ(damage.unreadable, 2);
    EXPECT_EQ(damage.first, "NaN");
    // Offsets count from 0: the N follows the eight characters {"a":[1, and so stands at 8. The
    // later 1e400 raises the count but does not replace the first entry.
    EXPECT_EQ(damage.firstAt, 8u);
}

TEST(LenientJson, DeepNestingIsSkippedWithoutExhaustingTheStack) {
    const std::string deep = "{\"a\":" + std::string(100000, '[') + std::string(100000, ']') + ",\"b\":1}";
    JsonDamage damage;
    nlohmann::json j = ReadLenientJson(deep, damage);
    // Reading b proves that the skipped brackets were matched up to their end. All 100000 levels
    // count as one unreadable value.
    EXPECT_EQ(j["b"], 1);
    EXPECT_EQ(damage.unreadable, 1);
    // Cut off inside the deep part, the text still reads up to it.
    damage = {};
    // Here b comes first, because nothing after the unclosed brackets could be read.
    j = ReadLenientJson("{\"b\":1,\"a\":" + std::string(100000, '['), damage);
    EXPECT_EQ(j["b"], 1);
    EXPECT_TRUE(damage.cutOff);
}

} // namespace
