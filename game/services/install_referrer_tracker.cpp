/*
 * Finds out where an installation came from and, separately, reports the device's advertising id
 * to the backend. The tracker asks the store at start unless an answer is already stored; the
 * store's callback leaves its result behind an atomic flag, and update() picks it up, reduces the
 * referrer text to one source name and saves it. A failed request saves nothing, so the next
 * launch asks again. The advertising id goes out after a delay, once a player id is known, and a
 * stored mark keeps it from being sent twice.
 */
#include "game/services/install_referrer_tracker.hpp"

#include "engine/core/log.hpp"
#include "engine/platform/platform_kind.hpp"
#include "game/core/data_manager.hpp"
#include "game/core/game_events.hpp"
#include "game/core/global.hpp"

#include <cmath>
#include <cstdint>
#include <map>
#include <stdexcept>

namespace {

constexpr std::size_t kMaxSourceLength = 100;
constexpr const char* kZeroAdvertisingId = "00000000-0000-0000-0000-000000000000";

DataManager* metrics() {
    return G::O ? G::O->Metrics.get() : nullptr;
}

bool isBlank(const std::string& text) {
    return text.find_first_not_of(" \t\n\v\f\r") == std::string::npos;
}

std::string trimmed(const std::string& text) {
    const auto first = text.find_first_not_of(" \t\n\v\f\r");
    // An all-blank text has to leave here, since substr would throw on a start of npos.
    if (first == std::string::npos) return {};
    return text.substr(first, text.find_last_not_of(" \t\n\v\f\r") - first + 1);
}

std::string lower(std::string text) {
    // Changes ASCII letters only, so the result does not depend on the locale and the bytes of
    // UTF-8 characters stay intact.
    for (char& c : text)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return text;
}

int hexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

bool isUtf8(const std::string& text) {
    const auto* p = reinterpret_cast<const unsigned char*>(text.data());
    const auto* end = p + text.size();
    while (p < end) {
        const unsigned char c = *p;
        int length = 0;
        std::uint32_t cp = 0;
        if (c < 0x80) {
            ++p;
            continue;
        } else if ((c & 0xE0) == 0xC0) {
            length = 2;
            cp = c & 0x1F;
        } else if ((c & 0xF0) == 0xE0) {
            length = 3;
            cp = c & 0x0F;
        } else if ((c & 0xF8) == 0xF0) {
            length = 4;
            cp = c & 0x07;
        } else {
            return false;
        }
        // Checked before the continuation bytes are read, so a sequence cut off at the end is
        // refused and not read past.
        if (end - p < length) return false;
        for (int i = 1; i < length; ++i) {
            if ((p[i] & 0xC0) != 0x80) return false;
            cp = (cp << 6) | (p[i] & 0x3F);
        }
        // The smallest code point that needs each length; a lower one is an overlong encoding. The
        // bytes C0 AF decode to 0x2F, below 0x80, and are refused, as are surrogates and values
        // above 0x10FFFF.
        static const std::uint32_t kSmallest[] = {0, 0, 0x80, 0x800, 0x10000};
        if (cp < kSmallest[length] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return false;
        p += length;
    }
    return true;
}

// The first `count` characters (code points) of a text.
std::string firstCharacters(const std::string& text, std::size_t count) {
    // Bytes of the form 10xxxxxx continue a character and are not counted. The cut falls on the
    // first byte of character count + 1, so no character is split: two characters of "añb" are the
    // three bytes of "añ".
    std::size_t seen = 0;
    for (std::size_t i = 0; i < text.size(); ++i)
        if ((static_cast<unsigned char>(text[i]) & 0xC0) != 0x80 && seen++ == count) return text.substr(0, i);
    return text;
}

std::string integerText(double number) {
    // Infinity and NaN have no integer value to cast to. Going through an integer also keeps
    // decimals out of the form: 42.0 gives "42", where to_string of the double would give
    // "42.000000".
    if (!std::isfinite(number)) return "0";
    return std::to_string(static_cast<long long>(std::trunc(number)));
}

} // namespace

// ---- the store's answer ----

void InstallReferrerTracker::Callback::ReceiveResult(engine::InstallReferrerClient* client,
                                                     int responseCode) {
    callbackResponseCode = responseCode;
    if (responseCode == 0) {
        try {
            // Any failure while reading the referrer turns the success code into -2, so update()
            // treats it as a failed request. A store that answers without a referrer gives an
            // empty text, which ParseSource reads as "organic".
            if (!client) throw std::runtime_error("the connection has ended");
            callbackReferrer = client->installReferrer().value_or(std::string());
        } catch (...) {
            callbackResponseCode = -2;
        }
    }
    // Has to come last: the release store pairs with the acquire load in update(), which makes the
    // two plain fields written above visible to the thread that sees the flag.
    callbackReady.store(true, std::memory_order_release);
}

void InstallReferrerTracker::start() {
    if (IsResolved()) {
        setEnabled(false);
        return;
    }
    RequestInstallReferrer();
}

void InstallReferrerTracker::RequestInstallReferrer() {
    try {
        referrerClient = engine::makeInstallReferrerClient();
        referrerListener = std::make_shared<ReferrerStateListener>(callback_, referrerClient);
        referrerClient->startConnection(referrerListener);
        engine::logInfo("[InstallReferrer] Request started");
    } catch (const std::exception& e) {
        engine::logWarning("[InstallReferrer] Could not start request: {}", e.what());
        // Clears whatever was set up before the throw. ResolvedVariable stays unset, so the next
        // launch tries again.
        EndConnection();
        setEnabled(false);
    }
}

void InstallReferrerTracker::update() {
    if (!callback_->callbackReady.load(std::memory_order_acquire)) return;
    const int code = callback_->callbackResponseCode;
    const std::string referrer = callback_->callbackReferrer;
    // The results are copied out before this reset. Relaxed order is enough, as clearing the flag
    // publishes no other data.
    callback_->callbackReady.store(false, std::memory_order_relaxed);
    if (code == 0)
        SaveSource(ParseSource(referrer));
    else
        engine::logWarning("[InstallReferrer] Google Play request failed, code={}. Will retry next launch.",
                           code);
    EndConnection();
    setEnabled(false);
}

// May be called repeatedly: update(), a failed start and onDestroyed() all come here, and with no
// client left there is nothing to end.
void InstallReferrerTracker::EndConnection() {
    if (referrerClient) {
        try {
            referrerClient->endConnection();
        } catch (...) {
            // The connection is dropped either way.
        }
    }
    referrerClient.reset();
    referrerListener.reset();
}

void InstallReferrerTracker::onDestroyed() {
    EndConnection();
}

// ---- the stored source ----

bool InstallReferrerTracker::IsResolved() {
    DataManager* m = metrics();
    // No data manager, or a variable that cannot be read, counts as unresolved, so the store is
    // asked.
    if (!m) return false;
    try {
        return m->GetVariable(ResolvedVariable, true).number == 1.0;
    } catch (const DataManagerException&) {
        return false;
    }
}

std::string InstallReferrerTracker::GetSavedSource() {
    DataManager* m = metrics();
    if (!m) return {};
    try {
        return m->GetVariable(SourceVariable, true).text.value_or(std::string());
    } catch (const DataManagerException&) {
        return {};
    }
}

void InstallReferrerTracker::SaveSource(std::string source) {
    if (isBlank(source)) source = "organic";
    source = firstCharacters(source, kMaxSourceLength);
    DataManager* m = metrics();
    if (!m) return;
    // The source is written before the mark that says it is resolved: if this write throws, the
    // mark stays unset and the next launch asks again.
    m->SetVariable(SourceVariable, source, true);
    m->SetVariable(ResolvedVariable, 1, true);
    engine::logInfo("[InstallReferrer] Traffic source resolved: {}", source);
    if (m->GetVariable("id").number >= 1) GameEvents::accountSyncRequested.invoke();
}

// ---- parsing ----

std::string InstallReferrerTracker::Decode(const std::optional<std::string>& value) {
    if (!value) return {};
    const std::string& in = *value;
    std::string out;
    out.reserve(in.size());
    for (std::size_t i = 0; i < in.size(); ++i) {
        if (in[i] == '+') {
            out += ' ';
        } else if (in[i] == '%') {
            // A broken escape returns the whole input untouched, with its plus signs, not a
            // half-decoded text: "a%20b+c" gives "a b c", but "a+b%4" stays as it is. Bytes that
            // decode to invalid UTF-8 are handled the same way at the end.
            if (i + 2 >= in.size()) return in;
            const int high = hexValue(in[i + 1]);
            const int low = hexValue(in[i + 2]);
            if (high < 0 || low < 0) return in;
            out += static_cast<char>(high * 16 + low);
            i += 2;
        } else {
            out += in[i];
        }
    }
    return isUtf8(out) ? out : in;
}

std::string InstallReferrerTracker::ParseSource(const std::optional<std::string>& rawReferrer) {
    if (!rawReferrer || isBlank(*rawReferrer)) return "organic";
    // Decoded as a whole first, because the referrer may arrive with its separators escaped:
    // "utm_source%3Dnews" becomes "utm_source=news". Keys and values are then decoded once more
    // after the split.
    const std::string decoded = Decode(rawReferrer);
    std::map<std::string, std::string> pairs;
    std::size_t start = 0;
    while (start <= decoded.size()) {
        const std::size_t amp = decoded.find('&', start);
        const std::string part =
            decoded.substr(start, amp == std::string::npos ? std::string::npos : amp - start);
        // Past the last "&", start moves beyond the end and stops the loop. Empty parts are
        // skipped, a part without "=" is a key with an empty value, and a repeated key keeps its
        // last value.
        start = amp == std::string::npos ? decoded.size() + 1 : amp + 1;
        if (part.empty()) continue;
        const std::size_t eq = part.find('=');
        std::string key = lower(Decode(part.substr(0, eq)));
        std::string value = eq == std::string::npos ? std::string() : Decode(part.substr(eq + 1));
        if (!key.empty()) pairs[key] = std::move(value);
    }
    auto present = [&](const char* key) { return pairs.count(key) != 0; };
    auto filled = [&](const char* key) { return present(key) && !isBlank(pairs[key]); };

    // The order decides: an organic medium beats any named source, and a name beats the click ids,
    // so "pid=news&gclid=x" gives "news". The click ids count by their presence alone, even with
    // no value.
    if (present("utm_medium") && lower(pairs["utm_medium"]) == "organic") return "organic";
    if (filled("utm_source")) return trimmed(pairs["utm_source"]);
    if (filled("pid")) return trimmed(pairs["pid"]);
    if (present("gclid") || present("gbraid") || present("wbraid")) return "google_ads";
    return "organic";
}

// ---- the advertising id ----

void ADIDSender::start() {
    invoke("GetADID", kDelaySeconds, [this] { GetADID(); });
}

std::string ADIDSender::GetAndroidAdvertiserId() {
    // A failed lookup is reported as an empty id, which GetADID treats like having none.
    try {
        return engine::advertisingId();
    } catch (const std::exception&) {
        return {};
    }
}

void ADIDSender::GetADID() {
    engine::logInfo("GetADID");
    DataManager* m = metrics();
    if (engine::platformKind() != "android" || !m || m->GetVariable("adid_sent").number != 0) return;
    const std::string advertisingId = GetAndroidAdvertiserId();
    const double playerId = m->GetVariable("id").number;
    // Leaving here, or below without a client, does not set adid_sent, so a later call can still
    // report the id.
    if (advertisingId.empty() || advertisingId == kZeroAdvertisingId || playerId == 0) return;
    HTTPClient* http = G::O->HTTPClient.get();
    if (!http) return;
    HTTPClient::RequestData form;
    form["action"] = "setADID";
    form["id"] = integerText(playerId);
    form["username"] = advertisingId;
    // Keeps the advertising id out of the request and reply logs; the form itself still carries
    // it.
    form.markSecret("username");
    http->SendRequest("gateway", form, dummyListener);
    // Marked at once: a failed report is not repeated.
    m->SetVariable("adid_sent", 1);
}
