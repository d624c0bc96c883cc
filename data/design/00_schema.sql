-- Tables of the design database. Must match the row classes of game/core/dict_types.hpp
-- column for column (dbbuild checks it).
CREATE TABLE "Workshops" (
    "id" INTEGER NOT NULL PRIMARY KEY,
    "pic" TEXT,
    "name" TEXT,
    "build_price" INTEGER,
    "quest_id" INTEGER,
    "slot1" TEXT,
    "slot2" TEXT,
    "slot3" TEXT,
    "pic1" TEXT,
    "pic2" TEXT,
    "pic3" TEXT,
    "overload_num" INTEGER,
    "incoming_1" TEXT,
    "incoming_2" TEXT,
    "incoming_3" TEXT,
    "new_quest_id" INTEGER
);
CREATE TABLE "Workshop_body_press" (
    "id" INTEGER NOT NULL PRIMARY KEY,
    "slot1_value" INTEGER,
    "slot1_price" INTEGER,
    "slot2_value" INTEGER,
    "slot2_price" INTEGER,
    "slot3_value" INTEGER,
    "slot3_price" INTEGER
);
CREATE TABLE "Workshop_welding" (
    "id" INTEGER NOT NULL PRIMARY KEY,
    "slot1_value" INTEGER,
    "slot1_price" INTEGER,
    "slot2_value" INTEGER,
    "slot2_price" INTEGER,
    "slot3_value" INTEGER,
    "slot3_price" INTEGER
);
CREATE TABLE "Workshop_assembly" (
    "id" INTEGER NOT NULL PRIMARY KEY,
    "slot1_value" INTEGER,
    "slot1_price" INTEGER,
    "slot2_value" INTEGER,
    "slot2_price" INTEGER,
    "slot3_value" INTEGER,
    "slot3_price" INTEGER
);
CREATE TABLE "Workshop_bodyandmotor" (
    "id" INTEGER NOT NULL PRIMARY KEY,
    "slot1_value" INTEGER,
    "slot1_price" INTEGER,
    "slot2_value" INTEGER,
    "slot2_price" INTEGER,
    "slot3_value" INTEGER,
    "slot3_price" INTEGER
);
CREATE TABLE "Workshop_final_assembly" (
    "id" INTEGER NOT NULL PRIMARY KEY,
    "slot1_value" INTEGER,
    "slot1_price" INTEGER,
    "slot2_value" INTEGER,
    "slot2_price" INTEGER,
    "slot3_value" INTEGER,
    "slot3_price" INTEGER
);
CREATE TABLE "Workshop_motor_press" (
    "id" INTEGER NOT NULL PRIMARY KEY,
    "slot1_value" INTEGER,
    "slot1_price" INTEGER,
    "slot2_value" INTEGER,
    "slot2_price" INTEGER,
    "slot3_value" INTEGER,
    "slot3_price" INTEGER
);
CREATE TABLE "Workshop_painting" (
    "id" INTEGER NOT NULL PRIMARY KEY,
    "slot1_value" INTEGER,
    "slot1_price" INTEGER,
    "slot2_value" INTEGER,
    "slot2_price" INTEGER,
    "slot3_value" INTEGER,
    "slot3_price" INTEGER
);
CREATE TABLE "Workshop_suspension_press" (
    "id" INTEGER NOT NULL PRIMARY KEY,
    "slot1_value" INTEGER,
    "slot1_price" INTEGER,
    "slot2_value" INTEGER,
    "slot2_price" INTEGER,
    "slot3_value" INTEGER,
    "slot3_price" INTEGER
);
CREATE TABLE "Workshop_suspensionandmotor" (
    "id" INTEGER NOT NULL PRIMARY KEY,
    "slot1_value" INTEGER,
    "slot1_price" INTEGER,
    "slot2_value" INTEGER,
    "slot2_price" INTEGER,
    "slot3_value" INTEGER,
    "slot3_price" INTEGER
);
CREATE TABLE "Workshop_wheels" (
    "id" INTEGER NOT NULL PRIMARY KEY,
    "slot1_value" INTEGER,
    "slot1_price" INTEGER,
    "slot2_value" INTEGER,
    "slot2_price" INTEGER,
    "slot3_value" INTEGER,
    "slot3_price" INTEGER
);
CREATE TABLE "Workshop_seatmanufacturing" (
    "id" INTEGER NOT NULL PRIMARY KEY,
    "slot1_value" INTEGER,
    "slot1_price" INTEGER,
    "slot2_value" INTEGER,
    "slot2_price" INTEGER,
    "slot3_value" INTEGER,
    "slot3_price" INTEGER
);
CREATE TABLE "Workshop_seatInstalling" (
    "id" INTEGER NOT NULL PRIMARY KEY,
    "slot1_value" INTEGER,
    "slot1_price" INTEGER,
    "slot2_value" INTEGER,
    "slot2_price" INTEGER,
    "slot3_value" INTEGER,
    "slot3_price" INTEGER
);
CREATE TABLE "Workshop_scanner" (
    "id" INTEGER NOT NULL PRIMARY KEY,
    "slot1_value" INTEGER,
    "slot1_price" INTEGER,
    "slot2_value" INTEGER,
    "slot2_price" INTEGER,
    "slot3_value" INTEGER,
    "slot3_price" INTEGER
);
CREATE TABLE "Workshop_dashboard" (
    "id" INTEGER NOT NULL PRIMARY KEY,
    "slot1_value" INTEGER,
    "slot1_price" INTEGER,
    "slot2_value" INTEGER,
    "slot2_price" INTEGER,
    "slot3_value" INTEGER,
    "slot3_price" INTEGER
);
CREATE TABLE "Workshop_dashboardinstalling" (
    "id" INTEGER NOT NULL PRIMARY KEY,
    "slot1_value" INTEGER,
    "slot1_price" INTEGER,
    "slot2_value" INTEGER,
    "slot2_price" INTEGER,
    "slot3_value" INTEGER,
    "slot3_price" INTEGER
);
CREATE TABLE "car_body" (
    "id" INTEGER NOT NULL PRIMARY KEY,
    "pic" TEXT,
    "name" TEXT,
    "required_level" INTEGER
);
CREATE TABLE "Car_Parts" (
    "id" INTEGER NOT NULL PRIMARY KEY,
    "Stage" INTEGER,
    "Car" INTEGER,
    "Price" INTEGER,
    "Pic" TEXT
);
CREATE TABLE "Car_price_factor" (
    "id" INTEGER NOT NULL PRIMARY KEY,
    "body" INTEGER,
    "suspention" INTEGER,
    "motor" INTEGER,
    "coefficient" INTEGER
);
CREATE TABLE "Car_colors" (
    "id" INTEGER NOT NULL PRIMARY KEY,
    "color_name" TEXT
);
CREATE TABLE "Car_suspension" (
    "id" INTEGER NOT NULL PRIMARY KEY,
    "required_level" INTEGER,
    "pic" TEXT,
    "name" TEXT
);
CREATE TABLE "Car_Motor" (
    "id" INTEGER NOT NULL PRIMARY KEY,
    "required_level" INTEGER,
    "pic" TEXT,
    "name" TEXT
);
CREATE TABLE "Quest" (
    "id" INTEGER NOT NULL PRIMARY KEY,
    "place" INTEGER,
    "type" INTEGER,
    "stage" INTEGER,
    "car" INTEGER,
    "motor" INTEGER,
    "suspention" INTEGER,
    "target_number" INTEGER,
    "prize_type" INTEGER,
    "prize_number" INTEGER,
    "sort_id" INTEGER,
    "no_next" INTEGER
);
CREATE TABLE "Trademarks" (
    "id" INTEGER NOT NULL PRIMARY KEY,
    "pic" TEXT,
    "name" TEXT
);
CREATE TABLE "Trademarks_stat" (
    "id" INTEGER NOT NULL PRIMARY KEY,
    "min_year" INTEGER,
    "max_year" INTEGER,
    "car1_min" INTEGER,
    "car1_max" INTEGER,
    "car2_min" INTEGER,
    "car2_max" INTEGER,
    "car3_min" INTEGER,
    "car3_max" INTEGER,
    "car4_min" INTEGER,
    "car4_max" INTEGER,
    "car5_min" INTEGER,
    "car5_max" INTEGER
);
CREATE TABLE "Cabin_upgrade_price" (
    "id" INTEGER NOT NULL PRIMARY KEY,
    "speed" INTEGER,
    "price" INTEGER
);
CREATE TABLE "Cabin_open_price" (
    "id" INTEGER NOT NULL PRIMARY KEY,
    "price" INTEGER
);
CREATE TABLE "Newspaper" (
    "id" INTEGER NOT NULL PRIMARY KEY,
    "year" INTEGER,
    "type" INTEGER,
    "pic" TEXT,
    "comment" TEXT,
    "steel_price" INTEGER
);
CREATE TABLE "MapZones" (
    "id" INTEGER NOT NULL PRIMARY KEY,
    "type" INTEGER,
    "price" INTEGER,
    "cell_num" INTEGER
);
CREATE TABLE "Quest_New" (
    "id" INTEGER NOT NULL PRIMARY KEY,
    "place" INTEGER,
    "type" INTEGER,
    "stage" INTEGER,
    "car" INTEGER,
    "motor" INTEGER,
    "suspention" INTEGER,
    "target_number" INTEGER,
    "prize_type" INTEGER,
    "prize_number" INTEGER,
    "sort_id" INTEGER,
    "no_next" INTEGER
);
CREATE TABLE "Cabin_plastic_upgrade_price" (
    "id" INTEGER NOT NULL PRIMARY KEY,
    "speed" INTEGER,
    "price" INTEGER
);
CREATE TABLE "Cabin_thread_upgrade_price" (
    "id" INTEGER NOT NULL PRIMARY KEY,
    "speed" INTEGER,
    "price" INTEGER
);
CREATE TABLE "Quest_Maps" (
    "id" INTEGER NOT NULL PRIMARY KEY,
    "type" INTEGER,
    "scene" TEXT,
    "target_year" INTEGER,
    "target_money" INTEGER,
    "target_stage" INTEGER,
    "stage_number" INTEGER
);
