#pragma once

namespace engine {
class World;
}

// Registers the factory-switch scene "Janus" and the reset scenes "Rebirth" and "WipeChallenge":
// each is a loading picture and the one component that does the scene's work.
void registerTransitionScenes(engine::World& world);
