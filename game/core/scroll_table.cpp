/*
 * Keeps the children of the content object in step with rowsNumber, the wanted number of rows.
 * AddRow and RemoveRow change both together, while Actualize brings the children into line after
 * rowsNumber or rowHeight was set from outside. A row's index is its place among the content's
 * children, and position, lookup and tap reports all follow from it. Each change of the count ends
 * in ResizeContent, which works from rowsNumber, so the count must be updated first.
 */
#include "game/core/scroll_table.hpp"

#include "engine/core/log.hpp"
#include "engine/core/world.hpp"
#include "engine/ui/graphics.hpp"
#include "engine/ui/rect_transform.hpp"
#include "game/core/input_handlers.hpp"
#include "game/core/vorn_utils.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <stdexcept>

namespace {

// Destroyed at the end of the tick like any object, but out of its parent's children at once.
void removeNow(engine::GameObject& row) {
    row.world().destroy(row);
    // The loops that remove rows until childCount() is low enough rely on this; destroy() alone
    // would leave the count unchanged within the tick and they would not end.
    row.setParent(nullptr, false);
}

} // namespace

void ScrollTable::onCreated() {
    print("AWAKE");
    if (content) Actualize();
}

void ScrollTable::update() {
    if (content) return;
    if (VornObject* found = children().find("Content")) {
        content = found;
        return;
    }
    // update() runs again and again, so the flag keeps the error to one log line.
    if (!reportedNoContent_) {
        engine::logError("ScrollTable '{}' has no content and no descendant named 'Content'", name());
        reportedNoContent_ = true;
    }
}

// The row operations reach the content through here, so using them before a content is set throws
// std::logic_error.
engine::GameObject& ScrollTable::contentObject() const {
    VornObject* c = content.get();
    if (!c) throw std::logic_error("ScrollTable '" + name() + "' has no content");
    return c->gameObject();
}

VornObject& ScrollTable::CreateRow(int index) {
    engine::GameObject& row = world().createObject("Row" + std::to_string(index));
    auto& vorn = row.addComponent<VornObject>();
    auto& rowRect = engine::ensureRect(row);
    // Both anchors and the pivot are at the top centre, so the anchored position is the offset of
    // the row's top edge from the content's top. Coinciding anchors also make the size delta the
    // row's full size.
    rowRect.setAnchors({0.5f, 1.0f}, {0.5f, 1.0f});
    rowRect.setPivot({0.5f, 1.0f});
    rowRect.setSizeDelta({rect().width, rowHeight});
    if (!rowBackground.empty()) row.addComponent<engine::UiImage>().sprite = rowBackground;
    row.addComponent<ClickHandler>().onClick.add(
        [table = ref<ScrollTable>(), rowRef = row.ref()](engine::PointerEventData&) {
            ScrollTable* t = table.get();
            engine::GameObject* r = rowRef.get();
            if (t && r) t->OnRowTap.invoke(&t->gameObject(), r->siblingIndex());
        });
    return vorn;
}

engine::GameObject& ScrollTable::AddRow() {
    engine::GameObject& parent = contentObject();
    ++rowsNumber;
    // The row is not parented yet, so the child count is its future index. With three rows of
    // height 10 and no top indent, the new one is "Row3" at y = -30.
    engine::GameObject& row = CreateRow(parent.childCount()).gameObject();
    row.setParent(&parent, false);
    row.getComponent<engine::RectTransform>()->setAnchoredPosition(rowPosition(parent.childCount() - 1));
    ResizeContent();
    return row;
}

engine::GameObject& ScrollTable::AddRow(engine::GameObject& rowContent) {
    engine::GameObject& row = AddRow();
    rowContent.setParent(&row, false);
    return row;
}

void ScrollTable::RemoveRow(int index) {
    if (index < 0 || index >= rowsNumber) return;
    engine::GameObject& parent = contentObject();
    --rowsNumber;
    if (engine::GameObject* row = parent.child(index)) removeNow(*row);
    // Positions follow child order, but names stay as created: removing the middle of Row0, Row1
    // and Row2 leaves Row2 in position 1.
    for (int i = 0; i < parent.childCount() && i < rowsNumber; ++i)
        engine::ensureRect(*parent.child(i)).setAnchoredPosition(rowPosition(i));
    ResizeContent();
}

void ScrollTable::RemoveAllRows() {
    engine::GameObject& parent = contentObject();
    while (parent.childCount() > 0)
        removeNow(*parent.child(parent.childCount() - 1));
    rowsNumber = 0;
    ResizeContent();
}

engine::GameObject& ScrollTable::GetRow(int rowIndex) const {
    engine::GameObject* row = contentObject().child(rowIndex);
    if (!row) throw std::out_of_range("ScrollTable '" + name() + "' has no row " + std::to_string(rowIndex));
    return *row;
}

glm::vec2 ScrollTable::GetRowSize() const {
    return {GetSize(contentObject()).x, rowHeight};
}

void ScrollTable::logRowCount() {
    print(fmt::format("ROWS NUM: {}  {}", rowsNumber, contentObject().childCount()));
}

// First the number of rows is corrected, then their height. With two children and rowsNumber 5,
// rows 2, 3 and 4 are created and the existing two are kept.
void ScrollTable::Actualize() {
    engine::GameObject& parent = contentObject();
    if (parent.childCount() < rowsNumber) {
        logRowCount();
        for (int index = parent.childCount(); index < rowsNumber; ++index) {
            engine::GameObject& row = CreateRow(index).gameObject();
            row.setParent(&parent, false);
            row.getComponent<engine::RectTransform>()->setAnchoredPosition(rowPosition(index));
        }
        ResizeContent();
    } else if (parent.childCount() > rowsNumber) {
        logRowCount();
        // A negative rowsNumber counts as zero here, as the child count can never fall below zero
        // and the loop would not stop.
        while (parent.childCount() > std::max(rowsNumber, 0))
            removeNow(*parent.child(parent.childCount() - 1));
        ResizeContent();
    }

    if (parent.childCount() == 0) return;
    const glm::vec3 first = GetSize(*parent.child(0));
    // Filling all three components with one number lets the vector comparison test height alone.
    // The first row stands for all the others, and a difference in width triggers nothing.
    if (Vorn::Utils::CompareVectors(glm::vec3(first.y), glm::vec3(rowHeight))) return;
    print("ROW", rowsNumber, rowHeight, fmt::format("({}, {})", first.x, first.y));
    for (int i = 0; i < rowsNumber && i < parent.childCount(); ++i) {
        auto& rowRect = engine::ensureRect(*parent.child(i));
        rowRect.setSizeWithCurrentAnchors(engine::Axis::Vertical, rowHeight);
        rowRect.setAnchoredPosition(rowPosition(i));
    }
    ResizeContent();
}

// Five rows of height 10 with indents 4 and 6 give 4 + 50 + 6 = 60. A content without a
// RectTransform is left as it is.
void ScrollTable::ResizeContent() {
    if (auto* contentRect = contentObject().getComponent<engine::RectTransform>())
        contentRect->setSizeWithCurrentAnchors(
            engine::Axis::Vertical, topIndent + rowHeight * static_cast<float>(rowsNumber) + bottomIndent);
}
