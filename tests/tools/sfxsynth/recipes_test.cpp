// Checks the game's own sound recipes in data/sounds.
#include "tools/sfxsynth/recipe.hpp"
#include "tools/sfxsynth/synth.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>

using namespace sfx;

namespace {

// Built from the source directory fixed at compile time, so the working directory of the test run
// does not matter.
const std::filesystem::path kSounds = std::filesystem::path(CF_SOURCE_DIR) / "data" / "sounds";

// A file that cannot be opened yields an empty string. For a recipe the parser then reports a
// missing 'sound' line, and for the README the searches find nothing, so the tests still fail.
std::string readText(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// directory_iterator has no fixed order; the set sorts the names so that runs go through them
// alike.
std::set<std::string> recipeNames() {
    std::set<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(kSounds))
        if (entry.path().extension() == ".sfx") names.insert(entry.path().stem().string());
    return names;
}

} // namespace

TEST(SoundRecipes, EveryRecipeRendersCleanly) {
    const auto names = recipeNames();
    // With no recipes found, the loop would check nothing and the test would pass.
    ASSERT_FALSE(names.empty());
    for (const auto& name : names) {
        SCOPED_TRACE(name);
        const auto parsed = parseRecipe(readText(kSounds / (name + ".sfx")), name + ".sfx");
        ASSERT_TRUE(parsed.recipe) << parsed.error;
        const auto samples = render(*parsed.recipe);
        float peak = 0.0f;
        for (float s : samples)
            peak = std::max(peak, std::abs(s));
        EXPECT_GT(peak, 0.1f) << "audible";
        // The mix is clamped to full scale, so a peak close to 1 hints at samples that were cut
        // off.
        EXPECT_LT(peak, 0.99f) << "no clipping";
        if (!parsed.recipe->loop) {
            // A one-shot that is still sounding at its last sample ends with a click.
            float tail = 0.0f;
            // 441 samples are the last 10 ms at 44100 samples per second. Loops are exempt because
            // their end runs on into their start.
            for (std::size_t i = samples.size() - 441; i < samples.size(); ++i)
                tail = std::max(tail, std::abs(samples[i]));
            EXPECT_LT(tail, 0.01f) << "silent at its end";
        }
        if (name.starts_with("music_")) {
            EXPECT_TRUE(parsed.recipe->loop) << "playlist tracks loop seamlessly";
            EXPECT_GE(parsed.recipe->length, 20.0);
            EXPECT_LE(parsed.recipe->length, 40.0);
        } else {
            EXPECT_LE(parsed.recipe->length, 5.0) << "effects stay short";
        }
    }
}

TEST(SoundRecipes, ReadmeListsEveryClip) {
    // Each clip needs a table cell of exactly its quoted name; a mention in running text, or a
    // longer name containing it, does not count.
    const std::string readme = readText(kSounds / "README.md");
    for (const auto& name : recipeNames())
        EXPECT_NE(readme.find("| \"" + name + "\" |"), std::string::npos)
            << name << " is missing from README.md";
    // The names the game plays must all have a recipe.
    for (const char* played :
         {"Button", "button", "click", "Build", "Demolition", "Damage1", "QuestCompleted", "Newspaper",
          "JingleBells", "GoodNews", "car_sound", "car_drift", "car_bang"})
        EXPECT_TRUE(recipeNames().contains(played)) << played;
}
