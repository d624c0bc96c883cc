-- Brands of the market and their yearly output ranges per car category.
INSERT INTO "Trademarks" ("id", "pic", "name") VALUES
    (1, 'Trademarks/Brand_1', 'Velta'),
    (2, 'Trademarks/Brand_2', 'Korvo'),
    (3, 'Trademarks/Brand_3', 'Ansel'),
    (4, 'Trademarks/Brand_4', 'Durmac');

INSERT INTO "Trademarks_stat" ("id", "min_year", "max_year", "car1_min", "car1_max", "car2_min", "car2_max", "car3_min", "car3_max", "car4_min", "car4_max", "car5_min", "car5_max") VALUES
    (1, 2022, 2024, 50, 150, 20, 80, 10, 40, 0, 10, 0, 5),
    (2, 2025, 2027, 100, 300, 50, 150, 30, 90, 10, 40, 0, 10),
    (3, 2028, 2030, 200, 500, 100, 300, 60, 180, 30, 90, 5, 20);

-- Newspapers: type 1 founding, 2 year results, 3 steel price, 4 first part of a stage, 5 first car,
-- 6 income record, 18 challenge lost, 19 challenge won.
INSERT INTO "Newspaper" ("id", "year", "type", "pic", "comment", "steel_price") VALUES
    (1, 2022, 1, 'Newspaper/Founding', 'company founded', 0),
    (2, 2022, 3, 'Newspaper/Steel', 'steel gets cheaper', 8),
    (3, 2023, 3, 'Newspaper/Steel', 'steel gets dearer', 12),
    (4, 2023, 2, 'Newspaper/YearResults', 'results of the year', 0),
    (5, 0, 5, 'Newspaper/FirstCar', 'first car', 0);
