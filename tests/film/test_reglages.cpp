// The settings feu-film and the web page share, read by the one parser they
// both call: each value taken, each limit on both sides, each refusal in
// its words.
#include <gtest/gtest.h>

#include <climits>

#include "effect/reglages.h"

// Where the comparisons of vectors of them find them.
bool operator==(const PLAGE &x, const PLAGE &y)
{
    // Both ends must match, so an expected {200, 200} for the lone frame in "10-40,200" checks
    // that it was stored as a range of one.
    return x.de == y.de && x.a == y.a;
}

// gtest prints a vector's elements through this operator when a comparison fails; without it a
// PLAGE would show as raw bytes.
std::ostream &operator<<(std::ostream &o, const PLAGE &p)
{
    // Both ends are written even when equal, so a single frame 200 shows as 200-200 and not as it
    // was typed in the list.
    return o << p.de << "-" << p.a;
}

namespace {

// One call of lit_nombre and its outcome. An empty faute marks a row that must be taken; in a
// refused row valeur is a filler 0 that the loop never compares.
struct Nombre {
    REGLAGE r;
    const char *nom;
    // A std::string and not a const char *, because one row holds a NUL: "1\0"s keeps both its
    // characters, where a plain pointer would stop at the 1 and the row would test a valid number.
    std::string texte;
    long long valeur;   // when taken
    std::string faute;  // when refused, else ""
};

using namespace std::string_literals;

// Rows cover three kinds of refusal: text that is not a number, a minus sign before digits, and a
// number outside the limits. The name passed in, with or without dashes, must come back as the
// start of the message.
TEST(Reglages, NumbersWithinTheirLimits)
{
    // The kind of refusal follows the form of the text before its value: "-0" is refused for its
    // sign though it equals 0, while "-" and "--1" are not numbers at all. Twenty nines overflow a
    // long long and must still get the message about limits, with the digits as typed. Leading
    // zeros do not count towards the size: "0004294967295" is taken as 4294967295.
    const Nombre cas[] = {
        {GRAINE, "--seed", "0", 0, ""},
        {GRAINE, "--seed", "1765000000", 1765000000, ""},
        {GRAINE, "--seed", "4294967295", 4294967295LL, ""},
        {GRAINE, "seed", "0004294967295", 4294967295LL, ""},
        {GRAINE, "--seed", "4294967296", 0, "--seed: 4294967296 is not between 0 and 4294967295"},
        {GRAINE, "seed", "99999999999999999999", 0, "seed: 99999999999999999999 is not between 0 and 4294967295"},
        {GRAINE, "--seed", "9223372036854775808", 0, "--seed: 9223372036854775808 is not between 0 and 4294967295"},
        {GRAINE, "--seed", "-1", 0, "--seed: -1 must not be negative"},
        {GRAINE, "seed", "-0", 0, "seed: -0 must not be negative"},
        {GRAINE, "--seed", " 4", 0, "--seed: ' 4' is not a whole number"},
        {GRAINE, "seed", "+5", 0, "seed: '+5' is not a whole number"},
        {GRAINE, "seed", "-", 0, "seed: '-' is not a whole number"},
        {GRAINE, "seed", "--1", 0, "seed: '--1' is not a whole number"},
        // A NUL in the address's value is a character like any other, and
        // is quoted, as every control character is, so that the message
        // stays one line; the rest as it is.
        {GRAINE, "seed", "1\0"s, 0, "seed: '1\\x00' is not a whole number"},
        {IMAGES, "--frames", "1\n2", 0, "--frames: '1\\n2' is not a whole number"},
        {GRAINE, "seed", "\t5", 0, "seed: '\\t5' is not a whole number"},
        {GRAINE, "seed", "5\r", 0, "seed: '5\\r' is not a whole number"},
        {GRAINE, "seed", "\a\b\v\f", 0, "seed: '\\a\\b\\v\\f' is not a whole number"},
        {GRAINE, "seed", "\x01\x06\x0e\x1f", 0, "seed: '\\x01\\x06\\x0e\\x1f' is not a whole number"},
        {GRAINE, "--seed", "\x1b[2J", 0, "--seed: '\\x1b[2J' is not a whole number"},
        {GRAINE, "seed", "\x7f", 0, "seed: '\\x7f' is not a whole number"},
        {GRAINE, "seed", "a\\nb", 0, "seed: 'a\\nb' is not a whole number"},
        {GRAINE, "seed", "d\xc3\xa9j\xc3\xa0 ~", 0, "seed: 'd\xc3\xa9j\xc3\xa0 ~' is not a whole number"},
        {IMAGES, "--frames", "1", 1, ""},
        {IMAGES, "frames", "040", 40, ""},
        {IMAGES, "--frames", "100000", 100000, ""},
        {IMAGES, "--frames", "0", 0, "--frames: 0 is not between 1 and 100000"},
        {IMAGES, "--frames", "000", 0, "--frames: 000 is not between 1 and 100000"},
        {IMAGES, "--frames", "100001", 0, "--frames: 100001 is not between 1 and 100000"},
        {IMAGES, "--frames", "-5", 0, "--frames: -5 must not be negative"},
        {IMAGES, "--frames", "abc", 0, "--frames: 'abc' is not a whole number"},
        {IMAGES, "--frames", "12x", 0, "--frames: '12x' is not a whole number"},
        {IMAGES, "frames", "1.5", 0, "frames: '1.5' is not a whole number"},
        {IMAGES, "frames", "", 0, "frames: '' is not a whole number"},
        {IPS, "--fps", "1", 1, ""},
        {IPS, "--fps", "50", 50, ""},
        {IPS, "--fps", "0", 0, "--fps: 0 is not between 1 and 50"},
        {IPS, "--fps", "51", 0, "--fps: 51 is not between 1 and 50"},
        {CHAQUE, "--every", "1", 1, ""},
        {CHAQUE, "--every", "100000", 100000, ""},
        {CHAQUE, "--every", "0", 0, "--every: 0 is not between 1 and 100000"},
        {CHAQUE, "--every", "100001", 0, "--every: 100001 is not between 1 and 100000"},
        {ECHELLE, "--scale", "1", 1, ""},
        {ECHELLE, "--scale", "4", 4, ""},
        {ECHELLE, "--scale", "0", 0, "--scale: 0 is not between 1 and 4"},
        {ECHELLE, "--scale", "5", 0, "--scale: 5 is not between 1 and 4"},
        {VITESSE, "speed", "1", 1, ""},
        {VITESSE, "speed", "100", 100, ""},
        {VITESSE, "speed", "0", 0, "speed: 0 is not between 1 and 100"},
        {VITESSE, "speed", "101", 0, "speed: 101 is not between 1 and 100"},
        {VITESSE, "speed", "fast", 0, "speed: 'fast' is not a whole number"},
        {DELAI, "--delay", "1000", 1000, ""},
        {DELAI, "--delay", "999", 0, "--delay: 999 is not between 1000 and 1000000"},
        {DELAI, "--delay", "1000001", 0, "--delay: 1000001 is not between 1000 and 1000000"},
        {RAFALES, "--bursts", "600", 600, ""},
        {RAFALES, "--bursts", "0", 0, "--bursts: 0 is not between 1 and 600"},
    };
    for (const Nombre &c : cas) {
        // Names the row in any failure below, since all rows share the same checks.
        SCOPED_TRACE(std::string(c.nom) + " '" + c.texte + "'");
        // -7 lies below the limits of all the settings here, so it can't be mistaken for a value
        // read. A start of 0 would hide a write on refusal, and 0 is also a seed that is taken.
        long long n = -7;
        std::string faute;
        bool pris = lit_nombre(c.r, c.nom, c.texte, &n, &faute);
        EXPECT_EQ(pris, c.faute.empty());
        // Compared for taken rows too: there the message must stay empty.
        EXPECT_EQ(faute, c.faute);
        // A refusal must leave the caller's number untouched, so the -7 set above is expected
        // back.
        EXPECT_EQ(n, c.faute.empty() ? c.valeur : -7);
    }
}

// Each setting's limits as a user meets them: the lowest and the highest
// taken, one past each refused in the user's words; the limits the module
// gives are the ones its parser keeps.
TEST(Reglages, LimitsOfEachSetting)
{
    // The bounds are kept as text because the parser reads text and the refusals quote it. The
    // seed's lowest value is 0, so one below is "-1" and meets the refusal for a negative number,
    // not the one for limits that the other settings give.
    const struct {
        REGLAGE r;
        const char *nom, *bas, *haut, *dessous, *dessus, *faute_dessous, *faute_dessus;
    } cas[] = {
        {GRAINE, "--seed", "0", "4294967295", "-1", "4294967296", "--seed: -1 must not be negative",
         "--seed: 4294967296 is not between 0 and 4294967295"},
        {IMAGES, "--frames", "1", "100000", "0", "100001", "--frames: 0 is not between 1 and 100000",
         "--frames: 100001 is not between 1 and 100000"},
        {IPS, "--fps", "1", "50", "0", "51", "--fps: 0 is not between 1 and 50", "--fps: 51 is not between 1 and 50"},
        {CHAQUE, "--every", "1", "100000", "0", "100001", "--every: 0 is not between 1 and 100000",
         "--every: 100001 is not between 1 and 100000"},
        {ECHELLE, "--scale", "1", "4", "0", "5", "--scale: 0 is not between 1 and 4", "--scale: 5 is not between 1 and 4"},
        {VITESSE, "speed", "1", "100", "0", "101", "speed: 0 is not between 1 and 100",
         "speed: 101 is not between 1 and 100"},
        {DELAI, "--delay", "1000", "1000000", "999", "1000001", "--delay: 999 is not between 1000 and 1000000",
         "--delay: 1000001 is not between 1000 and 1000000"},
        {RAFALES, "--bursts", "1", "600", "0", "601", "--bursts: 0 is not between 1 and 600",
         "--bursts: 601 is not between 1 and 600"},
    };
    for (const auto &c : cas) {
        SCOPED_TRACE(c.nom);
        // bas and haut receive the values taken; n is passed to the two refused calls alone, so
        // one check at the end covers both.
        long long bas = -7, haut = -7, n = -7;
        std::string faute;
        // If the bound is wrongly refused, the parser's own message is added to the failure.
        EXPECT_TRUE(lit_nombre(c.r, c.nom, c.bas, &bas, &faute)) << faute;
        EXPECT_TRUE(lit_nombre(c.r, c.nom, c.haut, &haut, &faute)) << faute;
        // Turning the number back into text works as a comparison because the bounds in the table
        // have no leading zeros.
        EXPECT_EQ(std::to_string(bas), c.bas);
        EXPECT_EQ(std::to_string(haut), c.haut);
        // Ties the limits the module reports to those just seen in the parser: were one changed
        // without the other, this or the refusals below would fail.
        EXPECT_EQ(reglage_min(c.r), bas);
        EXPECT_EQ(reglage_max(c.r), haut);
        EXPECT_FALSE(lit_nombre(c.r, c.nom, c.dessous, &n, &faute));
        EXPECT_EQ(faute, c.faute_dessous);
        // faute still holds the message of the refusal before, so this call must replace it, not
        // add to it.
        EXPECT_FALSE(lit_nombre(c.r, c.nom, c.dessus, &n, &faute));
        EXPECT_EQ(faute, c.faute_dessus);
        EXPECT_EQ(n, -7);
    }
}

// One list given to lit_frappes, with either the ranges it must yield or the message it must give.
struct Liste {
    const char *liste;
    // With 0 a range may run to any length, which the rows with numbers near or past LLONG_MAX
    // need.
    long long derniere;          // 0: no last frame
    // Left empty in refused rows, and compared there as well.
    std::vector<PLAGE> plages;   // when taken
    const char *faute;           // when refused, else ""
};

TEST(Reglages, EnterLists)
{
    // An end too large for a long long is stored as LLONG_MAX, but order is judged on the digits:
    // 99999999999999999999-99999999999999999998 goes backwards though both ends would be stored
    // alike. A message quotes the faulty piece as typed and the frame before it without leading
    // zeros, so "007,0007" gives "0007 does not come after frame 7".
    const Liste cas[] = {
        {"", 300, {}, ""},
        {"10-40,200", 300, {{10, 40}, {200, 200}}, ""},
        {"1", 1, {{1, 1}}, ""},
        {"1-300", 300, {{1, 300}}, ""},
        {"005-010", 40, {{5, 10}}, ""},
        {"3,4,5-5,6-9", 9, {{3, 3}, {4, 4}, {5, 5}, {6, 9}}, ""},
        {"1-99999999999999999999", 0, {{1, LLONG_MAX}}, ""},
        {"5-999999999999999999", 0, {{5, 999999999999999999LL}}, ""},
        // Nineteen digits: a long long holds them up to LLONG_MAX, exactly.
        {"1-9999999999999999999", 0, {{1, LLONG_MAX}}, ""},
        {"1000000000000000000", 0, {{1000000000000000000LL, 1000000000000000000LL}}, ""},
        {"5-1000000000000000000,1000000000000000001", 0,
         {{5, 1000000000000000000LL}, {1000000000000000001LL, 1000000000000000001LL}}, ""},
        {"9223372036854775806-9223372036854775807", 0, {{LLONG_MAX - 1, LLONG_MAX}}, ""},
        {"1-09223372036854775807", 0, {{1, LLONG_MAX}}, ""},
        {"9223372036854775807-9223372036854775808", 0, {{LLONG_MAX, LLONG_MAX}}, ""},
        {"10-", 300, {}, "--enter: '10-' is not a frame or a range of frames like 10-40"},
        {"-3", 300, {}, "--enter: '-3' is not a frame or a range of frames like 10-40"},
        {"a", 300, {}, "--enter: 'a' is not a frame or a range of frames like 10-40"},
        {"1-2-3", 300, {}, "--enter: '1-2-3' is not a frame or a range of frames like 10-40"},
        {"5,,7", 300, {}, "--enter: '' is not a frame or a range of frames like 10-40"},
        {"5,", 300, {}, "--enter: '' is not a frame or a range of frames like 10-40"},
        {",5", 300, {}, "--enter: '' is not a frame or a range of frames like 10-40"},
        {" 5", 300, {}, "--enter: ' 5' is not a frame or a range of frames like 10-40"},
        {"1,\n2", 300, {}, "--enter: '\\n2' is not a frame or a range of frames like 10-40"},
        {"5-\t7", 300, {}, "--enter: '5-\\t7' is not a frame or a range of frames like 10-40"},
        {"3,4\x01", 300, {}, "--enter: '4\\x01' is not a frame or a range of frames like 10-40"},
        {"0-3", 300, {}, "--enter: frames are counted from 1"},
        {"00", 300, {}, "--enter: frames are counted from 1"},
        {"40-10", 300, {}, "--enter: the range 40-10 goes backwards"},
        {"99999999999999999999-99999999999999999998", 0, {},
         "--enter: the range 99999999999999999999-99999999999999999998 goes backwards"},
        {"10-20,15", 300, {}, "--enter: 15 does not come after frame 20"},
        {"7,7", 300, {}, "--enter: 7 does not come after frame 7"},
        {"007,0007", 300, {}, "--enter: 0007 does not come after frame 7"},
        {"1-99999999999999999999,99999999999999999999", 0, {},
         "--enter: 99999999999999999999 does not come after frame 99999999999999999999"},
        {"40-60", 50, {}, "--enter: frame 60 is past the last frame, 50"},
        {"51", 50, {}, "--enter: frame 51 is past the last frame, 50"},
        {"9999999999", 300, {}, "--enter: frame 9999999999 is past the last frame, 300"},
        {"1-099999999999999999999", 300, {}, "--enter: frame 099999999999999999999 is past the last frame, 300"},
    };
    for (const Liste &c : cas) {
        SCOPED_TRACE(std::string("'") + c.liste + "', last frame " + std::to_string(c.derniere));
        // Starts with a range that no row expects, so that a call which adds to the vector, or
        // leaves it alone on an empty list or a refusal, is caught.
        std::vector<PLAGE> plages = {{1, 2}};
        std::string faute;
        bool pris = lit_frappes("--enter", c.liste, c.derniere, &plages, &faute);
        // faute is a C string here, so its first character tells whether it is empty.
        EXPECT_EQ(pris, !*c.faute);
        EXPECT_EQ(faute, c.faute);
        // Holds for refusals too: in "10-20,15" the first range is good, yet nothing of it may
        // remain.
        EXPECT_EQ(plages, c.plages);
    }
}

// Each frame in or out of "3-5,8,10-11", as a run goes through them.
TEST(Reglages, FramesInTheList)
{
    std::vector<PLAGE> plages;
    std::string faute;
    // ASSERT and not EXPECT: without the right ranges the frames below would mean nothing. The
    // last frame 0 sets no end to the list.
    ASSERT_TRUE(lit_frappes("enter", "3-5,8,10-11", 0, &plages, &faute)) << faute;
    std::string vu;
    // Goes from before the first range to two frames past the last, so both edges of each range
    // and the gaps between them are seen.
    for (long long k = 1; k <= 13; k++)
        vu += dans(plages, k) ? '#' : '.';
    // Character k of the string, counted from 1, is frame k: the lone # in eighth place is frame
    // 8.
    EXPECT_EQ(vu, "..###..#.##..");
    // With no ranges no frame is in, and the search must cope with an empty vector.
    EXPECT_FALSE(dans({}, 1));
}

// Frames far out, where a value stored wrong would put a frame in or out.
TEST(Reglages, FramesFarOutInTheList)
{
    // Neighbours at this size show a loss of precision: doubles near 1000000000000000000 are 128
    // apart, so a value passed through one would blur that frame with those 1, 2 or 5 further on.
    // The rows near LLONG_MAX check that the last values are still told apart, and that an end
    // stored as LLONG_MAX takes in the frame before it.
    const struct { const char *liste; long long k; bool dedans; } cas[] = {
        {"5-1000000000000000000,1000000000000000001", 1000000000000000000LL, true},
        {"5-1000000000000000000,1000000000000000001", 1000000000000000001LL, true},
        {"5-1000000000000000000,1000000000000000001", 1000000000000000002LL, false},
        {"5-1000000000000000000,1000000000000000001", 1000000000000000005LL, false},
        {"1000000000000000000", 999999999999999999LL, false},
        {"1000000000000000000", 1000000000000000001LL, false},
        {"1-9999999999999999999", LLONG_MAX - 1, true},
        {"9223372036854775806", LLONG_MAX - 1, true},
        {"9223372036854775806", LLONG_MAX, false},
        {"9223372036854775806", LLONG_MAX - 2, false},
    };
    for (const auto &c : cas) {
        SCOPED_TRACE(std::string("'") + c.liste + "', frame " + std::to_string(c.k));
        std::vector<PLAGE> plages;
        std::string faute;
        // A list refused here ends the whole test, so the rows after it are not run.
        ASSERT_TRUE(lit_frappes("enter", c.liste, 0, &plages, &faute)) << faute;
        EXPECT_EQ(dans(plages, c.k), c.dedans);
    }
}

}  // namespace
