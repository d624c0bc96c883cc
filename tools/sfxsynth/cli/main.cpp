// sfxsynth <recipe.sfx> <output.wav>: renders one sound recipe to a 16-bit mono 44100 Hz WAV file.
#include "tools/sfxsynth/recipe.hpp"
#include "tools/sfxsynth/synth.hpp"
#include "tools/sfxsynth/wav_writer.hpp"

#include <cstdio>
#include <fstream>
#include <sstream>

int main(int argc, char** argv) {
    // Usage errors exit with 2; read, parse and write failures exit with 1.
    if (argc != 3) {
        std::fprintf(stderr, "usage: sfxsynth <recipe.sfx> <output.wav>\n");
        return 2;
    }
    const std::string recipePath = argv[1];
    // Binary mode keeps carriage returns, which the parser's word splitter treats as blanks, so
    // CRLF recipes also parse.
    std::ifstream in(recipePath, std::ios::binary);
    if (!in) {
        std::fprintf(stderr, "sfxsynth: cannot read %s\n", recipePath.c_str());
        return 1;
    }
    std::ostringstream text;
    text << in.rdbuf();
    const auto parsed = sfx::parseRecipe(text.str(), recipePath);
    if (!parsed.recipe) {
        std::fprintf(stderr, "sfxsynth: %s\n", parsed.error.c_str());
        return 1;
    }
    // Nothing touches the output path until the recipe has parsed and rendered, so a bad recipe
    // leaves an earlier WAV as it was.
    const auto samples = sfx::render(*parsed.recipe);
    std::string error;
    if (!sfx::writeWavFile(argv[2], samples, sfx::kSampleRate, &error)) {
        std::fprintf(stderr, "sfxsynth: %s\n", error.c_str());
        return 1;
    }
    return 0;
}
