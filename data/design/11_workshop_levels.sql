-- Upgrade levels of each station kind: the row id is the slot level; speed in milliseconds per car,
-- durability in cars made before a breakdown, research without a value.
INSERT INTO "Workshop_body_press" ("id", "slot1_value", "slot1_price", "slot2_value", "slot2_price", "slot3_value", "slot3_price") VALUES
    (1, 3000, 50, 40, 40, 0, 100),
    (2, 2700, 250, 60, 200, 0, 400),
    (3, 2400, 550, 80, 440, 0, 900);
INSERT INTO "Workshop_welding" ("id", "slot1_value", "slot1_price", "slot2_value", "slot2_price", "slot3_value", "slot3_price") VALUES
    (1, 3250, 50, 40, 40, 0, 100),
    (2, 2950, 300, 60, 240, 0, 400),
    (3, 2650, 650, 80, 520, 0, 900);
INSERT INTO "Workshop_assembly" ("id", "slot1_value", "slot1_price", "slot2_value", "slot2_price", "slot3_value", "slot3_price") VALUES
    (1, 3500, 50, 40, 40, 0, 100),
    (2, 3200, 350, 60, 280, 0, 400),
    (3, 2900, 750, 80, 600, 0, 900);
INSERT INTO "Workshop_bodyandmotor" ("id", "slot1_value", "slot1_price", "slot2_value", "slot2_price", "slot3_value", "slot3_price") VALUES
    (1, 3750, 50, 40, 40, 0, 100),
    (2, 3450, 400, 60, 320, 0, 400),
    (3, 3150, 850, 80, 680, 0, 900);
INSERT INTO "Workshop_final_assembly" ("id", "slot1_value", "slot1_price", "slot2_value", "slot2_price", "slot3_value", "slot3_price") VALUES
    (1, 4000, 50, 40, 40, 0, 100),
    (2, 3700, 450, 60, 360, 0, 400),
    (3, 3400, 950, 80, 760, 0, 900);
INSERT INTO "Workshop_motor_press" ("id", "slot1_value", "slot1_price", "slot2_value", "slot2_price", "slot3_value", "slot3_price") VALUES
    (1, 3000, 50, 40, 40, 0, 200),
    (2, 2700, 500, 60, 400, 0, 800),
    (3, 2400, 1050, 80, 840, 0, 1800);
INSERT INTO "Workshop_painting" ("id", "slot1_value", "slot1_price", "slot2_value", "slot2_price", "slot3_value", "slot3_price") VALUES
    (1, 3250, 50, 40, 40, 0, 200),
    (2, 2950, 550, 60, 440, 0, 800),
    (3, 2650, 1150, 80, 920, 0, 1800);
INSERT INTO "Workshop_suspension_press" ("id", "slot1_value", "slot1_price", "slot2_value", "slot2_price", "slot3_value", "slot3_price") VALUES
    (1, 3500, 50, 40, 40, 0, 200),
    (2, 3200, 600, 60, 480, 0, 800),
    (3, 2900, 1250, 80, 1000, 0, 1800);
INSERT INTO "Workshop_suspensionandmotor" ("id", "slot1_value", "slot1_price", "slot2_value", "slot2_price", "slot3_value", "slot3_price") VALUES
    (1, 3750, 50, 40, 40, 0, 200),
    (2, 3450, 650, 60, 520, 0, 800),
    (3, 3150, 1350, 80, 1080, 0, 1800);
INSERT INTO "Workshop_wheels" ("id", "slot1_value", "slot1_price", "slot2_value", "slot2_price", "slot3_value", "slot3_price") VALUES
    (1, 4000, 50, 40, 40, 0, 200),
    (2, 3700, 700, 60, 560, 0, 800),
    (3, 3400, 1450, 80, 1160, 0, 1800);
INSERT INTO "Workshop_seatmanufacturing" ("id", "slot1_value", "slot1_price", "slot2_value", "slot2_price", "slot3_value", "slot3_price") VALUES
    (1, 3000, 50, 40, 40, 0, 300),
    (2, 2700, 750, 60, 600, 0, 1200),
    (3, 2400, 1550, 80, 1240, 0, 2700);
INSERT INTO "Workshop_seatInstalling" ("id", "slot1_value", "slot1_price", "slot2_value", "slot2_price", "slot3_value", "slot3_price") VALUES
    (1, 3250, 50, 40, 40, 0, 300),
    (2, 2950, 800, 60, 640, 0, 1200),
    (3, 2650, 1650, 80, 1320, 0, 2700);
INSERT INTO "Workshop_scanner" ("id", "slot1_value", "slot1_price", "slot2_value", "slot2_price", "slot3_value", "slot3_price") VALUES
    (1, 3500, 50, 40, 40, 0, 300),
    (2, 3200, 850, 60, 680, 0, 1200),
    (3, 2900, 1750, 80, 1400, 0, 2700);
INSERT INTO "Workshop_dashboard" ("id", "slot1_value", "slot1_price", "slot2_value", "slot2_price", "slot3_value", "slot3_price") VALUES
    (1, 3750, 50, 40, 40, 0, 300),
    (2, 3450, 900, 60, 720, 0, 1200),
    (3, 3150, 1850, 80, 1480, 0, 2700);
INSERT INTO "Workshop_dashboardinstalling" ("id", "slot1_value", "slot1_price", "slot2_value", "slot2_price", "slot3_value", "slot3_price") VALUES
    (1, 4000, 50, 40, 40, 0, 300),
    (2, 3700, 950, 60, 760, 0, 1200),
    (3, 3400, 1950, 80, 1560, 0, 2700);
