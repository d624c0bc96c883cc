// The car line of the first factory, as the build menu lays it: shared by the full line's scenario
// test and the car park's.
#pragma once

#include "tests/game/scenes/game_start_fixture.hpp"

#include <vector>

namespace cftest {

// The line, on the first factory with its three zones opened (columns 0..9; row 12 lies under the
// entrances, entrance 1 feeds column 0 with metal bricks; the exit takes from the left edge of tile
// 0,0). Painting, the motor press and final assembly stand on 3 x 3 blocks around their tile.
// Splitters with one linked output serve as turns.
//   row 12:      metal from entrance 1 along the top to the body, motor and chassis lines.
//   column 1:    body press, welding, assembly, painting (columns 0..2), down to the body pillar of
//                the body-and-motor station (2,4).
//   column 5:    the motor press (columns 4..6); the engine goes down to the motor side (5,6) of the
//                motor-and-suspension station (6,6).
//   column 7:    suspension press, wheels, turning left into motor and suspension; the chassis goes
//                left along row 5 and down into the chassis pillar (3,4).
//   the car:     final assembly (columns 2..4, rows 1..3), left along row 0 through the scanner to
//                the exit.
inline const std::vector<Piece>& carLine() {
    using BT = BeltHandler;
    static const std::vector<Piece> line = {
        // The car's way out, built first so that every later building finds its neighbour below.
        {-1, BT::Simple, 0, 0, kLeft},
        {-1, BT::Simple, 1, 0, kLeft},
        {13, BT::Simple, 2, 0, kLeft},
        {-1, BT::Cross, 3, 0, kDown},
        {10, BT::Simple, 3, 2, kDown},
        // The body and the chassis meet.
        {9, BT::Simple, 2, 4, kDown},
        // Body line.
        {-1, BT::Simple, 1, 5, kDown},
        {4, BT::Simple, 1, 7, kDown},
        {3, BT::Simple, 1, 9, kDown},
        {2, BT::Simple, 1, 10, kDown},
        {1, BT::Simple, 1, 11, kDown},
        // Chassis; the engine comes down to the motor side on belts, where it can pile up.
        {-1, BT::Cross, 3, 5, kLeft},
        {-1, BT::Simple, 4, 5, kLeft},
        {-1, BT::Simple, 5, 5, kLeft},
        {-1, BT::Cross, 6, 5, kDown},
        {7, BT::Simple, 6, 6, kDown},
        // Before the engine's belt to its left: a splitter whose front met the side of a belt would make
        // that belt a T-cross.
        {-1, BT::Cross, 6, 7, kLeft},
        {-1, BT::Simple, 5, 7, kDown},
        {-1, BT::Simple, 5, 8, kDown},
        {5, BT::Simple, 5, 10, kDown},
        {-1, BT::Cross, 7, 7, kDown},
        {-1, BT::Simple, 7, 8, kDown},
        {-1, BT::Simple, 7, 9, kDown},
        {8, BT::Simple, 7, 10, kDown},
        {6, BT::Simple, 7, 11, kDown},
        // Metal from entrance 1 along row 12.
        {-1, BT::Cross, 7, 12, kRight},
        {-1, BT::Simple, 6, 12, kRight},
        {-1, BT::Cross, 5, 12, kRight},
        {-1, BT::Simple, 4, 12, kRight},
        {-1, BT::Simple, 3, 12, kRight},
        {-1, BT::Simple, 2, 12, kRight},
        {-1, BT::Cross, 1, 12, kRight},
        {-1, BT::Cross, 0, 12, kDown},
    };
    return line;
}

} // namespace cftest
