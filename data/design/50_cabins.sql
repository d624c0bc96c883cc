-- Entrance cabins: speed levels and prices for metal, plastic and threads, and the price of a new cabin.
INSERT INTO "Cabin_upgrade_price" ("id", "speed", "price") VALUES
    (1, 3000, 0),
    (2, 2500, 200),
    (3, 2000, 600);

INSERT INTO "Cabin_plastic_upgrade_price" ("id", "speed", "price") VALUES
    (1, 3500, 0),
    (2, 3000, 400),
    (3, 2500, 1000);

INSERT INTO "Cabin_thread_upgrade_price" ("id", "speed", "price") VALUES
    (1, 3500, 0),
    (2, 3000, 400),
    (3, 2500, 1000);

INSERT INTO "Cabin_open_price" ("id", "price") VALUES
    (1, 500),
    (2, 2000),
    (3, 5000);

-- Floor zones the player can buy: type 1 for money, cell_num the cells the zone opens.
INSERT INTO "MapZones" ("id", "type", "price", "cell_num") VALUES
    (1, 1, 1000, 16),
    (2, 1, 3000, 24),
    (3, 1, 8000, 32);
