#pragma once

#include "engine/core/object.hpp"
#include "engine/render/types.hpp"

#include <string>

// The colours of an outline highlight.
struct HighlightProfile {
    std::string name;
    engine::Rgba outline = engine::colors::kWhite;
    bool valid = false;
};

// Outline highlight of a building; the world pass draws it while the component is enabled.
class HighlightEffect : public engine::Component {
public:
    HighlightProfile profile;

    void LoadProfile(const HighlightProfile& p) { profile = p; }
};
