-- Car bodies, motors, suspensions, colours and the parts with their prices.
INSERT INTO "car_body" ("id", "pic", "name", "required_level") VALUES
    (1, 'Car_Body/Hatchback', 'Hatchback', 1),
    (2, 'Car_Body/Sedan', 'Sedan', 2),
    (3, 'Car_Body/Pickup', 'Pickup', 3);

INSERT INTO "Car_Motor" ("id", "required_level", "pic", "name") VALUES
    (1, 1, 'Car_Motor/Motor_1', 'Inline four'),
    (2, 2, 'Car_Motor/Motor_2', 'Turbo four'),
    (3, 3, 'Car_Motor/Motor_3', 'V6');

INSERT INTO "Car_suspension" ("id", "required_level", "pic", "name") VALUES
    (1, 1, 'Car_Suspension/Suspension_1', 'Leaf spring'),
    (2, 2, 'Car_Suspension/Suspension_2', 'Coil spring'),
    (3, 3, 'Car_Suspension/Suspension_3', 'Air suspension');

INSERT INTO "Car_colors" ("id", "color_name") VALUES
    (1, 'white'),
    (2, 'red'),
    (3, 'blue'),
    (4, 'black');

-- Price of each product by stage; Car names the body, motor or suspension id it belongs to.
INSERT INTO "Car_Parts" ("id", "Stage", "Car", "Price", "Pic") VALUES
    (1, 0, 0, 1, 'Car_Parts/MetalBrick'),
    (2, 1, 1, 10, 'Car_Parts/Body_1'),
    (3, 1, 2, 14, 'Car_Parts/Body_2'),
    (4, 1, 3, 18, 'Car_Parts/Body_3'),
    (5, 5, 1, 12, 'Car_Parts/Suspension_1'),
    (6, 7, 1, 15, 'Car_Parts/Motor_1'),
    (7, 8, 1, 35, 'Car_Parts/Chassis_1'),
    (8, 9, 1, 60, 'Car_Parts/Car_1'),
    (9, 11, 1, 120, 'Car_Parts/FinishedCar_1');

INSERT INTO "Car_price_factor" ("id", "body", "suspention", "motor", "coefficient") VALUES
    (1, 1, 1, 1, 1),
    (2, 2, 2, 2, 2),
    (3, 3, 3, 3, 3);
