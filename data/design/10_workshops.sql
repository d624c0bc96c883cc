-- Workshop stations. The id is the station kind the floor uses. `pic` and `name` are the template
-- leaf under "WorkShops/" (new stations are made from `name`, moved ones from `pic`) and also the
-- picture leaf under "WorkShops/Upgrade/", "WorkShops/Damage/" and "WorkShops/Construction/".
-- Product stations (1, 4, 5, 6) upgrade speed, durability and the product research; the others two
-- process times and durability. `new_quest_id` is the main quest whose completion unlocks the
-- station in the build menu (0: free from the start). `incoming_*` name the parts a station takes
-- ("0" for none), as pictures under "WorkShops/Upgrade/".
INSERT INTO "Workshops" ("id", "pic", "name", "build_price", "quest_id", "slot1", "slot2", "slot3", "pic1", "pic2", "pic3", "overload_num", "incoming_1", "incoming_2", "incoming_3", "new_quest_id") VALUES
    (1, 'Workshop_body_press', 'Workshop_body_press', 120, 0, 'speed', 'durability', 'research', 'Speed', 'Durability', 'Research', 8, 'MetalBrick', '0', '0', 0),
    (2, 'Workshop_welding', 'Workshop_welding', 150, 0, 'speed', 'speed', 'durability', 'Speed', 'Speed2', 'Durability', 8, 'Stage_1', '0', '0', 2),
    (3, 'Workshop_assembly', 'Workshop_assembly', 200, 0, 'speed', 'speed', 'durability', 'Speed', 'Speed2', 'Durability', 8, 'Stage_2_car_1', '0', '0', 2),
    (4, 'Workshop_painting', 'Workshop_painting', 250, 0, 'speed', 'durability', 'research', 'Speed', 'Durability', 'Research', 8, 'Stage_3_car_1', '0', '0', 2),
    (5, 'Workshop_motor_press', 'Workshop_motor_press', 250, 0, 'speed', 'durability', 'research', 'Speed', 'Durability', 'Research', 6, 'MetalBrick', '0', '0', 6),
    (6, 'Workshop_suspension_press', 'Workshop_suspension_press', 200, 0, 'speed', 'durability', 'research', 'Speed', 'Durability', 'Research', 8, 'MetalBrick', '0', '0', 6),
    (7, 'Workshop_suspensionandmotor', 'Workshop_suspensionandmotor', 400, 0, 'speed', 'speed', 'durability', 'Speed', 'Speed2', 'Durability', 6, 'Stage_6', 'Engine1', '0', 6),
    (8, 'Workshop_wheels', 'Workshop_wheels', 250, 0, 'speed', 'speed', 'durability', 'Speed', 'Speed2', 'Durability', 8, 'Chassis_1', '0', '0', 6),
    (9, 'Workshop_bodyandmotor', 'Workshop_bodyandmotor', 500, 0, 'speed', 'speed', 'durability', 'Speed', 'Speed2', 'Durability', 8, 'Stage_4_car_1', 'ChassisWheelsMotor1', '0', 11),
    (10, 'Workshop_final_assembly', 'Workshop_final_assembly', 600, 0, 'speed', 'speed', 'durability', 'Speed', 'Speed2', 'Durability', 8, 'Stage_9_car_1', '0', '0', 11),
    (11, 'Workshop_SeatManufacturing', 'Workshop_SeatManufacturing', 1500, 0, 'speed', 'speed', 'durability', 'Speed', 'Speed2', 'Durability', 6, 'MetalBrick', 'Threads', '0', 34),
    (12, 'Workshop_seatInstalling', 'Workshop_seatInstalling', 2000, 0, 'speed', 'speed', 'durability', 'Speed', 'Speed2', 'Durability', 8, 'Stage_9_car_2', 'Seat', '0', 34),
    (13, 'Workshop_Scanner', 'Workshop_Scanner', 800, 0, 'speed', 'speed', 'durability', 'Speed', 'Speed2', 'Durability', 8, 'Stage_10_car_1', '0', '0', 16),
    (14, 'Workshop_dashboard', 'Workshop_dashboard', 2500, 0, 'speed', 'speed', 'durability', 'Speed', 'Speed2', 'Durability', 8, 'Pounch', 'Threads', 'MetalBrick', 48),
    (15, 'Workshop_dashboardinstalling', 'Workshop_dashboardinstalling', 3000, 0, 'speed', 'speed', 'durability', 'Speed', 'Speed2', 'Durability', 8, 'Stage_90_car_3', 'Console', '0', 48);
