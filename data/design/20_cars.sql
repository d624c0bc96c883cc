-- The products. `pic` is the model the station makes (an item template) and the picture leaf under
-- "Car_Body/". `required_level` is the main quest whose completion unlocks the product (0: free).
-- Body 1 has two doors and no interior; 2 four doors and seats; 3 four doors, seats and a dashboard;
-- 4 two doors, seats and a dashboard.
INSERT INTO "car_body" ("id", "pic", "name", "required_level") VALUES
    (1, 'Hatchback', 'Hatchback', 0),
    (2, 'Sedan', 'Sedan', 37),
    (3, 'Suv', 'SUV', 51),
    (4, 'Coupe', 'Coupe', 68);

INSERT INTO "Car_Motor" ("id", "required_level", "pic", "name") VALUES
    (1, 0, 'Engine1', 'Inline four'),
    (2, 26, 'Engine2', 'Turbo four'),
    (3, 56, 'Engine3', 'V6');

INSERT INTO "Car_suspension" ("id", "required_level", "pic", "name") VALUES
    (1, 0, 'Suspension_1', 'Leaf spring'),
    (2, 31, 'Suspension_2', 'Coil spring'),
    (3, 60, 'Suspension_3', 'Air suspension');

-- Paint: the texture name on the car and the picture leaves "Car_Body/<name>" and
-- "WorkShops/Upgrade/Color<name>".
INSERT INTO "Car_colors" ("id", "color_name") VALUES
    (1, 'White'),
    (2, 'Red'),
    (3, 'Blue'),
    (4, 'Black'),
    (5, 'Yellow'),
    (6, 'Green');

-- Parts by production stage. `Car` is the body id (stages 1-4, 9, 10, 90, 91), the suspension id
-- (5, 6, 8) or the engine id (7); raw parts, the seat and the console use 0. Prices: stages 1-7 set
-- the part's price, stages 8 and 10 add to it, the seat (row 37) and the console (104) are added
-- by the stations that fit them. There is no stage-11 row: the scanner keeps the car's price. The
-- stage-9, 90 and 91 rows carry only names and pictures (no station prices by them), hence 0.
-- Some ids are fixed by their texts: the quests name a chassis by row suspension + 16 and a car by
-- row body + 28 (stage 9) or body + 32 (stage 10); row 37 is the seat.
-- `Pic` is the picture leaf under "WorkShops/Upgrade/"; the stage-6 and stage-7 pictures also name
-- the chassis and engine parts shown on the car.
INSERT INTO "Car_Parts" ("id", "Stage", "Car", "Price", "Pic") VALUES
    (1, 1, 1, 15, 'Stage_1'),
    (2, 1, 2, 20, 'Stage_1'),
    (3, 1, 3, 25, 'Stage_1'),
    (4, 1, 4, 30, 'Stage_1'),
    (5, 2, 1, 30, 'Stage_2_car_1'),
    (6, 2, 2, 40, 'Stage_2_car_2'),
    (7, 2, 3, 50, 'Stage_2_car_3'),
    (8, 2, 4, 60, 'Stage_2_car_4'),
    (9, 3, 1, 50, 'Stage_3_car_1'),
    (10, 3, 2, 65, 'Stage_3_car_2'),
    (11, 3, 3, 80, 'Stage_3_car_3'),
    (12, 3, 4, 100, 'Stage_3_car_4'),
    (13, 4, 1, 75, 'Stage_4_car_1'),
    (14, 4, 2, 95, 'Stage_4_car_2'),
    (15, 4, 3, 120, 'Stage_4_car_3'),
    (16, 4, 4, 150, 'Stage_4_car_4'),
    (17, 6, 1, 35, 'Suspension_1'),
    (18, 6, 2, 50, 'Suspension_2'),
    (19, 6, 3, 70, 'Suspension_3'),
    (20, 5, 1, 15, 'Chassis_1'),
    (21, 5, 2, 25, 'Chassis_2'),
    (22, 5, 3, 35, 'Chassis_3'),
    (23, 7, 1, 30, 'Engine1'),
    (24, 7, 2, 50, 'Engine2'),
    (25, 7, 3, 75, 'Engine3'),
    (26, 8, 1, 20, 'ChassisWheelsMotor1'),
    (27, 8, 2, 30, 'ChassisWheelsMotor2'),
    (28, 8, 3, 40, 'ChassisWheelsMotor3'),
    (29, 9, 1, 0, 'Stage_9_car_1'),
    (30, 9, 2, 0, 'Stage_9_car_2'),
    (31, 9, 3, 0, 'Stage_9_car_3'),
    (32, 9, 4, 0, 'Stage_9_car_4'),
    (33, 10, 1, 150, 'Stage_10_car_1'),
    (34, 10, 2, 225, 'Stage_10_car_2'),
    (35, 10, 3, 300, 'Stage_10_car_3'),
    (36, 10, 4, 400, 'Stage_10_car_4'),
    (37, 102, 0, 50, 'Seat'),
    (38, 104, 0, 100, 'Console'),
    (39, 90, 2, 0, 'Stage_90_car_2'),
    (40, 90, 3, 0, 'Stage_90_car_3'),
    (41, 90, 4, 0, 'Stage_90_car_4'),
    (42, 91, 3, 0, 'stage91-car_3'),
    (43, 91, 4, 0, 'stage91-car_4'),
    (44, 0, 0, 1, 'MetalBrick'),
    (45, 101, 0, 1, 'Threads'),
    (46, 103, 0, 1, 'Pounch');

-- A car's price on leaving the body-and-motor station is (body + chassis) x coefficient / 100;
-- better engines and suspensions and the bigger bodies earn more. One row per combination.
WITH RECURSIVE k("n") AS (SELECT 0 UNION ALL SELECT "n" + 1 FROM k WHERE "n" < 35)
INSERT INTO "Car_price_factor" ("id", "body", "suspention", "motor", "coefficient")
SELECT "n" + 1, "n" / 9 + 1, ("n" / 3) % 3 + 1, "n" % 3 + 1,
       100 + 5 * ("n" / 9) + 5 * (("n" / 3) % 3) + 10 * ("n" % 3)
FROM k;
