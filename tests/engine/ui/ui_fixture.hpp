#pragma once

#include "engine/core/world.hpp"
#include "engine/input/input.hpp"
#include "engine/ui/ui.hpp"

#include <gtest/gtest.h>

// A world with input and the UI event system, a 720 x 1280 screen (half the reference) and one canvas.
struct UiFixture : ::testing::Test {
    engine::World world;
    engine::GameObject* root = nullptr;
    engine::UiEventSystem* events = nullptr;

    void SetUp() override {
        engine::Input::reset();
        engine::UiEvents::reset();
        engine::Input::instance().setScreenSize(720, 1280);
        engine::Input::install(world);
        events = &engine::UiEventSystem::install(world);
        root = &engine::ui::canvas(world, "Canvas").object();
    }
    void TearDown() override {
        engine::Input::reset();
        engine::UiEvents::reset();
    }

    engine::Input& input() { return engine::Input::instance(); }
    // Canvas units (y up) to screen pixels.
    static glm::vec2 px(float x, float y) { return {x * 0.5f, 1280.0f - y * 0.5f}; }
    void tick(int n = 1) {
        for (int i = 0; i < n; ++i)
            world.tick();
    }
    void tap(glm::vec2 at) {
        input().pointerDown(at.x, at.y);
        tick();
        input().pointerUp(at.x, at.y);
        tick();
    }
    // Press at `from`, move to `to` over `steps` ticks, release there.
    void drag(glm::vec2 from, glm::vec2 to, int steps = 5) {
        input().pointerDown(from.x, from.y);
        tick();
        for (int i = 1; i <= steps; ++i) {
            const glm::vec2 p = from + (to - from) * (static_cast<float>(i) / steps);
            input().pointerMove(p.x, p.y);
            tick();
        }
        input().pointerUp(to.x, to.y);
        tick();
    }
};
