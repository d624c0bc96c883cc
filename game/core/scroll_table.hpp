#pragma once

#include "engine/core/event.hpp"
#include "game/core/vorn_object.hpp"

#include <glm/vec2.hpp>

#include <string>

// A list view that builds its own rows under `content`: row i is the object "Row<i>", as wide as the
// table and rowHeight high, anchored to the content's top centre at y = -topIndent - rowHeight * i;
// the content is as high as its rows plus the two indents. A tap on a row reports the row's index.
//
// Rows are placed by their anchored positions throughout, so a row keeps its place whatever the
// content's pivot is.
class ScrollTable : public VornObject {
public:
    using RowTapEvent = engine::Event<int>;

    engine::Ref<VornObject> content;
    int rowsNumber = 0;
    float rowHeight = 10.0f;
    float topIndent = 0.0f;
    float bottomIndent = 0.0f;
    // Picture path of each row's background; empty for none.
    std::string rowBackground;
    // Nothing raises it; scene data may bind listeners to it.
    engine::Event<> OnScroll;
    // The row's index at the time of the tap, which falls by one for each row removed above it.
    RowTapEvent OnRowTap;

    engine::GameObject& AddRow();
    // AddRow(), then rowContent goes under the new row keeping its local placement.
    engine::GameObject& AddRow(engine::GameObject& rowContent);
    // Nothing for an index outside 0 .. rowsNumber - 1; otherwise the row goes at once and the
    // rows below it move up.
    void RemoveRow(int index);
    void RemoveAllRows();
    // Throws std::out_of_range for an index outside the content's children.
    engine::GameObject& GetRow(int rowIndex) const;
    // (width of the content, rowHeight).
    glm::vec2 GetRowSize() const;
    // Adds or removes rows until there are rowsNumber, and resizes and places them again when the
    // first one is not rowHeight high.
    void Actualize();
    // A new unparented row "Row<index>"; the caller parents it.
    VornObject& CreateRow(int index);
    // Content height = topIndent + rowHeight * rowsNumber + bottomIndent; its width is kept.
    void ResizeContent();

protected:
    // Logs "AWAKE" and, with a content already set, Actualize().
    void onCreated() override;
    // Takes the content from the descendant "Content" while none is set.
    void update() override;

private:
    engine::GameObject& contentObject() const;
    glm::vec2 rowPosition(int index) const {
        return {0.0f, -topIndent - rowHeight * static_cast<float>(index)};
    }
    void logRowCount();

    bool reportedNoContent_ = false;
};
