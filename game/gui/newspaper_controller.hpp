#pragma once

#include "engine/core/ref.hpp"
#include "game/core/dict_types.hpp"
#include "game/gui/popup_controller.hpp"

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace engine {
class Text;
class UiImage;
class World;
} // namespace engine

// A newspaper front page: the founding of the company (type 1), the year's results (2), the steel
// price (3), the first part of a stage (4), the first car (5), an income record (6), and the end of a
// challenge map, lost (18) or won (19), whose page stops the calendar and carries the buttons that
// leave the map. The opener hands in the value and calls Init; the page locks the floor itself on
// its first frame.
class NewspaperController : public PopupController {
public:
    engine::Ref<engine::Text> newspaperTitle;
    engine::Ref<engine::Text> newspaperCategory;
    engine::Ref<engine::Text> newspaperIssueDate;
    engine::Ref<engine::Text> newspaperText;
    // The brand logo's slot and the newspaper picture's slot; one of them shows.
    engine::Ref<engine::UiImage> newspaperImage;
    engine::Ref<engine::UiImage> newspaperImageAlter;
    // Only the opener's log line shows it.
    std::string companyName;
    std::string stringValue;
    int companyDictID = 0;
    int npType = 0;
    std::string soundName;

    // Fills the page from the Newspaper rows of the type (id 0) or the row of the id, in table order
    // (the last one's texts and picture stay). False, with a warning, when no row matches.
    bool Init(int newspaperType, int newspaperID);
    // Puts the values in for the placeholders in one pass, so that a value holding a placeholder
    // (a name typed as "@@1") is never expanded; a missing text counts as empty.
    std::string FormatText(const std::optional<std::string>& text, const std::string& brand,
                           const std::string& director, const std::string& firstPlaceholder,
                           const std::string& player) const;
    void playSound();
    // The close button: the page folds away, the floor unlocks 2 s later and the page goes after 3 s.
    void HideAnimation();
    // Unlocks the floor unless another window is open.
    void unlockBack();

    // The challenge pages' buttons; each ends in CloseChallengeResult.
    void StartNextQuest();
    void RestartQuest();
    void ReturnToFactory();
    void CloseChallengeResult();

    // ---- the rules of the rows ----
    // "01.MM.YYYY": the first day of the game month.
    static std::string issueDate(int month, int year);
    static std::vector<std::shared_ptr<DictTypes::Newspaper>>
    matchingRows(const std::vector<std::shared_ptr<DictTypes::Newspaper>>& rows, int newspaperType,
                 int newspaperID);
    // Whether "@@1" is the director's name (else the brand's).
    static bool directorIsFirstPlaceholder(int rowID);
    // Whether the row shows the brand logo (else its own picture).
    static bool showsBrandLogo(const DictTypes::Newspaper& row);
    // The sound played 1.5 s after the page opens; empty for none.
    static std::string delayedSound(const DictTypes::Newspaper& row);

protected:
    void start() override;

private:
    void applyRow(const DictTypes::Newspaper& row);
    static bool isChallengeResult(int newspaperType) { return newspaperType == 18 || newspaperType == 19; }
};

// The three newspaper templates (normal, challenge lost, challenge won) under their names.
void registerNewspaperTemplates(engine::World& world, const std::string& normal, const std::string& lost,
                                const std::string& won);
