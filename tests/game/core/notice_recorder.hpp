/*
 * Collects the game's notices into plain vectors and counters, so a test can raise activity and
 * then assert on what was announced, how often and in what order. The constructor subscribes a
 * lambda to each event it names, and from then on notices are written straight into the public
 * fields. Window queries run the other way: the test sets a flag and the recorder writes the
 * answer into the query. Popups of different kinds share one list, which the templates filter by
 * type.
 */
#pragma once

#include "engine/core/event.hpp"
#include "game/core/game_events.hpp"

#include <string>
#include <utility>
#include <variant>
#include <vector>

namespace game_test {

// Stands in for the HUD, the popup manager, the floor and the open windows of a factory scene: it
// records every notice the layer under test raises. While it lives, a popup manager counts as
// running.
class NoticeRecorder {
public:
    std::vector<NewspaperRequest> papers;
    std::vector<PopupRequest> popups;
    std::vector<HudMode> modes;
    // Keeps each change rather than the current state: a mark switched on and then off leaves two
    // entries.
    std::vector<std::pair<HudMark, bool>> marks;
    std::vector<std::pair<int, int>> dates;
    std::vector<int> damaged;
    std::vector<int> workshopNames;
    std::vector<int> selectionCounts;
    // The counters from here on belong to notices without arguments, so the number of calls is all
    // there is to record.
    int moneyChanged = 0;
    int keysChanged = 0;
    int questStatus = 0;
    int newQuests = 0;
    int legacyQuests = 0;
    int statistics = 0;
    int scrap = 0;
    int coinPiles = 0;
    int repaired = 0;
    int workshopNameHidden = 0;
    int constructionRequested = 0;
    // Answers for the window kinds a test says are open.
    bool newQuestsWindowOpen = false;
    bool questDetailOpen = false;

    // The lambdas capture this, so the recorder must stay at the address where it was built.
    NoticeRecorder() {
        add(GameEvents::newspaperRequested.subscribe(
            [this](const NewspaperRequest& r) { papers.push_back(r); }));
        add(GameEvents::popupRequested.subscribe([this](const PopupRequest& r) { popups.push_back(r); }));
        add(GameEvents::hudModeRequested.subscribe([this](HudMode m) { modes.push_back(m); }));
        add(GameEvents::hudMarkChanged.subscribe([this](HudMark m, bool on) { marks.emplace_back(m, on); }));
        add(GameEvents::dateChanged.subscribe(
            [this](int month, int year) { dates.emplace_back(month, year); }));
        add(GameEvents::stationDamaged.subscribe([this](int dictID) { damaged.push_back(dictID); }));
        add(GameEvents::stationRepaired.subscribe([this] { ++repaired; }));
        add(GameEvents::workshopNameShown.subscribe([this](int dictID) { workshopNames.push_back(dictID); }));
        add(GameEvents::workshopNameHidden.subscribe([this] { ++workshopNameHidden; }));
        add(GameEvents::selectionCountChanged.subscribe([this](int n) { selectionCounts.push_back(n); }));
        add(GameEvents::constructionRequested.subscribe([this] { ++constructionRequested; }));
        add(GameEvents::moneyChanged.subscribe([this] { ++moneyChanged; }));
        add(GameEvents::keysChanged.subscribe([this] { ++keysChanged; }));
        add(GameEvents::questStatusChanged.subscribe([this] { ++questStatus; }));
        add(GameEvents::newQuestsChanged.subscribe([this] { ++newQuests; }));
        add(GameEvents::legacyQuestsChanged.subscribe([this] { ++legacyQuests; }));
        add(GameEvents::statisticsChanged.subscribe([this] { ++statistics; }));
        add(GameEvents::scrapDropRequested.subscribe([this] { ++scrap; }));
        add(GameEvents::coinPileRequested.subscribe([this] { ++coinPiles; }));
        // Open is raised to true on a match and otherwise left alone, so an answer given by
        // another subscriber is not overwritten.
        add(GameEvents::windowQuery.subscribe([this](WindowQuery& q) {
            if ((q.role == WindowRole::NewQuests && newQuestsWindowOpen) ||
                (q.role == WindowRole::QuestDetail && questDetailOpen))
                q.open = true;
        }));
    }

    int count(int newspaperType) const {
        int n = 0;
        for (const auto& p : papers)
            n += p.type == newspaperType ? 1 : 0;
        return n;
    }

    // The requests of one popup kind, in order.
    template <class Request> std::vector<Request> requests() const {
        // get_if yields null for other kinds, which are skipped; matches are copied, so the result
        // stays valid when popups grows later.
        std::vector<Request> out;
        for (const auto& p : popups)
            if (const auto* r = std::get_if<Request>(&p)) out.push_back(*r);
        return out;
    }
    template <class Request> int countOf() const { return static_cast<int>(requests<Request>().size()); }

private:
    void add(engine::Subscription s) { subscriptions_.push_back(std::move(s)); }
    // Declared after the recorded fields and therefore destroyed before them, so the subscriptions
    // go while the vectors their lambdas write to still exist.
    std::vector<engine::Subscription> subscriptions_;
};

} // namespace game_test
