-- Brands of the market: the player picks one when founding the company, the others are rivals.
-- Ids run from 1 without gaps (the founding window draws among them). `pic` is the logo leaf
-- under "Trademarks/".
INSERT INTO "Trademarks" ("id", "pic", "name") VALUES
    (1, 'Brand_1', 'Velta'),
    (2, 'Brand_2', 'Korvo'),
    (3, 'Brand_3', 'Ansel'),
    (4, 'Brand_4', 'Durmac'),
    (5, 'Brand_5', 'Morrow'),
    (6, 'Brand_6', 'Quilla'),
    (7, 'Brand_7', 'Orlan'),
    (8, 'Brand_8', 'Brevik');

-- Rival sales per year category (rows are taken by position: the first row is category 0, the
-- years up to 2027; min_year and max_year document the category). A rival sells from carN_min up to
-- carN_max - 1 cars of body type N a year; a good player overtakes the small categories in the
-- second or third year and the whole market later.
INSERT INTO "Trademarks_stat" ("id", "min_year", "max_year", "car1_min", "car1_max", "car2_min", "car2_max", "car3_min", "car3_max", "car4_min", "car4_max", "car5_min", "car5_max") VALUES
    (1, 2022, 2027, 40, 160, 20, 90, 10, 50, 0, 20, 0, 5),
    (2, 2028, 2032, 64, 256, 32, 144, 16, 80, 0, 32, 0, 8),
    (3, 2033, 2037, 96, 384, 48, 216, 24, 120, 0, 48, 0, 12),
    (4, 2038, 2042, 136, 544, 68, 306, 34, 170, 0, 68, 0, 17),
    (5, 2043, 2047, 184, 736, 92, 414, 46, 230, 0, 92, 0, 23),
    (6, 2048, 2052, 240, 960, 120, 540, 60, 300, 0, 120, 0, 30),
    (7, 2053, 2062, 320, 1280, 160, 720, 80, 400, 0, 160, 0, 40),
    (8, 2063, 2072, 400, 1600, 200, 900, 100, 500, 0, 200, 0, 50),
    (9, 2073, 2082, 500, 2000, 250, 1125, 125, 625, 0, 250, 0, 62),
    (10, 2083, 2092, 600, 2400, 300, 1350, 150, 750, 0, 300, 0, 75),
    (11, 2093, 2102, 720, 2880, 360, 1620, 180, 900, 0, 360, 0, 90),
    (12, 2103, 2112, 840, 3360, 420, 1890, 210, 1050, 0, 420, 0, 105),
    (13, 2113, 2122, 1000, 4000, 500, 2250, 250, 1250, 0, 500, 0, 125),
    (14, 2123, 3022, 1200, 4800, 600, 2700, 300, 1500, 0, 600, 0, 150),
    (15, 3023, 12022, 1440, 5760, 720, 3240, 360, 1800, 0, 720, 0, 180);

-- Newspapers. Ids are bound to their occasion: 1 the founding (type 1), 2 and 3 the year results
-- (type 2: better or worse than the year before), 4 the first part of a stage, 5 the first car,
-- 6 a monthly income record, 18 a lost and 19 a won challenge map. Type 3 rows set the steel price
-- (the cost of every raw part) in July of the year 2022 + `year`. `pic` is the picture leaf under
-- "Newspaper/" (rows 1, 4, 18 and 19 show the brand logo instead).
INSERT INTO "Newspaper" ("id", "year", "type", "pic", "comment", "steel_price") VALUES
    (1, 0, 1, 'Founding', 'a new car company is founded', 0),
    (2, 0, 2, 'YearGood', 'the year beat the one before', 0),
    (3, 0, 2, 'YearBad', 'the year fell short of the one before', 0),
    (4, 0, 4, 'FirstPart', 'the first part of a new kind', 0),
    (5, 0, 5, 'FirstCar', 'the first finished car', 0),
    (6, 0, 6, 'IncomeRecord', 'a new monthly income record', 0),
    (7, 0, 3, 'SteelUp', 'steel holds at 1 a part in 2022', 1),
    (8, 1, 3, 'SteelUp', 'steel holds at 1 a part in 2023', 1),
    (9, 2, 3, 'SteelUp', 'steel rises to 2 a part in 2024', 2),
    (10, 3, 3, 'SteelUp', 'steel holds at 2 a part in 2025', 2),
    (11, 4, 3, 'SteelUp', 'steel holds at 2 a part in 2026', 2),
    (12, 5, 3, 'SteelUp', 'steel rises to 3 a part in 2027', 3),
    (13, 6, 3, 'SteelUp', 'steel holds at 3 a part in 2028', 3),
    (14, 7, 3, 'SteelDown', 'steel falls to 2 a part in 2029', 2),
    (15, 8, 3, 'SteelUp', 'steel rises to 3 a part in 2030', 3),
    (16, 9, 3, 'SteelUp', 'steel rises to 4 a part in 2031', 4),
    (17, 10, 3, 'SteelUp', 'steel holds at 4 a part in 2032', 4),
    (18, 0, 18, 'ChallengeLost', 'the challenge map is lost', 0),
    (19, 0, 19, 'ChallengeWon', 'the challenge map is won', 0),
    (20, 11, 3, 'SteelDown', 'steel falls to 3 a part in 2033', 3),
    (21, 12, 3, 'SteelUp', 'steel rises to 4 a part in 2034', 4),
    (22, 13, 3, 'SteelUp', 'steel rises to 5 a part in 2035', 5),
    (23, 14, 3, 'SteelUp', 'steel holds at 5 a part in 2036', 5),
    (24, 15, 3, 'SteelDown', 'steel falls to 4 a part in 2037', 4),
    (25, 16, 3, 'SteelUp', 'steel rises to 5 a part in 2038', 5),
    (26, 17, 3, 'SteelUp', 'steel rises to 6 a part in 2039', 6),
    (27, 18, 3, 'SteelUp', 'steel holds at 6 a part in 2040', 6),
    (28, 19, 3, 'SteelDown', 'steel falls to 5 a part in 2041', 5),
    (29, 20, 3, 'SteelUp', 'steel rises to 6 a part in 2042', 6);
