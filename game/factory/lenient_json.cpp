#include "game/factory/lenient_json.hpp"

#include <algorithm>
#include <cctype>
#include <optional>

namespace {

using Json = nlohmann::json;

// Deeper values are skipped whole: the recursion stays small whatever the text.
constexpr int kMaxDepth = 64;
constexpr std::size_t kShownChars = 40;

bool isWordChar(char c) {
    return std::isalnum(static_cast<unsigned char>(c)) || c == '+' || c == '-' || c == '.';
}

bool isCloser(char c) {
    return c == ']' || c == '}';
}

class Reader {
public:
    Reader(std::string_view text, JsonDamage& damage) : text_(text), damage_(damage) {}

    Json document() {
        skipSpace();
        if (atEnd()) return Json(Json::value_t::discarded);
        std::optional<Json> v = value(0);
        skipSpace();
        if (!atEnd()) note(pos_, text_.size() - pos_);
        return v ? std::move(*v) : Json(Json::value_t::discarded);
    }

private:
    bool atEnd() const { return pos_ >= text_.size(); }

    void skipSpace() {
        while (!atEnd() && std::isspace(static_cast<unsigned char>(text_[pos_])))
            ++pos_;
    }

    void note(std::size_t at, std::size_t length) {
        if (damage_.unreadable++ == 0) {
            damage_.firstAt = at;
            damage_.first = std::string(text_.substr(at, std::min(length, kShownChars)));
        }
    }

    // A value; none when the text ends before it is complete.
    std::optional<Json> value(int depth) {
        skipSpace();
        if (atEnd()) {
            damage_.cutOff = true;
            return std::nullopt;
        }
        const std::size_t start = pos_;
        const char c = text_[pos_];
        if (c == '{' || c == '[') {
            if (depth < kMaxDepth) return c == '{' ? object(depth) : array(depth);
            skipContainer();
            note(start, pos_ - start);
            return Json();
        }
        if (c == '"') return string();
        if (isWordChar(c)) return word();
        // A missing value: the container goes on at its separator or closer.
        if (c == ',' || isCloser(c)) {
            note(start, 1);
            return Json();
        }
        while (!atEnd() && !std::isspace(static_cast<unsigned char>(text_[pos_])) && text_[pos_] != ',' &&
               !isCloser(text_[pos_]) && text_[pos_] != '"' && text_[pos_] != '{' && text_[pos_] != '[')
            ++pos_;
        note(start, pos_ - start);
        return Json();
    }

    Json object(int depth) {
        ++pos_;
        Json out = Json::object();
        for (;;) {
            skipSpace();
            if (atEnd()) {
                damage_.cutOff = true;
                return out;
            }
            const char c = text_[pos_];
            if (c == '}') {
                ++pos_;
                return out;
            }
            if (c == ']') return closeMismatched(out);
            if (c == ',') {
                ++pos_;
                continue;
            }
            if (c != '"') {
                skipDamagedEntry();
                continue;
            }
            std::optional<Json> key = string();
            if (!key) return out;
            skipSpace();
            if (atEnd()) {
                damage_.cutOff = true;
                return out;
            }
            if (text_[pos_] != ':') {
                skipDamagedEntry();
                continue;
            }
            ++pos_;
            std::optional<Json> v = value(depth + 1);
            if (!v) return out;
            if (key->is_string()) out[key->get<std::string>()] = std::move(*v);
            afterEntry();
        }
    }

    Json array(int depth) {
        ++pos_;
        Json out = Json::array();
        for (;;) {
            skipSpace();
            if (atEnd()) {
                damage_.cutOff = true;
                return out;
            }
            const char c = text_[pos_];
            if (c == ']') {
                ++pos_;
                return out;
            }
            if (c == '}') return closeMismatched(out);
            std::optional<Json> v = value(depth + 1);
            if (!v) return out;
            out.push_back(std::move(*v));
            afterEntry();
        }
    }

    // The wrong closer, taken as this container's own.
    Json closeMismatched(Json& out) {
        note(pos_, 1);
        ++pos_;
        return std::move(out);
    }

    // Past the separator after an entry; anything else up to the next one is damage.
    void afterEntry() {
        skipSpace();
        if (atEnd() || isCloser(text_[pos_])) return;
        if (text_[pos_] == ',') {
            ++pos_;
            return;
        }
        skipDamagedEntry();
    }

    // Notes the stretch from here to the next separator or closer outside strings and brackets,
    // and moves past it. It starts on no separator or closer, so it always moves on.
    void skipDamagedEntry() {
        const std::size_t start = pos_;
        int nesting = 0;
        while (!atEnd()) {
            const char c = text_[pos_];
            if (c == '"') {
                skipString();
                continue;
            }
            if ((c == ',' || isCloser(c)) && nesting == 0) break;
            if (c == '[' || c == '{') ++nesting;
            if (isCloser(c)) --nesting;
            ++pos_;
        }
        note(start, std::max<std::size_t>(pos_ - start, 1));
    }

    // Moves past the container whose opening bracket is here.
    void skipContainer() {
        int nesting = 0;
        while (!atEnd()) {
            const char c = text_[pos_];
            if (c == '"') {
                skipString();
                continue;
            }
            ++pos_;
            if (c == '[' || c == '{') ++nesting;
            if (isCloser(c) && --nesting == 0) return;
        }
        damage_.cutOff = true;
    }

    // Moves past the string token that starts here; false when the text ends inside it.
    bool skipString() {
        ++pos_;
        while (!atEnd()) {
            const char c = text_[pos_++];
            if (c == '"') return true;
            if (c == '\\') ++pos_;
        }
        pos_ = text_.size();
        return false;
    }

    // A string: its value, null when it is no valid string, none when the text ends inside it.
    std::optional<Json> string() {
        const std::size_t start = pos_;
        if (!skipString()) {
            damage_.cutOff = true;
            return std::nullopt;
        }
        Json v = Json::parse(text_.substr(start, pos_ - start), nullptr, false);
        if (v.is_discarded()) {
            note(start, pos_ - start);
            return Json();
        }
        return v;
    }

    // A number or a literal; anything else of word characters is unreadable.
    std::optional<Json> word() {
        const std::size_t start = pos_;
        while (!atEnd() && isWordChar(text_[pos_]))
            ++pos_;
        // A cut can shorten a number into another one: a word the text ends in is not trusted.
        if (atEnd()) {
            damage_.cutOff = true;
            return std::nullopt;
        }
        Json v = Json::parse(text_.substr(start, pos_ - start), nullptr, false);
        if (v.is_discarded()) {
            note(start, pos_ - start);
            return Json();
        }
        return v;
    }

    std::string_view text_;
    JsonDamage& damage_;
    std::size_t pos_ = 0;
};

} // namespace

nlohmann::json ReadLenientJson(std::string_view text, JsonDamage& damage) {
    damage = JsonDamage{};
    return Reader(text, damage).document();
}
