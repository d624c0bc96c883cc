// The account sync of PlayerData: registration and progress upload through the backend client.
#include "engine/core/log.hpp"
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

namespace {

constexpr const char* kGateway = "gateway";
// The application's version text, sent with registration and uploads.
constexpr const char* kApplicationVersion = "1.0.0";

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
    return fmt::format("{}", static_cast<float>(value));
}

} // namespace

void PlayerData::UpdateServerData() {
    HTTPClient* http = G::O ? G::O->HTTPClient.get() : nullptr;
    if (!http) {
        engine::logInfo("UpdateServerData: no backend client");
        return;
    }
    engine::Ref<PlayerData> self = ref<PlayerData>();

    if (id == 0) {
        HTTPClient::RequestData form;
        form["action"] = "registerUser";
        form["init_version"] = kApplicationVersion;
        http->SendRequest(kGateway, form, [self](const HTTPClient::ResponseData& response) {
            if (PlayerData* p = self.get()) p->netListener(response);
        });
        return;
    }

    DataManager& m = metricsDb();
    double adsIncome = 0.0;
    try {
        adsIncome = m.GetVariable("ads_income", true).number;
    } catch (const DataManagerException&) {
        adsIncome = 0.0;
    }
    std::string source;
    if (auto* tracker = gameObject().getComponent<InstallReferrerTracker>())
        source = tracker->GetSavedSource();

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
    form["version"] = kApplicationVersion;
    for (int n = 1; n <= 10; ++n)
        form["challenge_stats_" + std::to_string(n)] = challengeStats[n - 1];

    const int sentId = id;
    http->SendRequest(kGateway, form, [self, sentId](const HTTPClient::ResponseData& response) {
        // A reply that outlived a factory switch belongs to another player.
        PlayerData* p = self.get();
        if (!p || !G::O || G::O->PlayerData.get() != p || p->id != sentId) return;
        p->netListener(response);
    });
}

void PlayerData::netListener(const HTTPClient::ResponseData& response) {
    engine::logInfo("jsonData: {}", response.data.value_or(std::string()));
    if (response.status != HTTPClient::RequestStatus::OK || !response.data || response.data->empty()) return;
    const auto data = nlohmann::json::parse(*response.data, nullptr, false);
    if (data.is_discarded() || !data.is_object()) {
        engine::logWarning("netListener: the reply is not a JSON object");
        return;
    }
    const auto actionIt = data.find("action");
    const std::string action =
        actionIt != data.end() && actionIt->is_string() ? actionIt->get<std::string>() : "";
    const auto asInt = [](const nlohmann::json& v) -> std::optional<std::int64_t> {
        if (v.is_number()) return v.get<std::int64_t>();
        if (v.is_string()) return parseDecimal(v.get<std::string>());
        return std::nullopt;
    };

    if (action == "registerUser") {
        if (auto it = data.find("id"); it != data.end())
            if (auto value = asInt(*it)) {
                id = static_cast<int>(*value);
                metricsDb().SetVariable("id", id);
                UpdateVariables();
            }
    }
    if (action != "getUserData") return;
    if (auto it = data.find("sync_diff"); it != data.end())
        if (auto value = asInt(*it)) {
            engine::logInfo("sync_diff_value: {}", *value);
            if (*value > 59) syncDiff = static_cast<int>(*value);
        }
}

void PlayerData::IdleDelay() {
    if (syncDiff < 60) return;
    if (!GameEvents::popupManagerRuns() || idlePopup.name.empty()) {
        engine::logWarning("IdleDelay: no popup layout or welcome-back template; the offer waits");
        return;
    }
    GameEvents::popupRequested.invoke(&gameObject(), popup_request::IdleBonus{syncDiff});
    syncDiff = 0;
}

void PlayerData::onPause(bool paused) {
    if (paused || id <= 0) return;
    engine::logInfo("UNPAUSED");
    UpdateServerData();
}
