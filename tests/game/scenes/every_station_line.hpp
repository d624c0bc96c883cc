// The line of every station kind on the first factory's floor, as the build menu lays it: shared by
// its scenario test and the benchmarks.
#pragma once

#include "tests/game/scenes/game_start_fixture.hpp"

#include <vector>

namespace cftest {

// The line on the first factory's 14 x 13 tiles (column 0 on the left, row 0 at the bottom): belts by
// their flow, "+" a splitter (those with one linked output serve as turns), "=" the bridge, stations by
// number on every tile they take. Entrance 1 feeds 0,12 from above, entrances 2 and 3 feed 13,9 and
// 13,6 from the right, the exit takes from the left edge of 0,0.
//
//   12  +v  >   >   >   >   >   >  +>  +>   .   .   .   .   .
//   11   v  5   5   5   .   .   .   6   v   .   .   .   .   .
//   10  +v  5   5>  5   >   >  +>   8   v   .   .   .   .   .
//    9   v  5   5   5  +^  +>   7   7v +v   >  11   <   <  +<
//    8   v  .   .   .   ^   9   9v  9   .  +<  +v   .   .   v
//    7   v  .   .   4   4   4   .  12  12v 12  14   <   <  +v
//    6   v  .   .   4   4^  4   .   v   .  +<  14< 14   <   <
//    5   v  .   .   4   4   4   .  15  15v 15  14   <  +^   .
//    4   v  .   .   .   3   .  10  10  10   .   .   .   ^   .
//    3   v  .   .   .   2   .  10  10v 10   .   .   .   ^   .
//    2   v  .   .   .   1   .  10  10  10   .   .   .   ^   .
//    1  +v  >   >   >  +>   >   =  13   =   .   =   >  +>   .
//    0   <  <   <   <   <   <   <  +v   .   .   .   .   .   .
//
// Metal runs along the top to the suspension press and down column 8 to seat manufacturing, and down
// column 0 past the motor press, along row 1 past the body press and over the bridge up to the
// dashboard. The car goes down column 7 from body and motor through seat installation and dashboard
// installing to final assembly and the scanner, and left along row 0. Threads come in on row 9 to
// seat manufacturing and down to the dashboard, plastic on row 6 into its back. A splitter whose
// front meets the side of a belt is laid before that belt: the T-cross rule looks only ahead of the
// piece being laid.
inline std::vector<Piece> everyStationLine() {
    using BT = BeltHandler;
    constexpr float kUp = 0.0f;
    std::vector<Piece> line;
    auto station = [&](int id, int col, int row, float yaw) {
        line.push_back({id, BT::Simple, col, row, yaw});
    };
    auto splitter = [&](int col, int row, float yaw) { line.push_back({-1, BT::Cross, col, row, yaw}); };
    // Straight belts from one tile to another, both included.
    auto belts = [&](int col0, int row0, int col1, int row1, float yaw) {
        const int dc = (col1 > col0) - (col1 < col0), dr = (row1 > row0) - (row1 < row0);
        for (int c = col0, r = row0;; c += dc, r += dr) {
            line.push_back({-1, BT::Simple, c, r, yaw});
            if (c == col1 && r == row1) break;
        }
    };
    // Metal.
    splitter(0, 12, kDown);
    belts(1, 12, 6, 12, kRight);
    splitter(7, 12, kRight);
    splitter(8, 12, kRight);
    belts(8, 11, 8, 10, kDown);
    splitter(8, 9, kDown);
    belts(9, 9, 9, 9, kRight);
    belts(0, 11, 0, 11, kDown);
    splitter(0, 10, kDown);
    belts(0, 9, 0, 2, kDown);
    splitter(0, 1, kDown);
    belts(1, 1, 3, 1, kRight);
    splitter(4, 1, kRight);
    belts(5, 1, 5, 1, kRight);
    line.push_back({-1, BT::Elevator, 8, 1, kRight}); // over the scanner, bought at its middle tile
    belts(11, 1, 11, 1, kRight);
    splitter(12, 1, kRight);
    belts(12, 2, 12, 4, kUp);
    splitter(12, 5, kUp);
    belts(11, 5, 11, 5, kLeft);
    // The car.
    station(9, 6, 8, kDown);
    station(12, 8, 7, kDown);
    belts(7, 6, 7, 6, kDown);
    station(15, 8, 5, kDown);
    station(10, 7, 3, kDown);
    station(13, 7, 1, kDown);
    splitter(7, 0, kDown);
    belts(6, 0, 0, 0, kLeft);
    // The body.
    for (int id : {1, 2, 3})
        station(id, 4, id + 1, kUp);
    station(4, 4, 6, kUp);
    belts(4, 8, 4, 8, kUp);
    splitter(4, 9, kUp);
    splitter(5, 9, kRight);
    // The chassis and the engine.
    station(6, 7, 11, kDown);
    station(8, 7, 10, kDown);
    station(7, 7, 9, kDown);
    station(5, 2, 10, kRight);
    belts(4, 10, 5, 10, kRight);
    splitter(6, 10, kRight);
    // Seats.
    station(11, 10, 9, kDown);
    splitter(10, 8, kDown);
    splitter(9, 8, kLeft);
    // Threads.
    splitter(13, 9, kLeft);
    belts(12, 9, 11, 9, kLeft);
    belts(13, 8, 13, 8, kDown);
    splitter(13, 7, kDown);
    belts(12, 7, 11, 7, kLeft);
    // Plastic and consoles.
    belts(13, 6, 12, 6, kLeft);
    station(14, 10, 6, kLeft);
    splitter(9, 6, kLeft);
    return line;
}

} // namespace cftest
