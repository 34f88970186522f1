// feu.scr's command line, as Windows and its screensaver settings write it.
#include <gtest/gtest.h>

#include "veille/arguments.h"

namespace {

struct Cas {
    const char *ligne;
    MODE_SCR mode;
    uint64_t fenetre;
    const char *faute;  // a part of the message, on a refusal
};

const char *nom(MODE_SCR m)
{
    switch (m) {
    case SCR_PLEIN: return "plein";
    case SCR_APERCU: return "apercu";
    case SCR_REGLAGES: return "reglages";
    case SCR_REFUS: return "refus";
    }
    return "?";
}

TEST(Arguments, KnownAnswers)
{
    const Cas cas[] = {
        // What Windows passes, and the forms other launchers use.
        {"/s", SCR_PLEIN, 0, ""},
        {"/S", SCR_PLEIN, 0, ""},
        {"-s", SCR_PLEIN, 0, ""},
        {"  /s  ", SCR_PLEIN, 0, ""},
        {"/p 1234", SCR_APERCU, 1234, ""},
        {"/P 1234", SCR_APERCU, 1234, ""},
        {"/p:1234", SCR_APERCU, 1234, ""},
        {"-p\t  66542", SCR_APERCU, 66542, ""},
        {"/p: 17", SCR_APERCU, 17, ""},
        {"/p 18446744073709551615", SCR_APERCU, 18446744073709551615ull, ""},
        {"/c", SCR_REGLAGES, 0, ""},
        {"/C:5678", SCR_REGLAGES, 5678, ""},
        {"-c 42", SCR_REGLAGES, 42, ""},
        {"", SCR_REGLAGES, 0, ""},
        {"   ", SCR_REGLAGES, 0, ""},
        // Refused, each saying why.
        {"s", SCR_REFUS, 0, "starts with / or -"},
        {"/", SCR_REFUS, 0, "a letter must follow"},
        {"/x", SCR_REFUS, 0, "/x is none of"},
        {"/a 12", SCR_REFUS, 0, "/a is none of"},
        {"/sx", SCR_REFUS, 0, "must stand alone"},
        {"/p1234", SCR_REFUS, 0, "must stand alone"},
        {"/p", SCR_REFUS, 0, "/p needs the window"},
        {"/p:", SCR_REFUS, 0, "/p needs the window"},
        {"/p 0", SCR_REFUS, 0, "0 is no window"},
        {"/p 12x", SCR_REFUS, 0, "whole number"},
        {"/p -12", SCR_REFUS, 0, "whole number"},
        {"/p 0x1f", SCR_REFUS, 0, "whole number"},
        {"/p 12 34", SCR_REFUS, 0, "whole number"},
        {"/p 18446744073709551616", SCR_REFUS, 0, "too large"},
        {"/s 1234", SCR_REFUS, 0, "/s takes no window"},
        {"/s /p 12", SCR_REFUS, 0, "/s takes no window"},
        {"/c::12", SCR_REFUS, 0, "whole number"},
    };
    for (const Cas &c : cas) {
        SCOPED_TRACE(std::string("'") + c.ligne + "'");
        ARGUMENTS a = lit_arguments(c.ligne);
        EXPECT_STREQ(nom(a.mode), nom(c.mode)) << a.faute;
        EXPECT_EQ(a.fenetre, c.fenetre);
        if (c.mode == SCR_REFUS) {
            EXPECT_NE(a.faute.find(c.faute), std::string::npos) << a.faute;
            // The message quotes what was given and says what is taken.
            EXPECT_NE(a.faute.find(std::string("'") + c.ligne + "'"), std::string::npos) << a.faute;
            EXPECT_NE(a.faute.find("/s to run, /p HWND"), std::string::npos) << a.faute;
        } else {
            EXPECT_EQ(a.faute, "");
        }
    }
}

// A control character in the command line stays one visible line of text.
TEST(Arguments, ShowsControlCharactersInTheMessage)
{
    ARGUMENTS a = lit_arguments("/q\x01");
    EXPECT_EQ(a.mode, SCR_REFUS);
    EXPECT_NE(a.faute.find("'/q\\x01'"), std::string::npos) << a.faute;
}

}  // namespace
