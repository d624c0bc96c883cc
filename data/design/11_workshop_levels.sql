-- Upgrade levels of every station kind: 30 rows, the row id is the slot level. A station's level is
-- (sum of its three slot levels) / 30 + 1 and a slot may rise to 10 x that level, so 30 rows let
-- every slot reach its limit. Process times are milliseconds (4 % faster a level), durability is
-- the number of cars made before a breakdown (+8 a level), the research slot has no value (1).
-- Prices grow 16 % a level and are rounded to 5.
CREATE TEMP TABLE "level_curve" ("n" INTEGER, "fast" REAL, "dear" REAL);
WITH RECURSIVE c("n", "fast", "dear") AS (
    SELECT 1, 1.0, 1.0
    UNION ALL
    SELECT "n" + 1, "fast" * 0.96, "dear" * 1.16 FROM c WHERE "n" < 30
)
INSERT INTO "level_curve" SELECT "n", "fast", "dear" FROM c;

-- The base values of each kind: one process time or two, durability, slot prices at level 1.
CREATE TEMP TABLE "level_base" (
    "kind" TEXT, "delay1" INTEGER, "delay2" INTEGER, "durability" INTEGER,
    "price1" INTEGER, "price2" INTEGER, "price3" INTEGER);
INSERT INTO "level_base" VALUES
    -- product stations: delay, durability, research
    ('Workshop_body_press', 3000, 0, 40, 30, 25, 40),
    ('Workshop_painting', 3200, 0, 40, 60, 50, 80),
    ('Workshop_motor_press', 3400, 0, 40, 60, 50, 80),
    ('Workshop_suspension_press', 3000, 0, 40, 50, 40, 70),
    -- two process times, durability
    ('Workshop_welding', 1800, 1400, 40, 40, 40, 30),
    ('Workshop_assembly', 2000, 1500, 40, 50, 50, 40),
    ('Workshop_wheels', 1800, 1400, 40, 60, 60, 50),
    ('Workshop_suspensionandmotor', 2000, 1600, 36, 80, 80, 60),
    ('Workshop_bodyandmotor', 2200, 1800, 36, 100, 100, 80),
    ('Workshop_final_assembly', 2400, 1800, 36, 120, 120, 90),
    ('Workshop_scanner', 2000, 1500, 36, 150, 150, 110),
    ('Workshop_seatmanufacturing', 2000, 1500, 32, 200, 200, 150),
    ('Workshop_seatInstalling', 1800, 1500, 32, 250, 250, 180),
    ('Workshop_dashboard', 2200, 1800, 32, 300, 300, 220),
    ('Workshop_dashboardinstalling', 2000, 1600, 32, 350, 350, 260);

CREATE TEMP VIEW "product_levels" AS
SELECT b."kind" AS "kind", c."n" AS "id",
       CAST(round(b."delay1" * c."fast") AS INTEGER) AS "slot1_value",
       CAST(round(b."price1" * c."dear" / 5.0) AS INTEGER) * 5 AS "slot1_price",
       b."durability" + 8 * (c."n" - 1) AS "slot2_value",
       CAST(round(b."price2" * c."dear" / 5.0) AS INTEGER) * 5 AS "slot2_price",
       1 AS "slot3_value",
       CAST(round(b."price3" * c."dear" / 5.0) AS INTEGER) * 5 AS "slot3_price"
FROM "level_base" b CROSS JOIN "level_curve" c WHERE b."delay2" = 0;

CREATE TEMP VIEW "process_levels" AS
SELECT b."kind" AS "kind", c."n" AS "id",
       CAST(round(b."delay1" * c."fast") AS INTEGER) AS "slot1_value",
       CAST(round(b."price1" * c."dear" / 5.0) AS INTEGER) * 5 AS "slot1_price",
       CAST(round(b."delay2" * c."fast") AS INTEGER) AS "slot2_value",
       CAST(round(b."price2" * c."dear" / 5.0) AS INTEGER) * 5 AS "slot2_price",
       b."durability" + 8 * (c."n" - 1) AS "slot3_value",
       CAST(round(b."price3" * c."dear" / 5.0) AS INTEGER) * 5 AS "slot3_price"
FROM "level_base" b CROSS JOIN "level_curve" c WHERE b."delay2" > 0;

INSERT INTO "Workshop_body_press" SELECT "id", "slot1_value", "slot1_price", "slot2_value", "slot2_price", "slot3_value", "slot3_price" FROM "product_levels" WHERE "kind" = 'Workshop_body_press' ORDER BY "id";
INSERT INTO "Workshop_painting" SELECT "id", "slot1_value", "slot1_price", "slot2_value", "slot2_price", "slot3_value", "slot3_price" FROM "product_levels" WHERE "kind" = 'Workshop_painting' ORDER BY "id";
INSERT INTO "Workshop_motor_press" SELECT "id", "slot1_value", "slot1_price", "slot2_value", "slot2_price", "slot3_value", "slot3_price" FROM "product_levels" WHERE "kind" = 'Workshop_motor_press' ORDER BY "id";
INSERT INTO "Workshop_suspension_press" SELECT "id", "slot1_value", "slot1_price", "slot2_value", "slot2_price", "slot3_value", "slot3_price" FROM "product_levels" WHERE "kind" = 'Workshop_suspension_press' ORDER BY "id";
INSERT INTO "Workshop_welding" SELECT "id", "slot1_value", "slot1_price", "slot2_value", "slot2_price", "slot3_value", "slot3_price" FROM "process_levels" WHERE "kind" = 'Workshop_welding' ORDER BY "id";
INSERT INTO "Workshop_assembly" SELECT "id", "slot1_value", "slot1_price", "slot2_value", "slot2_price", "slot3_value", "slot3_price" FROM "process_levels" WHERE "kind" = 'Workshop_assembly' ORDER BY "id";
INSERT INTO "Workshop_wheels" SELECT "id", "slot1_value", "slot1_price", "slot2_value", "slot2_price", "slot3_value", "slot3_price" FROM "process_levels" WHERE "kind" = 'Workshop_wheels' ORDER BY "id";
INSERT INTO "Workshop_suspensionandmotor" SELECT "id", "slot1_value", "slot1_price", "slot2_value", "slot2_price", "slot3_value", "slot3_price" FROM "process_levels" WHERE "kind" = 'Workshop_suspensionandmotor' ORDER BY "id";
INSERT INTO "Workshop_bodyandmotor" SELECT "id", "slot1_value", "slot1_price", "slot2_value", "slot2_price", "slot3_value", "slot3_price" FROM "process_levels" WHERE "kind" = 'Workshop_bodyandmotor' ORDER BY "id";
INSERT INTO "Workshop_final_assembly" SELECT "id", "slot1_value", "slot1_price", "slot2_value", "slot2_price", "slot3_value", "slot3_price" FROM "process_levels" WHERE "kind" = 'Workshop_final_assembly' ORDER BY "id";
INSERT INTO "Workshop_scanner" SELECT "id", "slot1_value", "slot1_price", "slot2_value", "slot2_price", "slot3_value", "slot3_price" FROM "process_levels" WHERE "kind" = 'Workshop_scanner' ORDER BY "id";
INSERT INTO "Workshop_seatmanufacturing" SELECT "id", "slot1_value", "slot1_price", "slot2_value", "slot2_price", "slot3_value", "slot3_price" FROM "process_levels" WHERE "kind" = 'Workshop_seatmanufacturing' ORDER BY "id";
INSERT INTO "Workshop_seatInstalling" SELECT "id", "slot1_value", "slot1_price", "slot2_value", "slot2_price", "slot3_value", "slot3_price" FROM "process_levels" WHERE "kind" = 'Workshop_seatInstalling' ORDER BY "id";
INSERT INTO "Workshop_dashboard" SELECT "id", "slot1_value", "slot1_price", "slot2_value", "slot2_price", "slot3_value", "slot3_price" FROM "process_levels" WHERE "kind" = 'Workshop_dashboard' ORDER BY "id";
INSERT INTO "Workshop_dashboardinstalling" SELECT "id", "slot1_value", "slot1_price", "slot2_value", "slot2_price", "slot3_value", "slot3_price" FROM "process_levels" WHERE "kind" = 'Workshop_dashboardinstalling' ORDER BY "id";

DROP VIEW "product_levels";
DROP VIEW "process_levels";
DROP TABLE "level_base";
DROP TABLE "level_curve";
