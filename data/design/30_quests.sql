-- Quests: type is the quest event (1 income, 2 stage reached, 3 workshop level, 4 building count, ...);
-- place 1 is the main quest, 2 and 3 the extra ones; prize_type 1 money, 2 keys.
INSERT INTO "Quest" ("id", "place", "type", "stage", "car", "motor", "suspention", "target_number", "prize_type", "prize_number", "sort_id", "no_next") VALUES
    (1, 1, 4, 0, 0, 0, 0, 1, 1, 100, 1, 0),
    (2, 1, 2, 1, 1, 0, 0, 10, 1, 200, 2, 0),
    (3, 2, 1, 0, 0, 0, 0, 1000, 1, 300, 1, 1);

INSERT INTO "Quest_New" ("id", "place", "type", "stage", "car", "motor", "suspention", "target_number", "prize_type", "prize_number", "sort_id", "no_next") VALUES
    (1, 1, 4, 0, 0, 0, 0, 1, 1, 100, 1, 0),
    (2, 1, 2, 1, 1, 0, 0, 10, 1, 200, 2, 0),
    (3, 1, 3, 0, 0, 0, 0, 2, 1, 300, 3, 0),
    (4, 2, 1, 0, 0, 0, 0, 1000, 1, 250, 1, 0),
    (5, 3, 8, 0, 0, 0, 0, 1, 2, 1, 1, 1);

-- Challenge maps: a map's factory number is its id + 2, and variables have copies up to factory 10.
INSERT INTO "Quest_Maps" ("id", "type", "scene", "target_year", "target_money", "target_stage", "stage_number") VALUES
    (1, 1, 'Challenge1', 2025, 50000, 0, 0),
    (2, 2, 'Challenge2', 2026, 0, 9, 100);
