#pragma once

// The station kinds: the row ids of the design table "Workshops", which a building carries as its
// dictID. Conveyor pieces and elevators have 0.
struct StationID {
    static constexpr int None = 0;
    static constexpr int BodyPress = 1;
    static constexpr int Welding = 2;
    static constexpr int Assembly = 3;
    static constexpr int Painting = 4;
    static constexpr int MotorPress = 5;
    static constexpr int SuspensionPress = 6;
    static constexpr int MotorAndSuspension = 7;
    static constexpr int Wheels = 8;
    static constexpr int BodyAndMotor = 9;
    static constexpr int FinalAssembly = 10;
    static constexpr int SeatManufacturing = 11;
    static constexpr int SeatInstallation = 12;
    static constexpr int Scanner = 13;
    static constexpr int Dashboard = 14;
    static constexpr int DashboardInstalling = 15;
};
