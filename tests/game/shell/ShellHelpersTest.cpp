/*
 * Checks three small shell helpers from tables of inputs and expected results: number formatting,
 * name generation and the text for ad placements. Formatted numbers and placement texts are
 * compared word for word. Generated names have no fixed spelling to compare with, so Pairs reads
 * each one back and the test checks its pair count and its capital first letter.
 */
#include <gtest/gtest.h>

#include <cctype>
#include <cstring>
#include <string>

#include "game/shell/UIButtonAdInterstitial.h"
#include "game/shell/UtilsNumber.h"
#include "game/shell/UtilGame.h"

namespace {

// Below 10000 a tie goes to the even number: 9999.5 gives 10000, 1234.5 gives 1234. From 10000 up
// the digits are cut, not rounded, so 12.345K gives 12.34K.
TEST(UtilsNumberTest, WholeNumbersBelowTenThousandThenUnitsCutToTwoDecimals) {
    const struct {
        float value;
        const char* text;
    } cases[] = {
        {0, "0"},          {9999, "9999"},         {9999.5f, "10000"},   {1234.5f, "1234"},  {-3.5f, "-4"},
        {10000, "10K"},    {12345, "12.34K"},      {999999, "999.99K"},  {1000000, "1M"},    {123456789.0f, "123.45M"},
        {1e9f, "1B"}, {4e9f, "4B"}, {2.5e15f, "2.5aa"}, {1152921504606846976.0f, "1.15ab"},
    };
    for (const auto& c : cases) EXPECT_EQ(Game::UtilsNumber::Format(c.value), c.text) << c.value;
}

// Counts the consonant-vowel pairs by reading the name back.
int Pairs(const std::string& name) {
    static const char* VOWELS = "aeiouy";
    int pairs = 0;
    for (size_t i = 0; i < name.size();) {
        while (i < name.size() && !std::strchr(VOWELS, std::tolower(static_cast<unsigned char>(name[i])))) ++i;
        if (i == name.size()) break;
        ++pairs;
        // "ae" counts as one vowel, so both letters are stepped over for a single pair.
        if (name[i] == 'a' && i + 1 < name.size() && name[i + 1] == 'e') ++i;
        ++i;
    }
    return pairs;
}

// The count is half the length rounded up, but at least one: 5 gives 3, 0 gives 1.
TEST(UtilGameTest, GenerateNameMakesOnePairPerTwoLettersAsked) {
    const struct {
        int len, pairs;
    } cases[] = {{0, 1}, {1, 1}, {2, 1}, {3, 2}, {5, 3}, {6, 3}};
    for (const auto& c : cases)
        for (int run = 0; run < 20; ++run) {
            const std::string name = Game::UtilGame::GenerateName(c.len);
            EXPECT_TRUE(std::isupper(static_cast<unsigned char>(name[0]))) << name;
            EXPECT_EQ(Pairs(name), c.pairs) << c.len << " " << name;
        }
}

TEST(UIButtonAdInterstitialTest, PlacementsGoOutInSmallLetters) {
    using P = Game::InterstitialPlacement;
    const struct {
        P placement;
        const char* text;
    } cases[] = {{P::Unset, "unset"},
                 {P::Home_Button_Normal, "home_button_normal"},
                 {P::Home_Button_Horror, "home_button_horror"},
                 {P::Home_Button_Setting, "home_button_setting"},
                 {P::Gameplay_Button_Back, "gameplay_button_back"},
                 {P::Gameplay_Button_Item, "gameplay_button_item"}};
    for (const auto& c : cases) EXPECT_EQ(Game::UIButtonAdInterstitial::PlacementText(c.placement), c.text);
}

}  // namespace
