/*
 * Turns recipe text into a list of timed tones, one directive per line. parseRecipe cuts the text
 * into lines and words and feeds them to a Parser, which fills a single Recipe as it goes. Order
 * matters: the sound line comes first because sequences convert beats to seconds with its tempo,
 * and an instrument must be defined above the lines that use it. The first fault throws LineError
 * through fail, and parseRecipe turns it into a message with the line number.
 */
#include "tools/sfxsynth/recipe.hpp"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <fmt/format.h>
#include <map>
#include <stdexcept>

namespace sfx {

// An explicit target wins over bend. With freq 440 and no target, bend 12 gives 880 and bend 0
// gives 440 back, so the pitch stays constant.
double Tone::endFreq() const {
    return to > 0.0 ? to : freq * std::exp2(bend / 12.0);
}

std::optional<double> noteFrequency(std::string_view name) {
    if (name.size() < 2 || name.size() > 3) return std::nullopt;
    // Semitones count up from C, not A, because octave numbers change at C; that is why A is 9 and
    // B is 11.
    static constexpr int kSemitone[] = {9, 11, 0, 2, 4, 5, 7}; // A B C D E F G
    const char letter = name[0];
    if (letter < 'A' || letter > 'G') return std::nullopt;
    int semitone = kSemitone[letter - 'A'];
    std::size_t i = 1;
    if (name.size() == 3) {
        if (name[1] == '#')
            ++semitone;
        else if (name[1] == 'b')
            --semitone;
        else
            return std::nullopt;
        i = 2;
    }
    const char octave = name[i];
    if (octave < '0' || octave > '9') return std::nullopt;
    // A4 gives 12 * 5 + 9 = 69, the reference that maps to 440 Hz; C4 gives 60, about 261.6 Hz.
    // Accidentals may cross the octave: Cb4 gives 59, the same as B3.
    const int midi = 12 * (octave - '0' + 1) + semitone;
    return 440.0 * std::exp2((midi - 69) / 12.0);
}

namespace {

// Thrown inside the parser only; parseRecipe turns it into the error text.
struct LineError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

[[noreturn]] void fail(std::string message) {
    throw LineError(std::move(message));
}

// A comment runs from a '#' that starts a word to the end of the line; the '#' of F#4 is a sharp.
std::string_view withoutComment(std::string_view line) {
    for (std::size_t i = 0; i < line.size(); ++i) {
        if (line[i] == '#' && (i == 0 || line[i - 1] == ' ' || line[i - 1] == '\t')) return line.substr(0, i);
    }
    return line;
}

// The words are views into the caller's text, which must outlive them. A carriage return counts as
// a blank, so CRLF line ends leave no stray character on the last word.
std::vector<std::string_view> splitWords(std::string_view line) {
    std::vector<std::string_view> words;
    std::size_t i = 0;
    while (i < line.size()) {
        while (i < line.size() && (line[i] == ' ' || line[i] == '\t' || line[i] == '\r'))
            ++i;
        std::size_t j = i;
        while (j < line.size() && line[j] != ' ' && line[j] != '\t' && line[j] != '\r')
            ++j;
        // Trailing blanks leave j equal to i, and this test keeps them from adding an empty word.
        if (j > i) words.push_back(line.substr(i, j - i));
        i = j;
    }
    return words;
}

// Both bounds are inclusive, so callers that must exclude an end, such as len above 0, check it
// themselves.
double number(std::string_view key, std::string_view value, double lo, double hi) {
    double v = 0.0;
    const auto [end, ec] = std::from_chars(value.data(), value.data() + value.size(), v);
    // The whole value must be consumed, so "5ms" is refused instead of read as 5. from_chars also
    // accepts "inf" and "nan", and a NaN would slip past both range comparisons below.
    if (ec != std::errc() || end != value.data() + value.size() || !std::isfinite(v))
        fail(fmt::format("{} needs a number, got '{}'", key, value));
    if (v < lo || v > hi) fail(fmt::format("{} must be between {} and {}, got {}", key, lo, hi, value));
    return v;
}

// Takes a note name or a number in Hz. The result is above 0, which matters twice: a `to` of 0
// means unset, and the synth divides by the start frequency.
double frequency(std::string_view key, std::string_view value) {
    if (const auto note = noteFrequency(value)) return *note;
    // A value starting with A to G is reported as a bad note, since "needs a number" would mislead
    // someone who typed "C#" without an octave.
    if (!value.empty() && value[0] >= 'A' && value[0] <= 'G') fail(fmt::format("unknown note '{}'", value));
    const double f = number(key, value, 0.0, 22050.0);
    if (f <= 0.0) fail(fmt::format("{} must be above 0", key));
    return f;
}

Wave waveNamed(std::string_view value) {
    static const std::map<std::string_view, Wave> kWaves = {{"sine", Wave::Sine},
                                                            {"square", Wave::Square},
                                                            {"saw", Wave::Saw},
                                                            {"triangle", Wave::Triangle},
                                                            {"noise", Wave::Noise}};
    const auto it = kWaves.find(value);
    if (it == kWaves.end())
        fail(fmt::format("unknown wave '{}' (sine, square, saw, triangle or noise)", value));
    return it->second;
}

// Splits at the first '=', so "a=b=c" gives the value "b=c". Key and value are both non-empty on
// return.
std::pair<std::string_view, std::string_view> keyValue(std::string_view word) {
    const auto eq = word.find('=');
    if (eq == std::string_view::npos || eq == 0 || eq + 1 == word.size())
        fail(fmt::format("expected key=value, got '{}'", word));
    return {word.substr(0, eq), word.substr(eq + 1)};
}

constexpr double kMaxSeconds = 300.0;
constexpr std::size_t kMaxTones = 100000;

// Instrument and tone lines share this, so they accept the same settings. Only the named field
// changes, which lets a tone line override single values of its instrument; if a key is repeated,
// the last one wins.
void setToneKey(Tone& tone, std::string_view key, std::string_view value) {
    if (key == "wave")
        tone.wave = waveNamed(value);
    else if (key == "freq")
        tone.freq = frequency(key, value);
    else if (key == "to")
        tone.to = frequency(key, value);
    else if (key == "bend")
        tone.bend = number(key, value, -96.0, 96.0);
    else if (key == "at")
        tone.at = number(key, value, 0.0, kMaxSeconds);
    else if (key == "len") {
        tone.len = number(key, value, 0.0, kMaxSeconds);
        if (tone.len <= 0.0) fail("len must be above 0");
    } else if (key == "attack")
        tone.attack = number(key, value, 0.0, 60.0);
    else if (key == "decay")
        tone.decay = number(key, value, 0.0, 60.0);
    else if (key == "sustain")
        tone.sustain = number(key, value, 0.0, 1.0);
    else if (key == "release")
        tone.release = number(key, value, 0.0, 60.0);
    else if (key == "volume")
        tone.volume = number(key, value, 0.0, 1.0);
    else if (key == "duty") {
        tone.duty = number(key, value, 0.0, 1.0);
        // At either extreme the square wave would never switch level and so would make no tone.
        if (tone.duty <= 0.0 || tone.duty >= 1.0) fail("duty must be between 0 and 1, exclusive");
    } else
        fail(fmt::format("unknown setting '{}'", key));
}

// Carries the state that spans lines: the instruments so far and whether the sound line was seen.
// It writes straight into the caller's Recipe, which must outlive it and may be half filled after
// a failure.
class Parser {
public:
    explicit Parser(Recipe& recipe) : recipe_(recipe) {}

    // Needs at least one word, which parseRecipe ensures by skipping blank lines.
    void line(const std::vector<std::string_view>& words, int lineNo) {
        const std::string_view directive = words[0];
        if (directive == "sound") return sound(words, lineNo);
        // Comes after the 'sound' test so that directive itself can pass. The others must wait,
        // because seq reads the tempo at once.
        if (!haveSound_) fail(fmt::format("'{}' before the 'sound' line", directive));
        if (directive == "instrument") return instrument(words);
        if (directive == "tone") return tone(words, lineNo);
        if (directive == "seq") return seq(words, lineNo);
        fail(fmt::format("unknown directive '{}' (sound, instrument, tone or seq)", directive));
    }

    // Call once after the last line, for the conditions that only the whole text can settle.
    void finish() {
        if (!haveSound_) fail("no 'sound' line");
        if (recipe_.tones.empty()) fail("the recipe plays no tone");
    }

private:
    void sound(const std::vector<std::string_view>& words, int lineNo) {
        if (haveSound_) fail(fmt::format("a second 'sound' line (the first is line {})", soundLine_));
        std::optional<double> length, beats;
        for (std::size_t i = 1; i < words.size(); ++i) {
            const auto [key, value] = keyValue(words[i]);
            if (key == "length")
                length = number(key, value, 0.0, kMaxSeconds);
            else if (key == "beats")
                beats = number(key, value, 0.0, 10000.0);
            else if (key == "tempo")
                recipe_.tempo = number(key, value, 1.0, 1000.0);
            else if (key == "volume")
                recipe_.volume = number(key, value, 0.0, 1.0);
            else if (key == "loop") {
                if (value != "yes" && value != "no")
                    fail(fmt::format("loop must be yes or no, got '{}'", value));
                recipe_.loop = value == "yes";
            } else
                fail(fmt::format("unknown setting '{}' for sound", key));
        }
        if (length && beats) fail("give length or beats, not both");
        // The conversion waits until all settings are read, because tempo may follow beats on the
        // line. With beats=8 and tempo=120 the length is 8 * 60 / 120 = 4 seconds.
        if (beats) length = *beats * 60.0 / recipe_.tempo;
        if (!length) fail("sound needs length=<seconds> or beats=<count>");
        // The range is checked again because beats can exceed it: 10000 beats at tempo 120 would
        // be 5000 seconds. This also refuses a length of 0.
        if (*length <= 0.0 || *length > kMaxSeconds)
            fail(fmt::format("the sound must last more than 0 and at most {} seconds", kMaxSeconds));
        recipe_.length = *length;
        haveSound_ = true;
        soundLine_ = lineNo;
    }

    void instrument(const std::vector<std::string_view>& words) {
        if (words.size() < 2 || words[1].find('=') != std::string_view::npos) fail("instrument needs a name");
        const std::string name(words[1]);
        if (instruments_.contains(name)) fail(fmt::format("instrument '{}' is defined twice", name));
        // Starts from the Tone defaults, so settings left out of the line keep those values.
        Tone tone;
        for (std::size_t i = 2; i < words.size(); ++i) {
            const auto [key, value] = keyValue(words[i]);
            setToneKey(tone, key, value);
        }
        instruments_.emplace(name, tone);
    }

    // Returns a reference into the map; tone and seq copy it before changing anything, so the
    // stored instrument stays as defined.
    const Tone& instrumentNamed(std::string_view name) const {
        const auto it = instruments_.find(std::string(name));
        if (it == instruments_.end()) fail(fmt::format("unknown instrument '{}'", name));
        return it->second;
    }

    void tone(const std::vector<std::string_view>& words, int lineNo) {
        std::size_t i = 1;
        Tone tone;
        // A first word without '=' is an instrument name; otherwise the tone starts from the
        // defaults.
        if (i < words.size() && words[i].find('=') == std::string_view::npos)
            tone = instrumentNamed(words[i++]);
        // Set after the instrument copy, which would overwrite it. Using the line number gives
        // noise tones on different lines their own noise, the same on each run.
        tone.seed = unsigned(lineNo);
        for (; i < words.size(); ++i) {
            const auto [key, value] = keyValue(words[i]);
            setToneKey(tone, key, value);
        }
        recipe_.tones.push_back(tone);
    }

    // seq <instrument> [at=<beat>] [step=<beats>] [repeat=<n>] [gate=<0..1>] [transpose=<semitones>] : notes
    // A note is a name (C4, F#3, Bb5) or a chord (C4+E4+G4); "-" rests, "_" holds the previous
    // note one step longer, "|" only marks bars.
    void seq(const std::vector<std::string_view>& words, int lineNo) {
        if (words.size() < 2 || words[1].find('=') != std::string_view::npos) fail("seq needs an instrument");
        const Tone base = instrumentNamed(words[1]);
        double atBeat = 0.0, step = 1.0, gate = 1.0, transpose = 0.0;
        int repeat = 1;
        std::size_t i = 2;
        // The ':' must stand as its own word; attached to a setting, it would become part of that
        // value.
        for (; i < words.size() && words[i] != ":"; ++i) {
            const auto [key, value] = keyValue(words[i]);
            if (key == "at")
                atBeat = number(key, value, 0.0, 10000.0);
            else if (key == "step") {
                step = number(key, value, 0.0, 64.0);
                if (step <= 0.0) fail("step must be above 0");
            } else if (key == "repeat")
                repeat = int(number(key, value, 1.0, 1000.0));
            else if (key == "gate") {
                gate = number(key, value, 0.0, 1.0);
                if (gate <= 0.0) fail("gate must be above 0");
            } else if (key == "transpose")
                transpose = number(key, value, -48.0, 48.0);
            else
                fail(fmt::format("unknown setting '{}' for seq", key));
        }
        if (i == words.size()) fail("seq needs ':' before its notes");
        const std::vector<std::string_view> notes(words.begin() + std::ptrdiff_t(i) + 1, words.end());
        if (notes.empty()) fail("seq has no notes after ':'");

        const double beatSeconds = 60.0 / recipe_.tempo;
        const double ratio = std::exp2(transpose / 12.0);
        // Marks where this sequence's tones begin, so the gate at the end leaves earlier tones
        // alone.
        const std::size_t first = recipe_.tones.size();
        // Counts on across repeats, so each pass starts right where the previous one ended.
        int stepIndex = 0;
        unsigned seed = unsigned(lineNo) * 1000u;
        for (int r = 0; r < repeat; ++r) {
            // Starts empty in each pass, so a pattern cannot open with "_" to hold the last note
            // of the pass before.
            std::vector<std::size_t> sounding; // tones of the last note, for "_"
            for (const auto note : notes) {
                // Skips the step count at the bottom of the loop, so a bar mark takes no time.
                if (note == "|") continue;
                if (note == "_") {
                    if (sounding.empty()) fail("'_' has no note to hold");
                    // Holds indices, not pointers, because push_back may move the tones. With
                    // step=0.5 at tempo 120 a step is 0.25 seconds, so "C4 _ _" lasts 0.75 before
                    // the gate.
                    for (const auto t : sounding)
                        recipe_.tones[t].len += step * beatSeconds;
                } else if (note == "-") {
                    // After a rest there is nothing to hold, so "- _" is an error.
                    sounding.clear();
                } else {
                    sounding.clear();
                    std::size_t start = 0;
                    // The <= lets a trailing '+' yield one last empty name, which is refused as an
                    // unknown note. For "C4+E4" start goes 0, 3, 6 and the loop ends.
                    while (start <= note.size()) {
                        const auto plus = std::min(note.find('+', start), note.size());
                        const auto name = note.substr(start, plus - start);
                        const auto f = noteFrequency(name);
                        if (!f) fail(fmt::format("unknown note '{}'", name));
                        Tone t = base;
                        t.freq = *f * ratio;
                        if (t.to > 0.0) t.to = 0.0; // a sweep in a sequence is relative: bend
                        // Computed from the step count instead of a running sum, so rounding does
                        // not build up. With at=4, step=0.5 and tempo 120, the third step starts
                        // at (4 + 2 * 0.5) * 0.5 = 2.5 seconds.
                        t.at = (atBeat + stepIndex * step) * beatSeconds;
                        t.len = step * beatSeconds;
                        t.seed = ++seed;
                        // Checked before each note is added, so a large repeat count stops here
                        // before it can use up memory.
                        if (recipe_.tones.size() >= kMaxTones)
                            fail(fmt::format("more than {} notes in the recipe", kMaxTones));
                        sounding.push_back(recipe_.tones.size());
                        recipe_.tones.push_back(t);
                        start = plus + 1;
                    }
                }
                // Once per word, so all notes of a chord share one step.
                ++stepIndex;
            }
        }
        // The gate shortens each note after its holds, so held notes stay legato within themselves.
        for (std::size_t t = first; t < recipe_.tones.size(); ++t)
            recipe_.tones[t].len *= gate;
    }

    Recipe& recipe_;
    std::map<std::string, Tone> instruments_;
    bool haveSound_ = false;
    int soundLine_ = 0;
};

} // namespace

ParseResult parseRecipe(std::string_view text, std::string_view sourceName) {
    Recipe recipe;
    Parser parser(recipe);
    int lineNo = 0;
    std::size_t pos = 0;
    try {
        // The <= gives empty text one pass and text ending in a newline a last empty line; both
        // are skipped as blank.
        while (pos <= text.size()) {
            const auto nl = std::min(text.find('\n', pos), text.size());
            std::string_view line = text.substr(pos, nl - pos);
            pos = nl + 1;
            ++lineNo;
            line = withoutComment(line);
            const auto words = splitWords(line);
            if (!words.empty()) parser.line(words, lineNo);
        }
        // Zero marks faults of the whole recipe, so the message below leaves out the line number.
        lineNo = 0;
        parser.finish();
    } catch (const LineError& e) {
        // The half-filled recipe is dropped; callers see an empty optional and the error text.
        ParseResult result;
        result.error = lineNo > 0 ? fmt::format("{}:{}: {}", sourceName, lineNo, e.what())
                                  : fmt::format("{}: {}", sourceName, e.what());
        return result;
    }
    return {std::move(recipe), {}};
}

} // namespace sfx
