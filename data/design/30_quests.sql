-- The quest line. Place 1 is the main chain (105 quests that lead through every station kind, the
-- products, gates, zones and challenge maps), places 2 and 3 the two extra quests. Each place runs
-- by `sort_id` from 1 without gaps; main quests have id = sort_id, because the build menu and the
-- product locks compare the completed main sort id with a quest id (Workshops.new_quest_id,
-- required_level). Types: 1 income, 2 stage reached (stage = production stage; car, motor and
-- suspention filter by kind when not 0), 3 workshop level and 4 building count (stage = workshop
-- id), 5 gate level, 6 best month, 7 year profit, 8 repairs, 9 painting (stage = colour id),
-- 10 scrap, 11 zones, 12 gates, 13 challenge won (target = map id). Kinds without a key use stage 0.
-- Prizes: 1 money (prize_number), 2 workshop, 3 body, 4 engine, 5 suspension (the id it unlocks).
INSERT INTO "Quest_New" ("id", "place", "type", "stage", "car", "motor", "suspention", "target_number", "prize_type", "prize_number", "sort_id", "no_next") VALUES
    (1, 1, 4, 1, 0, 0, 0, 1, 1, 100, 1, 0), -- build a body press
    (2, 1, 2, 1, 0, 0, 0, 5, 2, 2, 2, 0), -- 5 body panels; unlocks welding, assembly, painting
    (3, 1, 4, 2, 0, 0, 0, 1, 1, 150, 3, 0), -- build a welding station
    (4, 1, 4, 3, 0, 0, 0, 1, 1, 200, 4, 0), -- build an assembly station
    (5, 1, 4, 4, 0, 0, 0, 1, 1, 250, 5, 0), -- build a painting station
    (6, 1, 2, 4, 0, 0, 0, 5, 2, 6, 6, 0), -- 5 painted bodies; unlocks the chassis and engine stations
    (7, 1, 4, 6, 0, 0, 0, 1, 1, 200, 7, 0), -- build a suspension press
    (8, 1, 4, 8, 0, 0, 0, 1, 1, 250, 8, 0), -- build a wheels station
    (9, 1, 4, 5, 0, 0, 0, 1, 1, 250, 9, 0), -- build a motor press
    (10, 1, 4, 7, 0, 0, 0, 1, 1, 300, 10, 0), -- build a motor-and-suspension station
    (11, 1, 1, 0, 0, 0, 0, 1000, 2, 9, 11, 0), -- earn 1000; unlocks body and motor, final assembly
    (12, 1, 4, 9, 0, 0, 0, 1, 1, 400, 12, 0), -- build a body-and-motor station
    (13, 1, 4, 10, 0, 0, 0, 1, 1, 500, 13, 0), -- build a final assembly
    (14, 1, 2, 8, 0, 0, 0, 3, 1, 400, 14, 0), -- 3 rolling chassis
    (15, 1, 2, 10, 0, 0, 0, 1, 1, 600, 15, 0), -- the first car
    (16, 1, 2, 10, 0, 0, 0, 10, 2, 13, 16, 0), -- 10 cars; unlocks the scanner
    (17, 1, 4, 13, 0, 0, 0, 1, 1, 600, 17, 0), -- build a scanner
    (18, 1, 2, 11, 0, 0, 0, 10, 1, 800, 18, 0), -- 10 tested cars
    (19, 1, 8, 0, 0, 0, 0, 1, 1, 300, 19, 0), -- repair a station
    (20, 1, 1, 0, 0, 0, 0, 5000, 1, 800, 20, 0), -- earn 5000
    (21, 1, 11, 0, 0, 0, 0, 1, 1, 1000, 21, 0), -- open a zone
    (22, 1, 9, 2, 0, 0, 0, 10, 1, 500, 22, 0), -- paint 10 bodies red
    (23, 1, 5, 0, 0, 0, 0, 2, 1, 1000, 23, 0), -- a gate at level 2
    (24, 1, 3, 1, 0, 0, 0, 2, 1, 1000, 24, 0), -- a body press at level 2
    (25, 1, 6, 0, 0, 0, 0, 1000, 1, 1000, 25, 0), -- 1000 in one month
    (26, 1, 2, 10, 0, 0, 0, 30, 4, 2, 26, 0), -- 30 cars; unlocks the turbo engine
    (27, 1, 2, 7, 0, 2, 0, 10, 1, 800, 27, 0), -- 10 turbo engines
    (28, 1, 2, 10, 0, 2, 0, 10, 1, 1000, 28, 0), -- 10 cars with a turbo engine
    (29, 1, 10, 0, 0, 0, 0, 5, 1, 500, 29, 0), -- collect 5 scrap piles
    (30, 1, 4, 1, 0, 0, 0, 2, 1, 1000, 30, 0), -- two body presses
    (31, 1, 2, 10, 0, 0, 0, 50, 5, 2, 31, 0), -- 50 cars; unlocks the coil spring
    (32, 1, 2, 5, 0, 0, 2, 10, 1, 1000, 32, 0), -- 10 coil-spring chassis
    (33, 1, 3, 10, 0, 0, 0, 2, 1, 1500, 33, 0), -- a final assembly at level 2
    (34, 1, 1, 0, 0, 0, 0, 20000, 2, 11, 34, 0), -- earn 20000; unlocks seat manufacturing and installation
    (35, 1, 12, 0, 0, 0, 0, 2, 1, 1500, 35, 0), -- open the threads gate
    (36, 1, 4, 11, 0, 0, 0, 1, 1, 1500, 36, 0), -- build a seat manufacturing
    (37, 1, 2, 102, 0, 0, 0, 10, 3, 2, 37, 0), -- 10 seats; unlocks the sedan
    (38, 1, 4, 12, 0, 0, 0, 1, 1, 2000, 38, 0), -- build a seat installation
    (39, 1, 2, 90, 2, 0, 0, 5, 1, 2000, 39, 0), -- 5 sedans with seats
    (40, 1, 2, 10, 2, 0, 0, 10, 1, 2500, 40, 0), -- 10 sedans
    (41, 1, 9, 3, 0, 0, 0, 20, 1, 1000, 41, 0), -- paint 20 bodies blue
    (42, 1, 3, 12, 0, 0, 0, 2, 1, 2000, 42, 0), -- a seat installation at level 2
    (43, 1, 6, 0, 0, 0, 0, 2000, 1, 2000, 43, 0), -- 2000 in one month
    (44, 1, 11, 0, 0, 0, 0, 2, 1, 3000, 44, 0), -- open two zones
    (45, 1, 5, 0, 0, 0, 0, 3, 1, 2500, 45, 0), -- a gate at level 3
    (46, 1, 2, 11, 2, 0, 0, 20, 1, 3000, 46, 0), -- 20 tested sedans
    (47, 1, 8, 0, 0, 0, 0, 10, 1, 1500, 47, 0), -- 10 repairs
    (48, 1, 1, 0, 0, 0, 0, 60000, 2, 14, 48, 0), -- earn 60000; unlocks the dashboard stations
    (49, 1, 12, 0, 0, 0, 0, 3, 1, 3000, 49, 0), -- open the plastic gate
    (50, 1, 4, 14, 0, 0, 0, 1, 1, 3000, 50, 0), -- build a dashboard station
    (51, 1, 2, 104, 0, 0, 0, 10, 3, 3, 51, 0), -- 10 dashboards; unlocks the SUV
    (52, 1, 4, 15, 0, 0, 0, 1, 1, 4000, 52, 0), -- build a dashboard installing
    (53, 1, 2, 91, 3, 0, 0, 5, 1, 4000, 53, 0), -- 5 SUVs with a dashboard
    (54, 1, 2, 10, 3, 0, 0, 10, 1, 5000, 54, 0), -- 10 SUVs
    (55, 1, 3, 14, 0, 0, 0, 2, 1, 4000, 55, 0), -- a dashboard station at level 2
    (56, 1, 7, 0, 0, 0, 0, 20000, 4, 3, 56, 0), -- 20000 in one year; unlocks the V6
    (57, 1, 2, 7, 0, 3, 0, 20, 1, 4000, 57, 0), -- 20 V6 engines
    (58, 1, 2, 10, 0, 3, 0, 20, 1, 5000, 58, 0), -- 20 cars with a V6
    (59, 1, 13, 0, 0, 0, 0, 1, 1, 5000, 59, 0), -- win challenge 1
    (60, 1, 6, 0, 0, 0, 0, 3000, 5, 3, 60, 0), -- 3000 in one month; unlocks the air suspension
    (61, 1, 2, 5, 0, 0, 3, 20, 1, 5000, 61, 0), -- 20 air-suspension chassis
    (62, 1, 2, 10, 0, 0, 3, 20, 1, 6000, 62, 0), -- 20 cars on air suspension
    (63, 1, 4, 10, 0, 0, 0, 2, 1, 6000, 63, 0), -- two final assemblies
    (64, 1, 11, 0, 0, 0, 0, 3, 1, 8000, 64, 0), -- open three zones
    (65, 1, 3, 5, 0, 0, 0, 2, 1, 5000, 65, 0), -- a motor press at level 2
    (66, 1, 9, 4, 0, 0, 0, 50, 1, 4000, 66, 0), -- paint 50 bodies black
    (67, 1, 2, 11, 3, 0, 0, 50, 1, 8000, 67, 0), -- 50 tested SUVs
    (68, 1, 1, 0, 0, 0, 0, 200000, 3, 4, 68, 0), -- earn 200000; unlocks the coupe
    (69, 1, 2, 10, 4, 0, 0, 10, 1, 8000, 69, 0), -- 10 coupes
    (70, 1, 2, 11, 4, 0, 0, 30, 1, 10000, 70, 0), -- 30 tested coupes
    (71, 1, 5, 0, 0, 0, 0, 4, 1, 8000, 71, 0), -- a gate at level 4
    (72, 1, 3, 1, 0, 0, 0, 3, 1, 8000, 72, 0), -- a body press at level 3
    (73, 1, 8, 0, 0, 0, 0, 30, 1, 5000, 73, 0), -- 30 repairs
    (74, 1, 10, 0, 0, 0, 0, 30, 1, 5000, 74, 0), -- collect 30 scrap piles
    (75, 1, 13, 0, 0, 0, 0, 2, 1, 10000, 75, 0), -- win challenge 2
    (76, 1, 6, 0, 0, 0, 0, 4000, 1, 10000, 76, 0), -- 4000 in one month
    (77, 1, 2, 90, 4, 0, 0, 30, 1, 10000, 77, 0), -- 30 coupes with seats
    (78, 1, 2, 91, 4, 0, 0, 30, 1, 12000, 78, 0), -- 30 coupes with a dashboard
    (79, 1, 3, 9, 0, 0, 0, 3, 1, 12000, 79, 0), -- a body-and-motor station at level 3
    (80, 1, 4, 4, 0, 0, 0, 2, 1, 10000, 80, 0), -- two painting stations
    (81, 1, 9, 5, 0, 0, 0, 50, 1, 8000, 81, 0), -- paint 50 bodies yellow
    (82, 1, 2, 10, 2, 3, 3, 30, 1, 15000, 82, 0), -- 30 sedans with a V6 on air suspension
    (83, 1, 7, 0, 0, 0, 0, 40000, 1, 15000, 83, 0), -- 40000 in one year
    (84, 1, 3, 13, 0, 0, 0, 3, 1, 15000, 84, 0), -- a scanner at level 3
    (85, 1, 2, 11, 0, 0, 0, 500, 1, 15000, 85, 0), -- 500 tested cars
    (86, 1, 13, 0, 0, 0, 0, 3, 1, 20000, 86, 0), -- win challenge 3
    (87, 1, 5, 0, 0, 0, 0, 5, 1, 15000, 87, 0), -- a gate at level 5
    (88, 1, 9, 6, 0, 0, 0, 50, 1, 10000, 88, 0), -- paint 50 bodies green
    (89, 1, 2, 10, 3, 3, 3, 50, 1, 20000, 89, 0), -- 50 SUVs with a V6 on air suspension
    (90, 1, 6, 0, 0, 0, 0, 5000, 1, 20000, 90, 0), -- 5000 in one month
    (91, 1, 3, 10, 0, 0, 0, 4, 1, 20000, 91, 0), -- a final assembly at level 4
    (92, 1, 4, 9, 0, 0, 0, 2, 1, 20000, 92, 0), -- two body-and-motor stations
    (93, 1, 1, 0, 0, 0, 0, 1000000, 1, 25000, 93, 0), -- earn a million
    (94, 1, 13, 0, 0, 0, 0, 4, 1, 30000, 94, 0), -- win challenge 4
    (95, 1, 2, 11, 4, 0, 0, 200, 1, 25000, 95, 0), -- 200 tested coupes
    (96, 1, 3, 7, 0, 0, 0, 4, 1, 25000, 96, 0), -- a motor-and-suspension station at level 4
    (97, 1, 8, 0, 0, 0, 0, 100, 1, 15000, 97, 0), -- 100 repairs
    (98, 1, 7, 0, 0, 0, 0, 60000, 1, 30000, 98, 0), -- 60000 in one year
    (99, 1, 2, 102, 0, 0, 0, 2000, 1, 25000, 99, 0), -- 2000 seats
    (100, 1, 6, 0, 0, 0, 0, 6000, 1, 30000, 100, 0), -- 6000 in one month
    (101, 1, 13, 0, 0, 0, 0, 5, 1, 40000, 101, 0), -- win challenge 5
    (102, 1, 3, 15, 0, 0, 0, 4, 1, 35000, 102, 0), -- a dashboard installing at level 4
    (103, 1, 2, 11, 0, 0, 0, 3000, 1, 40000, 103, 0), -- 3000 tested cars
    (104, 1, 7, 0, 0, 0, 0, 80000, 1, 50000, 104, 0), -- 80000 in one year
    (105, 1, 2, 10, 4, 3, 3, 1000, 1, 100000, 105, 0), -- 1000 coupes with a V6 on air suspension
    (106, 2, 10, 0, 0, 0, 0, 1, 1, 50, 1, 0), -- collect a scrap pile
    (107, 2, 2, 0, 0, 0, 0, 30, 1, 100, 2, 0), -- 30 metal bricks onto the line
    (108, 2, 1, 0, 0, 0, 0, 1000, 1, 150, 3, 0), -- earn 1000
    (109, 2, 8, 0, 0, 0, 0, 1, 1, 200, 4, 0), -- repair a station
    (110, 2, 10, 0, 0, 0, 0, 5, 1, 250, 5, 0), -- collect 5 scrap piles
    (111, 2, 1, 0, 0, 0, 0, 5000, 1, 400, 6, 0), -- earn 5000
    (112, 2, 2, 4, 0, 0, 0, 50, 1, 500, 7, 0), -- 50 painted bodies
    (113, 2, 6, 0, 0, 0, 0, 800, 1, 600, 8, 0), -- 800 in one month
    (114, 2, 10, 0, 0, 0, 0, 10, 1, 600, 9, 0), -- collect 10 scrap piles
    (115, 2, 2, 10, 0, 0, 0, 50, 1, 1000, 10, 0), -- 50 cars
    (116, 2, 1, 0, 0, 0, 0, 30000, 1, 1500, 11, 0), -- earn 30000
    (117, 2, 8, 0, 0, 0, 0, 5, 1, 1000, 12, 0), -- 5 repairs
    (118, 2, 9, 1, 0, 0, 0, 100, 1, 1500, 13, 0), -- paint 100 bodies white
    (119, 2, 6, 0, 0, 0, 0, 2500, 1, 2000, 14, 0), -- 2500 in one month
    (120, 2, 10, 0, 0, 0, 0, 25, 1, 2000, 15, 0), -- collect 25 scrap piles
    (121, 2, 2, 11, 0, 0, 0, 200, 1, 3000, 16, 0), -- 200 tested cars
    (122, 2, 1, 0, 0, 0, 0, 150000, 1, 5000, 17, 0), -- earn 150000
    (123, 2, 7, 0, 0, 0, 0, 25000, 1, 6000, 18, 0), -- 25000 in one year
    (124, 2, 10, 0, 0, 0, 0, 60, 1, 4000, 19, 0), -- collect 60 scrap piles
    (125, 2, 1, 0, 0, 0, 0, 1000000, 1, 20000, 20, 0), -- earn a million
    (126, 3, 2, 2, 0, 0, 0, 20, 1, 150, 1, 0), -- 20 welded bodies
    (127, 3, 2, 5, 0, 0, 0, 20, 1, 200, 2, 0), -- 20 chassis frames
    (128, 3, 2, 7, 0, 0, 0, 20, 1, 250, 3, 0), -- 20 engines
    (129, 3, 5, 0, 0, 0, 0, 2, 1, 500, 4, 0), -- a gate at level 2
    (130, 3, 3, 2, 0, 0, 0, 2, 1, 800, 5, 0), -- a welding station at level 2
    (131, 3, 11, 0, 0, 0, 0, 1, 1, 1000, 6, 0), -- open a zone
    (132, 3, 3, 4, 0, 0, 0, 2, 1, 1000, 7, 0), -- a painting station at level 2
    (133, 3, 4, 3, 0, 0, 0, 2, 1, 1200, 8, 0), -- two assembly stations
    (134, 3, 3, 8, 0, 0, 0, 2, 1, 1500, 9, 0), -- a wheels station at level 2
    (135, 3, 13, 0, 0, 0, 0, 1, 1, 3000, 10, 0), -- win challenge 1
    (136, 3, 5, 0, 0, 0, 0, 3, 1, 2000, 11, 0), -- a gate at level 3
    (137, 3, 3, 11, 0, 0, 0, 2, 1, 2500, 12, 0), -- a seat manufacturing at level 2
    (138, 3, 12, 0, 0, 0, 0, 3, 1, 3000, 13, 0), -- three open gates
    (139, 3, 3, 6, 0, 0, 0, 3, 1, 4000, 14, 0), -- a suspension press at level 3
    (140, 3, 4, 12, 0, 0, 0, 2, 1, 5000, 15, 0), -- two seat installations
    (141, 3, 11, 0, 0, 0, 0, 3, 1, 6000, 16, 0), -- open three zones
    (142, 3, 3, 14, 0, 0, 0, 3, 1, 7000, 17, 0), -- a dashboard station at level 3
    (143, 3, 5, 0, 0, 0, 0, 4, 1, 8000, 18, 0), -- a gate at level 4
    (144, 3, 13, 0, 0, 0, 0, 2, 1, 10000, 19, 0), -- win challenge 2
    (145, 3, 3, 15, 0, 0, 0, 5, 1, 15000, 20, 0); -- a dashboard installing at level 5

-- The legacy quest chain (kept for players of the old line). It counts only income (type 1) and
-- produced parts (type 2), so every row is one of the two. Its columns are the grid's: place 1 the
-- body line 1..12, place 2 the chassis 13..19, place 3 the engines 20..26; the last row of a place
-- has no_next. Rows 2 and 21 open tutorial pages when collected.
INSERT INTO "Quest" ("id", "place", "type", "stage", "car", "motor", "suspention", "target_number", "prize_type", "prize_number", "sort_id", "no_next") VALUES
    (1, 1, 2, 1, 0, 0, 0, 10, 1, 100, 1, 0), -- 10 body panels
    (2, 1, 2, 2, 0, 0, 0, 10, 1, 150, 2, 0), -- 10 welded bodies
    (3, 1, 2, 3, 0, 0, 0, 10, 1, 200, 3, 0), -- 10 assembled bodies
    (4, 1, 2, 4, 0, 0, 0, 10, 1, 250, 4, 0), -- 10 painted bodies
    (5, 1, 1, 0, 0, 0, 0, 1000, 1, 300, 5, 0), -- earn 1000
    (6, 1, 2, 9, 0, 0, 0, 5, 1, 400, 6, 0), -- 5 cars on chassis
    (7, 1, 2, 10, 0, 0, 0, 5, 1, 600, 7, 0), -- 5 cars
    (8, 1, 2, 11, 0, 0, 0, 10, 1, 800, 8, 0), -- 10 tested cars
    (9, 1, 2, 102, 0, 0, 0, 10, 1, 1000, 9, 0), -- 10 seats
    (10, 1, 2, 90, 2, 0, 0, 5, 1, 1200, 10, 0), -- 5 sedans with seats
    (11, 1, 2, 10, 3, 0, 0, 10, 1, 1500, 11, 0), -- 10 SUVs
    (12, 1, 2, 11, 4, 0, 0, 10, 1, 2500, 12, 1), -- 10 tested coupes
    (13, 2, 2, 5, 0, 0, 0, 10, 1, 150, 1, 0), -- 10 chassis frames
    (14, 2, 2, 6, 0, 0, 0, 10, 1, 200, 2, 0), -- 10 chassis on wheels
    (15, 2, 2, 8, 0, 0, 0, 5, 1, 300, 3, 0), -- 5 rolling chassis
    (16, 2, 1, 0, 0, 0, 0, 5000, 1, 500, 4, 0), -- earn 5000
    (17, 2, 2, 5, 0, 0, 2, 10, 1, 600, 5, 0), -- 10 coil-spring chassis frames
    (18, 2, 2, 8, 0, 0, 2, 10, 1, 1000, 6, 0), -- 10 rolling chassis on coil springs
    (19, 2, 2, 10, 0, 0, 3, 10, 1, 2000, 7, 1), -- 10 cars on air suspension
    (20, 3, 2, 7, 0, 0, 0, 10, 1, 250, 1, 0), -- 10 engines
    (21, 3, 1, 0, 0, 0, 0, 3000, 1, 400, 2, 0), -- earn 3000
    (22, 3, 2, 7, 0, 2, 0, 10, 1, 800, 3, 0), -- 10 turbo engines
    (23, 3, 2, 8, 0, 2, 0, 5, 1, 1000, 4, 0), -- 5 rolling chassis with a turbo engine
    (24, 3, 2, 10, 0, 2, 0, 10, 1, 1500, 5, 0), -- 10 cars with a turbo engine
    (25, 3, 2, 7, 0, 3, 0, 10, 1, 2000, 6, 0), -- 10 V6 engines
    (26, 3, 2, 10, 0, 3, 0, 10, 1, 3000, 7, 1); -- 10 cars with a V6

-- Challenge maps. A map's factory number is its id + 2 and the per-factory variables have copies up
-- to factory 10, so there are at most 8 maps. Types: 1 earn target_money, 2 and 4 make
-- stage_number parts of target_stage, 3 reach target_money in one month, 5 hold out; target_year
-- is the number of years allowed. `scene` is the map's scene and its picture leaf under "Quests/".
INSERT INTO "Quest_Maps" ("id", "type", "scene", "target_year", "target_money", "target_stage", "stage_number") VALUES
    (1, 1, 'FChallenge1', 2, 25000, 0, 0),
    (2, 2, 'FChallenge2', 2, 0, 4, 400),
    (3, 3, 'FChallenge3', 2, 2500, 0, 0),
    (4, 4, 'FChallenge4', 3, 0, 102, 400),
    (5, 5, 'FChallenge5', 3, 0, 0, 0),
    (6, 1, 'FChallenge6', 3, 80000, 0, 0),
    (7, 2, 'FChallenge7', 3, 0, 10, 300),
    (8, 3, 'FChallenge8', 3, 5000, 0, 0);
