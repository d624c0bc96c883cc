-- Entrance gates. The row id is the gate level (shown as level / 10 + 1); `speed` is the time in
-- milliseconds between two released parts (3 s at level 1, about 1.2 s at level 40) and `price`
-- the cost of the next level (13 % more each level). The metal, plastic and thread gates share
-- the ids and the speeds; plastic and threads cost a quarter more. The highest id is the limit.
CREATE TEMP TABLE "gate_curve" ("n" INTEGER, "speed" INTEGER, "price" INTEGER);
WITH RECURSIVE c("n", "fast", "dear") AS (
    SELECT 1, 1.0, 1.0
    UNION ALL
    SELECT "n" + 1, "fast" * 0.977, "dear" * 1.13 FROM c WHERE "n" < 40
)
INSERT INTO "gate_curve"
SELECT "n", CAST(round(3000 * "fast") AS INTEGER), CAST(round(60 * "dear" / 5.0) AS INTEGER) * 5 FROM c;

INSERT INTO "Cabin_upgrade_price" ("id", "speed", "price")
SELECT "n", "speed", "price" FROM "gate_curve" ORDER BY "n";
INSERT INTO "Cabin_plastic_upgrade_price" ("id", "speed", "price")
SELECT "n", "speed", CAST(round("price" * 1.25 / 5.0) AS INTEGER) * 5 FROM "gate_curve" ORDER BY "n";
INSERT INTO "Cabin_thread_upgrade_price" ("id", "speed", "price")
SELECT "n", "speed", CAST(round("price" * 1.25 / 5.0) AS INTEGER) * 5 FROM "gate_curve" ORDER BY "n";
DROP TABLE "gate_curve";

-- Opening another gate: with k gates open the next one costs the dearest of rows 1..k.
INSERT INTO "Cabin_open_price" ("id", "price") VALUES
    (1, 1500),
    (2, 4000),
    (3, 9000),
    (4, 16000),
    (5, 30000);

-- Locked floor zones, one row per zone blocker of the factory scenes (the id is the blocker's
-- zone id, cell_num its number of tiles). Type 1 opens for money, type 3 for keys.
INSERT INTO "MapZones" ("id", "type", "price", "cell_num") VALUES
    (1, 1, 1500, 20),
    (2, 1, 4000, 16),
    (3, 1, 10000, 16);
