#pragma once

#include "engine/core/ref.hpp"
#include "engine/core/world.hpp"
#include "engine/render/types.hpp"
#include "game/gui/popup_controller.hpp"

#include <cstdint>
#include <string>
#include <vector>

namespace DictTypes {
struct Quest_Maps;
}

namespace engine {
class UiImage;
}

// What a challenge card shows, apart from the card so that it can be checked alone.
namespace challenge_rules {

// The year word after a number, by its last digit: 1 "year", 2 to 4 "years2-4", else "years".
std::string yearWordKey(int number);
// The colour variant of a map type; a type outside the table uses variant 0 (logged).
int colourIndexOf(int mapType, const std::vector<int>& typeToColourIndex);

// The progress of a running or never won map from its value v (the months played on a time map).
struct Progress {
    std::string text; // "v / target", or for a time map "year / last year <word key>"
    std::string yearWordKey;
    float fill = 0.0f; // 0 to 1
};
Progress progressOf(const DictTypes::Quest_Maps& map, std::int64_t v);
// The value a map's progress counts: `month` on a time map, else `current_value`.
bool countsMonths(const DictTypes::Quest_Maps& map);

} // namespace challenge_rules

// One map's card in the challenges list: locked, in progress or won, and the button that enters it.
class ChallengesBlock : public VornBehavior {
public:
    std::vector<std::string> cupAssets;
    std::vector<std::string> timerAssets;
    std::vector<engine::Rgba> colourVariants;
    std::vector<std::string> blockSprites; // entry 4 is the locked background
    std::vector<std::string> fillSprites;
    engine::Ref<engine::GameObject> activeBlock;
    engine::Ref<engine::GameObject> finishedBlock;
    engine::Ref<engine::GameObject> lockedBlock;
    engine::Ref<engine::GameObject> currentBlock;
    engine::Ref<engine::GameObject> finishedTitleText;
    engine::Ref<engine::GameObject> progressTitleText;
    engine::Ref<engine::GameObject> progressText;
    engine::Ref<engine::GameObject> recordText;
    engine::Ref<engine::GameObject> challengeNumber;
    engine::Ref<engine::UiImage> progressFill;
    engine::Ref<engine::UiImage> challengeImage;
    engine::Ref<engine::GameObject> switchButton;
    bool isLocked = true;
    int currentBlockId = 0;
    std::vector<int> typeToColourIndex{1, 0, 1, 2, 3, 1};

    void Init(int blockId);
    void SwitchChallenge();
};

// The list of the challenge maps, rebuilt each time it opens.
class ChallengesPopup : public PopupController {
public:
    engine::Ref<engine::GameObject> content;
    engine::TemplateRef challengePrefab{"Popups/ChallengeBlock"};

    void UpdateContents();

protected:
    void start() override { UpdateContents(); }
};

// The running map's goal.
class ChallengeInfoPopup : public PopupController {
public:
    engine::Ref<engine::GameObject> challengeDescription;

    void Init(int challengeId);
};

// Registers the templates of the challenges list, its card and the goal popup under the names given.
void registerChallengeWindowTemplates(engine::World& world, const std::string& list, const std::string& info);
