/*
 * Checks a table that stacks equal rows downwards inside a content panel and keeps the panel's
 * height in step with them. The fixture registers a template whose rows, indents and content link
 * are filled in from its own fields, so a test sets those fields first and then calls make. Rows
 * are added, removed or brought into line with a wanted number, and the tests compare names,
 * positions, content height, reported taps and log lines.
 */
#include "game/core/scroll_table.hpp"

#include "game/core/input_handlers.hpp"
#include "tests/engine/ui/ui_fixture.hpp"

#include "engine/core/log.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

namespace ui = engine::ui;

// The expected geometry follows from these values. Row i has its top at -20 - 100 * i, and n rows
// need a content height of 20 + 100 * n + 30, which is 350 for three rows.
constexpr float kTop = 20.0f;
constexpr float kBottom = 30.0f;
constexpr float kRowHeight = 100.0f;
constexpr float kWidth = 600.0f;

// Canvas
//   Table (600 x 800, in the middle)
//     Content (across the table's top, pivot on its top edge)
class ScrollTableTest : public UiFixture {
protected:
    void SetUp() override {
        UiFixture::SetUp();
        // The callback runs when the template is instantiated and reads initialRows and setContent
        // at that moment. Changing them after make has no effect on a table that exists.
        world.registerTemplate("Table", [this](engine::GameObject& object) {
            ui::El(object).size(kWidth, 800);
            // The panel is stretched between the table's left and right edges with no extra width,
            // so it is 600 wide. Its height starts at 0 and is the table's to set.
            ui::El content = ui::panel(object, "Content").anchors({0, 1}, {1, 1}).pivot({0.5f, 1}).size(0, 0);
            auto& table = object.addComponent<ScrollTable>();
            table.rowHeight = kRowHeight;
            table.topIndent = kTop;
            table.bottomIndent = kBottom;
            table.rowsNumber = initialRows;
            table.rowBackground = "Ui/Row";
            // When this is skipped the child named "Content" still exists, but the table has to
            // find it for itself.
            if (setContent) table.content = &content.object().addComponent<VornObject>();
        });
    }

    ScrollTable& make() {
        ScrollTable& t = *world.instantiate("Table", root).getComponent<ScrollTable>();
        // Taps are recorded as the indices the table reports, in the order they happen.
        t.OnRowTap.add([this](int index) { taps.push_back(index); });
        return t;
    }
    engine::GameObject& content(ScrollTable& t) { return t.content->gameObject(); }
    // Names come in child order, so they show which rows are left as well as how they are ordered.
    std::vector<std::string> rowNames(ScrollTable& t) {
        std::vector<std::string> names;
        for (engine::GameObject* row : content(t).children())
            names.push_back(row->name());
        return names;
    }
    // Rows hang from the content's top edge, so y is 0 or less and falls as the index rises.
    static float rowY(engine::GameObject& row) {
        return row.getComponent<engine::RectTransform>()->anchoredPosition().y;
    }
    float contentHeight(ScrollTable& t) { return content(t).getComponent<engine::RectTransform>()->height(); }
    // Sends the tap to the row's place on the screen, so the whole way from input to the table's
    // event is covered.
    void tapRow(engine::GameObject& row) { tap(row.getComponent<engine::RectTransform>()->screenCentre()); }

    int initialRows = 0;
    bool setContent = true;
    std::vector<int> taps;
    // Captures for the whole test, including lines logged while the table is being made. Tests
    // that care about later lines clear it first.
    engine::LogCapture log;
};

TEST_F(ScrollTableTest, AddRowStacksRowsUnderTheTopIndentAndGrowsTheContent) {
    ScrollTable& table = make();
    engine::GameObject& first = table.AddRow();
    EXPECT_EQ(first.name(), "Row0");
    EXPECT_EQ(first.parent(), &content(table));
    auto* rect = first.getComponent<engine::RectTransform>();
    EXPECT_EQ(rect->anchoredPosition(), glm::vec2(0, -kTop));
    EXPECT_EQ(rect->size(), glm::vec2(kWidth, kRowHeight));
    EXPECT_EQ(rect->anchorMin(), glm::vec2(0.5f, 1));
    EXPECT_EQ(rect->pivot(), glm::vec2(0.5f, 1));
    ASSERT_NE(first.getComponent<engine::UiImage>(), nullptr);
    EXPECT_EQ(first.getComponent<engine::UiImage>()->sprite, "Ui/Row");
    EXPECT_EQ(contentHeight(table), kTop + kRowHeight + kBottom);

    auto& label = world.createObject("Label");
    // An odd position is set before the label is handed over, to show that moving it under the row
    // keeps its local position.
    label.transform().localPosition = {5, 6, 0};
    engine::GameObject& second = table.AddRow(label);
    EXPECT_EQ(second.name(), "Row1");
    EXPECT_EQ(rowY(second), -kTop - kRowHeight);
    EXPECT_EQ(label.parent(), &second);
    EXPECT_EQ(label.transform().localPosition, glm::vec3(5, 6, 0));
    EXPECT_EQ(table.rowsNumber, 2);
    EXPECT_EQ(contentHeight(table), kTop + 2 * kRowHeight + kBottom);
    EXPECT_EQ(table.GetRowSize(), glm::vec2(kWidth, kRowHeight));
    EXPECT_EQ(&table.GetRow(1), &second);
    // Two rows have the indices 0 and 1, so 2 is the first index that throws.
    EXPECT_THROW(table.GetRow(2), std::out_of_range);
}

TEST_F(ScrollTableTest, RemoveRowOutsideTheRowsChangesNothing) {
    initialRows = 3;
    ScrollTable& table = make();
    // With three rows these are one below the first index, one past the last, and one well beyond.
    for (int index : {-1, 3, 7}) {
        table.RemoveRow(index);
        EXPECT_EQ(table.rowsNumber, 3) << index;
        EXPECT_EQ(rowNames(table), (std::vector<std::string>{"Row0", "Row1", "Row2"})) << index;
        EXPECT_EQ(contentHeight(table), kTop + 3 * kRowHeight + kBottom) << index;
    }
}

TEST_F(ScrollTableTest, RemoveRowTakesTheRowAtOnceAndMovesTheOthersUp) {
    initialRows = 3;
    ScrollTable& table = make();
    // A Ref turns false once its object is destroyed. The row leaves the content during the call
    // itself, while the object is checked for only after a tick.
    engine::Ref<engine::GameObject> removed = &table.GetRow(0);

    table.RemoveRow(0);
    EXPECT_EQ(table.rowsNumber, 2);
    // The remaining rows keep the names they were created with, so a name no longer tells a row's
    // index after a removal.
    EXPECT_EQ(rowNames(table), (std::vector<std::string>{"Row1", "Row2"}));
    EXPECT_EQ(rowY(table.GetRow(0)), -kTop);
    EXPECT_EQ(rowY(table.GetRow(1)), -kTop - kRowHeight);
    EXPECT_EQ(contentHeight(table), kTop + 2 * kRowHeight + kBottom);
    tick();
    EXPECT_FALSE(removed);
}

TEST_F(ScrollTableTest, ATapReportsTheRowsCurrentIndex) {
    initialRows = 3;
    ScrollTable& table = make();
    tapRow(table.GetRow(2));
    EXPECT_EQ(taps, std::vector<int>{2});

    // "Row2" is second once the first row has gone.
    table.RemoveRow(0);
    taps.clear();
    // The rows named "Row2" and "Row1" must report 1 and 0. An index fixed when the row was
    // created would give 2 and 1 here.
    tapRow(table.GetRow(1));
    tapRow(table.GetRow(0));
    EXPECT_EQ(table.GetRow(1).name(), "Row2");
    EXPECT_EQ(taps, (std::vector<int>{1, 0}));
}

TEST_F(ScrollTableTest, ActualizeBringsTheRowsInLineWithRowsNumber) {
    // A table is made with `existing` rows and then asked for `rowsNumber`. The log line gives the
    // wanted number first and the number found second, and an empty one means nothing about the
    // count is logged.
    struct Case {
        int existing;
        int rowsNumber;
        std::vector<std::string> names;
        std::string line;
    };
    const std::vector<Case> cases{
        {5, 2, {"Row0", "Row1"}, "ROWS NUM: 2  5"},
        {0, 3, {"Row0", "Row1", "Row2"}, "ROWS NUM: 3  0"},
        {2, 2, {"Row0", "Row1"}, ""},
    };
    for (const Case& c : cases) {
        initialRows = c.existing;
        ScrollTable& table = make();
        // Drops what was logged while the table was made, so the checks below see the lines from
        // Actualize alone.
        log.clear();
        table.rowsNumber = c.rowsNumber;
        table.Actualize();
        EXPECT_EQ(rowNames(table), c.names) << c.existing << " -> " << c.rowsNumber;
        for (int i = 0; i < c.rowsNumber; ++i)
            EXPECT_EQ(rowY(table.GetRow(i)), -kTop - kRowHeight * i) << i;
        EXPECT_EQ(contentHeight(table), kTop + kRowHeight * c.rowsNumber + kBottom);
        if (c.line.empty())
            EXPECT_FALSE(log.contains("ROWS NUM"));
        else
            EXPECT_TRUE(log.contains(engine::LogLevel::Info, "<b>Table</b>: " + c.line)) << c.line;
        // The table is destroyed and a tick passes before the next case makes its own under the
        // same root.
        world.destroy(table.gameObject());
        tick();
    }
}

TEST_F(ScrollTableTest, ActualizeResizesAndPlacesRowsOfAnotherHeight) {
    initialRows = 2;
    ScrollTable& table = make();
    // Puts the second row far from its place, so its return to -20 - 50 = -70 proves that resized
    // rows are placed again as well.
    table.GetRow(1).getComponent<engine::RectTransform>()->setAnchoredPosition({0, -700});
    table.rowHeight = 50;
    table.Actualize();
    // The line carries the new height, 50, and the size the row had before, 600 by 100.
    EXPECT_TRUE(log.contains(engine::LogLevel::Info, "<b>Table</b>: ROW, 2, 50, (600, 100)"));
    for (int i = 0; i < 2; ++i) {
        auto* rect = table.GetRow(i).getComponent<engine::RectTransform>();
        EXPECT_EQ(rect->size(), glm::vec2(kWidth, 50)) << i;
        EXPECT_EQ(rect->anchoredPosition(), glm::vec2(0, -kTop - 50 * i)) << i;
    }
    EXPECT_EQ(contentHeight(table), kTop + 100 + kBottom);

    // Rows of the right height stay where they are.
    table.GetRow(1).getComponent<engine::RectTransform>()->setAnchoredPosition({0, -700});
    log.clear();
    table.Actualize();
    EXPECT_EQ(rowY(table.GetRow(1)), -700);
    // "ROW" also begins the line about the number of rows, so this rules out both messages.
    EXPECT_FALSE(log.contains("ROW"));
}

TEST_F(ScrollTableTest, RemoveAllRowsEmptiesTheContentAtOnce) {
    initialRows = 4;
    ScrollTable& table = make();
    table.RemoveAllRows();
    EXPECT_EQ(content(table).childCount(), 0);
    EXPECT_EQ(table.rowsNumber, 0);
    // An empty table still keeps its two indents, 20 + 30 = 50.
    EXPECT_EQ(contentHeight(table), kTop + kBottom);
    EXPECT_EQ(table.AddRow().name(), "Row0");
}

TEST_F(ScrollTableTest, WithoutAContentTheTableTakesItsDescendantNamedContent) {
    setContent = false;
    initialRows = 3;
    ScrollTable& table = make();
    EXPECT_TRUE(log.contains(engine::LogLevel::Info, "<b>Table</b>: AWAKE"));
    // The link is still empty right after creation, as the search happens during the following
    // tick. Code that uses the content has to wait for that.
    EXPECT_FALSE(table.content);
    tick();
    ASSERT_TRUE(table.content);
    EXPECT_EQ(table.content->name(), "Content");
    // Found only; the rows come with the first Actualize.
    EXPECT_EQ(content(table).childCount(), 0);
    table.Actualize();
    EXPECT_EQ(content(table).childCount(), 3);
}

TEST_F(ScrollTableTest, ATableWithNoContentAtAllSaysSoOnce) {
    // This object is built without the template and has no children, so the search finds nothing.
    // Five ticks must give one error and not one per frame, and adding a row then throws.
    auto& bare = world.createObject("Bare", root);
    auto& table = bare.addComponent<ScrollTable>();
    tick(5);
    EXPECT_FALSE(table.content);
    EXPECT_EQ(log.count(engine::LogLevel::Error), 1);
    EXPECT_THROW(table.AddRow(), std::logic_error);
}

} // namespace
