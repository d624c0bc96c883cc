#pragma once

#include "engine/core/object.hpp"

#include <string>

// The UI text of an object as the text components of this folder see it: whatever draws the text
// (a label of the UI canvas) puts a component of this kind on the same object.
class UITextTarget : public engine::Component {
public:
    virtual void setText(std::string text) = 0;
};
