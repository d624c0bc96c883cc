#pragma once

#include <climits>
#include <string>
#include <vector>

namespace engine {
class World;
}

// The saved layout of a factory floor: parallel arrays, entry i of the first four describing
// building i. Positions and yaws are stored multiplied by FactoryManager's
// factorySaveGameFloatPointAccuracy and rounded, halves to the even neighbour.
struct SaveGameStruct {
    struct Vector {
        double x = 0.0;
        double y = 0.0;
        double z = 0.0;
    };

    std::vector<int> buildingID;
    std::vector<int> UID;
    std::vector<Vector> position;
    std::vector<int> rotation;
    std::vector<int> inputRotationPlatform;
    std::vector<int> outputRotationPlatform;
    std::vector<int> input1TCross;
    std::vector<int> input2TCross;
    std::vector<int> outputTCross;

    // An entry that was not a whole number in range reads as this.
    static constexpr int kUnreadable = INT_MIN;

    // The compact JSON text: keys in field order, floats with a decimal point, [] when empty.
    std::string ToJson() const;

    // What could be read from a stored text. `problems` lists what was wrong with it (empty for a
    // sound record); `readable` is false when the text is no JSON object at all.
    struct ReadResult {
        bool readable = true;
        std::vector<std::string> problems;
    };
    // Reads text into out, as far as it can be read: a text cut off keeps what comes before the
    // cut, an unreadable value (NaN, 1e400) spoils only its entry. Missing keys read as empty
    // arrays, entries of the wrong kind as kUnreadable (positions as NaN); when the four building
    // arrays differ in length only the buildings all four describe are kept (UID may also be empty).
    static ReadResult FromJson(const std::string& text, SaveGameStruct& out);

    // Number of buildings the record describes.
    std::size_t size() const { return buildingID.size(); }

    // The layout of a new factory: eleven straight belts down x = -35 and a turn platform at its foot.
    static SaveGameStruct DefaultLayout();
};

// value * scale rounded to the nearest whole number, halves to the even one.
long long ScaleForSave(double value, int scale);

// The layout text of the placed buildings of the world, in the order of its tagged objects.
std::string BuildLayoutText(engine::World& world);
