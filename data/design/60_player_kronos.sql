-- More brands for the market (the player's brand and six rivals at least) and the output ranges of
-- every year category (rows are taken by position: category 0 is the first row).
INSERT INTO "Trademarks" ("id", "pic", "name") VALUES
    (5, 'Trademarks/Brand_5', 'Morrow'),
    (6, 'Trademarks/Brand_6', 'Tesca'),
    (7, 'Trademarks/Brand_7', 'Orlan'),
    (8, 'Trademarks/Brand_8', 'Brevik');

INSERT INTO "Trademarks_stat" ("id", "min_year", "max_year", "car1_min", "car1_max", "car2_min", "car2_max", "car3_min", "car3_max", "car4_min", "car4_max", "car5_min", "car5_max") VALUES
    (4, 2038, 2042, 300, 700, 150, 400, 90, 250, 50, 140, 10, 30),
    (5, 2043, 2047, 400, 900, 200, 500, 120, 320, 70, 180, 15, 40),
    (6, 2048, 2052, 500, 1100, 250, 600, 150, 400, 90, 230, 20, 50),
    (7, 2053, 2062, 600, 1300, 300, 700, 180, 480, 110, 280, 25, 60),
    (8, 2063, 2072, 700, 1500, 350, 800, 210, 560, 130, 330, 30, 70),
    (9, 2073, 2082, 800, 1700, 400, 900, 240, 640, 150, 380, 35, 80),
    (10, 2083, 2092, 900, 1900, 450, 1000, 270, 720, 170, 430, 40, 90),
    (11, 2093, 2102, 1000, 2100, 500, 1100, 300, 800, 190, 480, 45, 100),
    (12, 2103, 2112, 1100, 2300, 550, 1200, 330, 880, 210, 530, 50, 110),
    (13, 2113, 2122, 1200, 2500, 600, 1300, 360, 960, 230, 580, 55, 120),
    (14, 2123, 3022, 1300, 2700, 650, 1400, 390, 1040, 250, 630, 60, 130),
    (15, 3023, 12022, 1400, 2900, 700, 1500, 420, 1120, 270, 680, 65, 140);
