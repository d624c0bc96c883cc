-- Station levels and the prices that the multi-part stations read.
--
-- The body press, painting, motor press and suspension press read slot 1 as their process time and
-- slot 2 as their durability. Every other station reads slot 1 and slot 2 as its two process times
-- (milliseconds) and slot 3 as its durability, so those tables carry the durability in slot 3.
UPDATE "Workshop_welding" SET "slot2_value" = 2000 - ("id" - 1) * 200, "slot3_value" = 20 + "id" * 20;
UPDATE "Workshop_assembly" SET "slot2_value" = 2000 - ("id" - 1) * 200, "slot3_value" = 20 + "id" * 20;
UPDATE "Workshop_suspensionandmotor" SET "slot2_value" = 2000 - ("id" - 1) * 200, "slot3_value" = 20 + "id" * 20;
UPDATE "Workshop_wheels" SET "slot2_value" = 2000 - ("id" - 1) * 200, "slot3_value" = 20 + "id" * 20;
UPDATE "Workshop_bodyandmotor" SET "slot2_value" = 2000 - ("id" - 1) * 200, "slot3_value" = 20 + "id" * 20;
UPDATE "Workshop_final_assembly" SET "slot2_value" = 2000 - ("id" - 1) * 200, "slot3_value" = 20 + "id" * 20;
UPDATE "Workshop_seatmanufacturing" SET "slot2_value" = 2000 - ("id" - 1) * 200, "slot3_value" = 20 + "id" * 20;
UPDATE "Workshop_seatInstalling" SET "slot2_value" = 2000 - ("id" - 1) * 200, "slot3_value" = 20 + "id" * 20;
UPDATE "Workshop_scanner" SET "slot2_value" = 2000 - ("id" - 1) * 200, "slot3_value" = 20 + "id" * 20;
UPDATE "Workshop_dashboard" SET "slot2_value" = 2000 - ("id" - 1) * 200, "slot3_value" = 20 + "id" * 20;
UPDATE "Workshop_dashboardinstalling" SET "slot2_value" = 2000 - ("id" - 1) * 200, "slot3_value" = 20 + "id" * 20;

-- A car's price is the body and chassis prices times coefficient / 100.
UPDATE "Car_price_factor" SET "coefficient" = 100 + ("id" - 1) * 10;

-- Row 37 is the price of a seat; the stage-104 row prices the dashboard console.
INSERT OR IGNORE INTO "Car_Parts" ("id", "Stage", "Car", "Price", "Pic") VALUES
    (37, 102, 0, 8, 'Car_Parts/Seat'),
    (38, 104, 0, 12, 'Car_Parts/Console');
