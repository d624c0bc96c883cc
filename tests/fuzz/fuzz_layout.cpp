// Feeds arbitrary text to the layout loader on a floor of tiles, runs the first frame (the junction
// searches) and checks that what the floor then saves reads back as a sound record.
#include "engine/core/log.hpp"
#include "engine/core/world.hpp"
#include "engine/platform/paths.hpp"
#include "game/factory/belt_handler.hpp"
#include "game/factory/cell_snapper.hpp"
#include "game/factory/factory_manager.hpp"
#include "game/factory/layout_save.hpp"
#include "game/templates/game_templates.hpp"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <unistd.h>

namespace {

struct Floor {
    engine::World world;
    FactoryManager* fm = nullptr;
    // The player's data folder, where the loader keeps the texts it cannot take whole.
    const std::filesystem::path dataDir =
        std::filesystem::temp_directory_path() / ("cf-fuzz-layout-" + std::to_string(::getpid()));

    Floor() {
        engine::setConsoleLogLevel(engine::LogLevel::Error);
        std::filesystem::create_directories(dataDir);
        engine::Paths::setPersistentDataPathOverride(dataDir.string());
        registerGameTemplates(world);
        for (int x = -35; x <= 55; x += 10)
            for (int z = 25; z <= 145; z += 10)
                world.instantiate("Floor Tile")
                    .transform()
                    .setPosition({static_cast<float>(x), 0.0f, static_cast<float>(z)});
        fm = &world.createObject("FactoryManager").addComponent<FactoryManager>();
        world.tick();
    }

    // Takes the last input's buildings off the floor.
    void clear() {
        for (BeltHandler* b : world.findObjectsOfType<BeltHandler>(true))
            if (!b->gameObject().parent()) world.destroy(b->gameObject());
        world.tick();
        for (CellSnapper* c : world.findObjectsOfType<CellSnapper>(true))
            c->RenderOnOff(true);
        FactoryManager::ResetFloorState();
        for (const auto& kept : std::filesystem::directory_iterator(dataDir))
            std::filesystem::remove(kept.path());
    }
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static Floor* floor = new Floor();
    floor->clear();
    floor->fm->LoadLayout(std::string(reinterpret_cast<const char*>(data), size));
    floor->world.tick();
    std::string saved = BuildLayoutText(floor->world);
    SaveGameStruct back;
    auto read = SaveGameStruct::FromJson(saved, back);
    if (!read.readable || !read.problems.empty()) {
        std::fprintf(stderr, "the floor saved a record it cannot read: %s\n", saved.c_str());
        std::abort();
    }
    return 0;
}
