#pragma once

#include "engine/core/ref.hpp"
#include "engine/core/routine.hpp"
#include "engine/core/world.hpp"
#include "game/gui/popup_controller.hpp"
#include "game/services/http_client.hpp"

#include <glm/vec3.hpp>

#include <string>
#include <vector>

namespace engine {
class InputField;
class Toggle;
} // namespace engine

// The rating question some quest rewards open: yes goes to the store page (when the game has one)
// and thanks; no asks what to improve and sends the answer to the backend's "feedback" script.
// The thanks are shown whatever becomes of the request.
class RateGameController : public PopupController {
public:
    // The longest free text sent, in characters.
    static constexpr int kMaxFeedbackLength = 1000;

    engine::Ref<engine::GameObject> yesButton;
    engine::Ref<engine::GameObject> noButton;
    engine::Ref<engine::GameObject> sendButton;
    engine::Ref<engine::GameObject> closeButton;
    engine::Ref<engine::GameObject> okButton;
    engine::Ref<engine::GameObject> fiveStarsBlock;
    engine::Ref<engine::GameObject> improveBlock;
    engine::Ref<engine::GameObject> togglesBlock;
    engine::Ref<engine::GameObject> inputBlock;
    engine::Ref<engine::GameObject> thanksBlock;
    engine::Ref<engine::InputField> inputField;
    std::vector<engine::Ref<engine::Toggle>> togglesList;
    std::vector<engine::Ref<engine::GameObject>> togglesText;
    int currentOption = 0;
    int iOSRateWinType = 0;

    void OnYesClick();
    void OnNoClick();
    void OnSendClick();
    void OnOptionClick(int value);
    void netListener(const HTTPClient::ResponseData& response);

    // The feedback form in the order the backend reads it.
    HTTPClient::RequestData feedbackForm() const;

protected:
    void start() override;
};

// The five-star slider: the arrows move it a position at a time, rate sends a low rating to the
// support mail and a high one to the store page.
class RateWindow : public PopupController {
public:
    static constexpr float kStep = 825.0f;
    static constexpr float kSlideSeconds = 0.5f;

    int currentPosition = 5;
    engine::Ref<engine::GameObject> sliderGroup;
    // The end of the slide under way.
    glm::vec3 destinationPoint{0.0f};
    engine::RoutineHandle currentCorutine;
    engine::Ref<engine::GameObject> rateButton;

    // "left" moves a position down; any other word a position up.
    void MoveSlider(const std::string& direction);
    void Rate();
    // A slide of `step` positions in `direction` (+1 or -1, the way the group moves); a slide under
    // way first ends at its end point.
    void MoveSliderDirection(int direction, int step);
    // The address Rate opens at the current position; empty when the game has none.
    std::string rateAddress() const;

protected:
    void start() override;

private:
    engine::Routine Animate(glm::vec3 whereToMove);
    void updateRateButton();
};

void registerRateTemplates(engine::World& world, const std::string& rateGameName,
                           const std::string& rateName);
