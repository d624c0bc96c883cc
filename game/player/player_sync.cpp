// The account sync of PlayerData: registration and progress upload through the backend client.
#include "game/player/player_sync.hpp"

#include "engine/core/log.hpp"
#include "engine/platform/app_version.hpp"
#include "engine/platform/platform_kind.hpp"
#include "game/core/data_manager.hpp"
#include "game/core/game_events.hpp"
#include "game/core/global.hpp"
#include "game/core/localization_manager.hpp"
#include "game/player/kronos.hpp"
#include "game/player/player_data.hpp"
#include "game/services/install_referrer_tracker.hpp"

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include <array>
#include <cmath>
#include <limits>
#include <memory>
#include <set>

namespace {

// Registers the player with the backend or uploads the current progress, then takes the answer
// back into PlayerData. UpdateServerData chooses by id: 0 asks for registration, any other value
// sends the progress form. Both replies go through netListener, which parses the text and either
// hands a new id to storeBackendId or keeps a large enough sync_diff in syncDiff. IdleDelay later
// spends that value on one popup request, and onPause uploads again when the game resumes. The
// registering_ set holds the factory numbers whose registration is still under way.
constexpr const char* kGateway = "gateway";

std::string intVariable(const std::string& name) {
    return std::to_string(variableInt64(metricsDb().GetVariable(name).number));
}

std::string platformName() {
    const auto kind = engine::platformKind();
    if (kind == "ios") return "iOS";
    if (kind == "android") return "Android";
    return "Kardo";
}

// Shortest text that reads back as the same single-precision number, with a decimal point.
std::string invariantFloat(double value) {
    // Narrowing comes before formatting because the shortest text depends on the type:
    // single-precision 0.1 prints as 0.1, but the same value held as a double needs
    // 0.10000000149011612.
    return fmt::format("{}", static_cast<float>(value));
}

// Held by the listener of a registration: the client lets go of the listener once the request has
// ended, however it ended, and the factory may register again.
class RegistrationMark {
public:
    // The set is held weakly, so a mark that outlives the set's owner finds nothing to lock and
    // its destructor does nothing.
    RegistrationMark(std::weak_ptr<std::set<int>> registering, int factory)
        : registering_(std::move(registering)), factory_(factory) {}
    // A copy would erase the factory when it dies, while the request was still running. Listeners
    // share one mark through a shared_ptr instead.
    RegistrationMark(const RegistrationMark&) = delete;
    RegistrationMark& operator=(const RegistrationMark&) = delete;
    ~RegistrationMark() {
        if (auto set = registering_.lock()) set->erase(factory_);
    }

private:
    std::weak_ptr<std::set<int>> registering_;
    int factory_;
};

constexpr std::int64_t kIntMax = std::numeric_limits<int>::max();

std::optional<std::int64_t> wholeNumber(const nlohmann::json& v) {
    // Unsigned goes first because the library also reports unsigned values as integers. Read as
    // signed, 18446744073709551615 would turn into -1; here it counts as absent.
    if (v.is_number_unsigned()) {
        const auto u = v.get<std::uint64_t>();
        if (u > static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max())) return std::nullopt;
        return static_cast<std::int64_t>(u);
    }
    if (v.is_number_integer()) return v.get<std::int64_t>();
    if (v.is_number_float()) {
        const double d = v.get<double>();
        // Beyond 2^53 a double is no longer a count anyone sent.
        if (std::trunc(d) != d || std::fabs(d) > 9007199254740992.0) return std::nullopt;
        return static_cast<std::int64_t>(d);
    }
    if (v.is_string()) return parseDecimal(v.get<std::string>());
    return std::nullopt;
}

} // namespace

void PlayerData::UpdateServerData() {
    HTTPClient* http = G::O ? G::O->HTTPClient.get() : nullptr;
    if (!http) {
        engine::logInfo("UpdateServerData: no backend client");
        return;
    }
    engine::Ref<PlayerData> self = ref<PlayerData>();
    // Taken now and carried by the listeners, because the current factory may have changed by the
    // time a reply arrives.
    const int factory = G::O->getFactoryNumber();

    if (id == 0) {
        // insert reports false when this factory is already waiting for an id, so repeated calls
        // do not create a second account.
        if (!registering_->insert(factory).second) return;
        // Made only after the insert succeeded. A mark made earlier would, on the refused path,
        // erase the entry of the request still running.
        auto mark = std::make_shared<RegistrationMark>(registering_, factory);
        HTTPClient::RequestData form;
        form["action"] = "registerUser";
        form["init_version"] = engine::applicationVersion();
        // This reply is not dropped after a factory switch: the id is still wanted, and
        // storeBackendId files it under the factory that asked.
        http->SendRequest(kGateway, form, [self, factory, mark](const HTTPClient::ResponseData& response) {
            if (PlayerData* p = self.get()) p->netListener(response, factory);
        });
        return;
    }

    DataManager& m = metricsDb();
    double adsIncome = 0.0;
    // An ads_income that cannot be read is sent as 0, so the rest of the progress still goes out.
    try {
        adsIncome = m.GetVariable("ads_income", true).number;
    } catch (const DataManagerException&) {
        adsIncome = 0.0;
    }
    const std::string source = InstallReferrerTracker::GetSavedSource();

    // Challenge n fills slot n - 1 with starts, wins and losses, for example "3,1,2". Ids outside
    // 1 to 10 are skipped, a later row for the same challenge replaces an earlier one, and a
    // challenge with no row leaves its text empty but its form key is still sent.
    std::array<std::string, 10> challengeStats;
    for (const auto& row : m.GetTableData<MetricsTypes::challenges>())
        if (row->challenge_id >= 1 && row->challenge_id <= 10)
            challengeStats[row->challenge_id - 1] =
                fmt::format("{},{},{}", row->starts_new, row->wins_new, row->loses_new);

    const ::Kronos* kronos = G::O->Kronos.get();
    HTTPClient::RequestData form;
    form["action"] = "getUserData";
    form["id"] = std::to_string(id);
    form["money"] = std::to_string(money);
    form["ads_income"] = invariantFloat(adsIncome);
    form["source"] = source;
    form["username"] = username;
    form["platform"] = platformName();
    form["lang"] = languageName(systemLanguage());
    for (const char* name : {"quests_completed1", "quests_completed2", "quests_completed3",
                             "new_quests_completed1", "new_quests_completed2", "new_quests_completed3"})
        form[name] = intVariable(name);
    form["nickname_showed"] = std::to_string(nicknameShowed);
    form["nickname_closed"] = std::to_string(nicknameClosed);
    for (const char* name : {"first_conveyor", "first_workshop", "first_build_workshop_window",
                             "first_quest_reward", "second_workshop"})
        form[name] = intVariable(name);
    form["active_quest"] = intVariable("active_quest_id");
    form["tutorial_last"] = intVariable("tutorial_last");
    form["income_highscore"] = intVariable("income_highscore");
    form["game_year"] = std::to_string(kronos ? kronos->currentYear : Kronos::kFirstYear);
    form["version"] = engine::applicationVersion();
    for (int n = 1; n <= 10; ++n)
        form["challenge_stats_" + std::to_string(n)] = challengeStats[n - 1];

    // Copied because the member can change before the reply; the listener compares the two to see
    // whether it still serves the same player.
    const int sentId = id;
    http->SendRequest(kGateway, form, [self, sentId, factory](const HTTPClient::ResponseData& response) {
        // A reply that outlived a factory switch belongs to another player.
        PlayerData* p = self.get();
        if (!p || !G::O || G::O->PlayerData.get() != p || p->id != sentId ||
            G::O->getFactoryNumber() != factory) {
            engine::logInfo("getUserData: the reply for factory {} came after a switch; dropped", factory);
            return;
        }
        p->netListener(response, factory);
    });
}

std::optional<SyncReply> parseSyncReply(std::string_view data) {
    // The last argument turns parser exceptions off: malformed text comes back as a discarded
    // value, which the next check turns into none.
    const auto json = nlohmann::json::parse(data.begin(), data.end(), nullptr, false);
    if (json.is_discarded() || !json.is_object()) return std::nullopt;
    SyncReply reply;
    if (auto it = json.find("action"); it != json.end() && it->is_string())
        reply.action = it->get<std::string>();
    if (auto it = json.find("id"); it != json.end()) reply.id = wholeNumber(*it);
    if (auto it = json.find("sync_diff"); it != json.end()) reply.syncDiff = wholeNumber(*it);
    return reply;
}

void PlayerData::netListener(const HTTPClient::ResponseData& response, int sentFactory) {
    engine::logInfo("jsonData: {}", response.data.value_or(std::string()));
    if (response.status != HTTPClient::RequestStatus::OK || !response.data || response.data->empty()) return;
    const auto reply = parseSyncReply(*response.data);
    if (!reply) {
        engine::logWarning("netListener: the reply is not a JSON object; ignored");
        return;
    }
    if (reply->action == "registerUser" && reply->id) storeBackendId(*reply->id, sentFactory);
    if (reply->action != "getUserData" || !reply->syncDiff) return;
    engine::logInfo("sync_diff_value: {}", *reply->syncDiff);
    // The lower bound matches the one in IdleDelay, and the upper one keeps the cast exact. A
    // value outside 60 to kIntMax leaves the field alone, so an offer waiting with 300 survives a
    // later reply of 12.
    if (*reply->syncDiff > 59 && *reply->syncDiff <= kIntMax) syncDiff = static_cast<int>(*reply->syncDiff);
}

void PlayerData::storeBackendId(std::int64_t value, int factory) {
    if (value <= 0 || value > kIntMax) {
        engine::logWarning("registerUser: {} is not a backend id; ignored", value);
        return;
    }
    DataManager& m = metricsDb();
    const std::string name = "id" + Global::postfixOf(factory);
    // The stored id wins over a new one, so a late or repeated registration reply cannot move a
    // factory to another account.
    if (m.GetVariable(name, true).number > 0) {
        engine::logInfo("registerUser: factory {} keeps the id it has", factory);
        return;
    }
    m.SetVariable(name, static_cast<int>(value), true);
    // The variable belongs to the factory that asked, but the id member belongs to the one being
    // played, so it changes only when they are the same.
    if (G::O->getFactoryNumber() != factory) return;
    id = static_cast<int>(value);
    UpdateVariables();
}

// Each early return leaves syncDiff as it is, so a later call can try again. It is cleared only
// after the popup has been requested, which makes the offer appear once per stored value.
void PlayerData::IdleDelay() {
    if (syncDiff < 60) return;
    // Only the popup manager of the factory scene being played opens the offer; otherwise it
    // waits for the next factory scene start.
    if (!GameEvents::popupManagerRuns() || !sceneStillServed(factoryFloor)) {
        engine::logInfo("IdleDelay: no popup manager in the factory scene; the offer waits");
        return;
    }
    if (idlePopup.name.empty()) {
        engine::logWarning("IdleDelay: no popup layout or welcome-back template; the offer waits");
        return;
    }
    GameEvents::popupRequested.invoke(&gameObject(), popup_request::IdleBonus{syncDiff});
    syncDiff = 0;
}

void PlayerData::onPause(bool paused) {
    // An id of 0 also stops here, so resuming uploads progress but does not start a registration.
    if (paused || id <= 0) return;
    engine::logInfo("UNPAUSED");
    UpdateServerData();
}
