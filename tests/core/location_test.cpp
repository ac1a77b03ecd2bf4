/*
 * Checks the coordinate arithmetic of Location on a surface 5120 wide and 4096 high whose opposite
 * edges join, and in the region from x 5120 up, where other rules hold. Many of the tests walk a
 * table of rows, apply one operation to each and hand the result to a shared check that prints
 * both triples when they differ. Sums, steps, single-axis moves, differences and distances do not
 * share one wrap rule, so rows sit on both sides of the edges. The remaining tests cover heights
 * and the table of named places.
 */
#include "core/location.h"

#include <gtest/gtest.h>

#include <cctype>
#include <set>
#include <string>

namespace {

::testing::AssertionResult Is(const Location& got, int x, int y, int z) {
    // The coordinates are compared as int, so an expected value outside 16 bits fails instead of
    // being narrowed to match.
    if (got.x == x && got.y == y && got.z == z) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "got (" << got.x << ", " << got.y << ", " << got.z
                                         << "), want (" << x << ", " << y << ", " << z << ")";
}

TEST(Location, ConstructionAndState) {
    // A default Location starts at -1 on all three axes, which is the unset state, not the origin.
    Location unset;
    EXPECT_TRUE(Is(unset, -1, -1, -1));
    EXPECT_TRUE(unset.IsUnset());

    Location a(10, 20, 5);
    Location copy(a);
    EXPECT_TRUE(Is(copy, 10, 20, 5));
    EXPECT_TRUE(copy == a);
    EXPECT_FALSE(copy.IsUnset());

    // Values are kept to 16 bits.
    EXPECT_TRUE(Is(Location(70000, -40000, 65535), 4464, 25536, -1));

    Location b;
    b = a;
    EXPECT_TRUE(Is(b, 10, 20, 5));
    // Clear and SetUnset are not interchangeable: Clear gives the origin, which counts as a set
    // position.
    b.Clear();
    EXPECT_TRUE(Is(b, 0, 0, 0));
    EXPECT_FALSE(b.IsUnset());
    b.SetUnset();
    EXPECT_TRUE(b.IsUnset());
    // Only all three at -1 is unset.
    EXPECT_FALSE(Location(-1, -1, 0).IsUnset());

    // EqualsXY leaves z out, while == compares it too, so the same pair of spots passes one and
    // fails the other.
    EXPECT_TRUE(Location(1, 2, 3).EqualsXY(Location(1, 2, 99)));
    EXPECT_FALSE(Location(1, 2, 3) == Location(1, 2, 99));
    EXPECT_FALSE(Location(1, 2, 3).EqualsXY(Location(2, 1, 3)));
}

// The x of the base alone chooses the rule for both axes: below 5120 x and y wrap, from 5120 up
// neither does. That is why 6000 - 1000 lands on 5000 while its y still runs to 10 - 20 = -10.
TEST(Location, SumWrapsOnTheSurfaceOnly) {
    struct Case {
        Location base, delta;
        int x, y, z;
    } cases[] = {
        {{100, 100, 0}, {5, -3, 2}, 105, 97, 2},
        {{5119, 10, 0}, {1, 0, 0}, 0, 10, 0},        // east edge
        {{0, 10, 0}, {-1, 0, 0}, 5119, 10, 0},       // west edge
        {{10, 4095, 0}, {0, 1, 0}, 10, 0, 0},        // south edge
        {{10, 0, 0}, {0, -1, 0}, 10, 4095, 0},       // north edge
        {{5119, 4095, 0}, {1, 1, 0}, 0, 0, 0},       // corner
        {{5000, 10, 0}, {5000, 0, 0}, 4880, 10, 0},  // one wrap only: 10000 - 5120
        {{5120, 10, 0}, {1, 0, 0}, 5121, 10, 0},     // beyond the surface: no wrap
        {{6000, 4095, 0}, {0, 1, 0}, 6000, 4096, 0},
        {{6000, 10, 0}, {-1000, -20, 0}, 5000, -10, 0},  // decided by the base's x
        {{10, 10, 127}, {0, 0, 1}, 10, 10, 128},         // z never wraps
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "(" << c.base.x << ", " << c.base.y << ") + ("
                                        << c.delta.x << ", " << c.delta.y << ")");
        EXPECT_TRUE(Is(c.base + c.delta, c.x, c.y, c.z));
    }
}

// With both x on the surface, a difference above half its size is folded to the shorter way round:
// 2571 - 10 = 2561 exceeds 2560 and becomes 2561 - 5120 = -2559. The limit in y is 2048. If just
// one x is 5120 or more, x becomes 9999, negative when the second operand is the one beyond, so
// the two regions look far apart.
TEST(Location, WrappedDifference) {
    struct Case {
        Location a, b;
        int x, y, z;
    } cases[] = {
        {{100, 100, 10}, {90, 120, 4}, 10, -20, 6},
        {{5119, 10, 0}, {0, 10, 0}, -1, 0, 0},  // across the east edge
        {{0, 10, 0}, {5119, 10, 0}, 1, 0, 0},
        {{10, 4095, 0}, {10, 0, 0}, 0, -1, 0},  // across the south edge
        {{10, 0, 0}, {10, 4095, 0}, 0, 1, 0},
        {{2570, 0, 0}, {10, 0, 0}, 2560, 0, 0},  // exactly half: not folded
        {{2571, 0, 0}, {10, 0, 0}, -2559, 0, 0},
        {{10, 2058, 0}, {10, 10, 0}, 0, 2048, 0},
        {{10, 2059, 0}, {10, 10, 0}, 0, -2047, 0},
        {{5200, 100, 0}, {100, 100, 0}, 9999, 0, 0},  // one beyond, one on the surface
        {{100, 100, 0}, {5200, 100, 0}, -9999, 0, 0},
        {{5120, 0, 0}, {5119, 0, 0}, 9999, 0, 0},          // 5120 already counts as beyond
        {{5300, 1164, 0}, {5275, 1185, 0}, 25, -21, 0},    // both beyond: a plain difference
        {{9000, 4000, 0}, {5300, 10, 0}, -1420, -106, 0},  // both beyond, dx < 5120: folded too
        {{5119, 10, 0}, {-10, 10, 0}, 5129, 0, 0},         // d.x >= 5120: nothing folded
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << "(" << c.a.x << ", " << c.a.y << ") - (" << c.b.x << ", " << c.b.y << ")");
        EXPECT_TRUE(Is(c.a - c.b, c.x, c.y, c.z));
    }
}

// The flat distance is the square root, cut to an integer, of the squared wrapped differences.
// From (5100, 4090) to (10, 5) they are 30 and 11, so 900 + 121 = 1021 gives 31.
TEST(Location, DistanceHelpers) {
    struct Case2D {
        int x1, y1, x2, y2, want;
    } flat[] = {
        {0, 0, 3, 4, 5},
        {0, 0, 1, 1, 1},          // truncated sqrt(2)
        {0, 0, 2, 3, 3},          // truncated sqrt(13)
        {5119, 10, 0, 10, 1},     // x wraps
        {10, 4095, 10, 0, 1},     // y wraps
        {5100, 4090, 10, 5, 31},  // both wrap: (30, 11) -> sqrt(1021)
        {5200, 100, 100, 100, 9999},
        {100, 100, 5200, 100, 9999},
        {5275, 1164, 5305, 1174, 31},  // between two jail cells: sqrt(1000)
    };
    for (const Case2D& c : flat) {
        SCOPED_TRACE(testing::Message() << c.x1 << "," << c.y1 << " -> " << c.x2 << "," << c.y2);
        EXPECT_EQ(Distance2D(c.x1, c.y1, c.x2, c.y2), c.want);
    }

    // Height counts for less than the flat axes: its square is divided by 121 as an integer before
    // it joins the sum. A height of 10 therefore adds nothing, and 11 adds 1.
    struct Case3D {
        int x1, y1, z1, x2, y2, z2, want;
    } deep[] = {
        {0, 0, 0, 0, 0, 22, 2},                                  // 22^2 / 121 = 4
        {0, 0, 0, 3, 4, 10, 5},                                  // 100 / 121 = 0
        {0, 0, 0, 0, 0, 10, 0},    {0, 0, -128, 0, 0, 127, 23},  // 255^2 / 121 = 537
        {5119, 0, 0, 0, 0, 11, 1},  // wraps like the flat distance: 1 + 121/121 -> sqrt(2)
    };
    for (const Case3D& c : deep) {
        EXPECT_EQ(Distance3D(c.x1, c.y1, c.z1, c.x2, c.y2, c.z2), c.want);
    }

    // The larger of the two wrapped axis differences counts: (10, 10) to (13, 5) gives 3 and 5,
    // hence 5. The 9999 between the regions comes through unchanged.
    struct CaseCheb {
        Location a, b;
        int want;
    } cheb[] = {
        {{10, 10, 0}, {13, 5, 90}, 5},  // z ignored
        {{5119, 4095, 0}, {0, 0, 0}, 1},
        {{10, 10, 0}, {6000, 10, 0}, 9999},
        {{6000, 10, 0}, {10, 10, 0}, 9999},
    };
    for (const CaseCheb& c : cheb)
        EXPECT_EQ(ChebyshevDistanceWrapped(c.a, c.b), c.want);
    // The length of -32768 does not fit in 16 bits, so it has to be taken in a wider type.
    EXPECT_EQ(Location(-32768, 3, 0).ChebyshevLength(), 32768);
}

// Directions run clockwise from 0, north, where y shrinks, and only the low three bits count: 9
// moves like 1. A step wraps both axes when it starts on the surface and neither when it starts
// beyond, and z stays as it was.
TEST(Location, StepTableAndEdges) {
    const int dx[8] = {0, 1, 1, 1, 0, -1, -1, -1};
    const int dy[8] = {-1, -1, 0, 1, 1, 1, 0, -1};
    for (int d = 0; d < 16; ++d) {
        Location at(100, 100, 7);
        at.Step(d);
        EXPECT_TRUE(Is(at, 100 + dx[d & 7], 100 + dy[d & 7], 7)) << "direction " << d;
    }
    EXPECT_TRUE(Is(Location(100, 100, 0), 100, 100, 0));
    Location neg(100, 100, 0);
    neg.Step(-6);  // low three bits: 2, east
    EXPECT_TRUE(Is(neg, 101, 100, 0));

    struct Case {
        Location from;
        int direction;
        int x, y;
    } cases[] = {
        {{5119, 7, 0}, 2, 0, 7},     {{0, 7, 0}, 6, 5119, 7},          {{7, 0, 0}, 0, 7, 4095},
        {{7, 4095, 0}, 4, 7, 0},     {{5119, 4095, 0}, 3, 0, 0},       {{0, 0, 0}, 7, 5119, 4095},
        {{6000, 7, 0}, 2, 6001, 7},  // beyond the surface: no wrap
        {{5120, 7, 0}, 6, 5119, 7},  // stepping back onto the surface is allowed
        {{6000, 0, 0}, 0, 6000, -1}, {{6000, 4095, 0}, 4, 6000, 4096},
    };
    for (const Case& c : cases) {
        // Step changes the object in place, so it works on a copy and the row keeps its start for
        // the failure message.
        Location at = c.from;
        at.Step(c.direction);
        EXPECT_TRUE(Is(at, c.x, c.y, 0))
            << "from (" << c.from.x << ", " << c.from.y << ") direction " << c.direction;
    }
}

// These moves differ from Step at the y edges: a step south from y 4095 on the surface gives 0,
// but IncY gives 4096. Swapping one for the other changes the result there.
TEST(Location, SingleAxisMoves) {
    enum Move { kIncX, kDecX, kIncY, kDecY };
    struct Case {
        Location from;
        Move move;
        int x, y;
    } cases[] = {
        {{100, 100, 0}, kIncX, 101, 100},
        {{5119, 100, 0}, kIncX, 0, 100},
        {{0, 100, 0}, kDecX, 5119, 100},
        {{6000, 100, 0}, kIncX, 6001, 100},
        {{5120, 100, 0}, kDecX, 5119, 100},
        // The y moves wrap only beyond the surface; on it y runs past the edge.
        {{100, 4095, 0}, kIncY, 100, 4096},
        {{100, 0, 0}, kDecY, 100, -1},
        {{6000, 4095, 0}, kIncY, 6000, 0},
        {{6000, 0, 0}, kDecY, 6000, 4095},
        {{6000, 50, 0}, kIncY, 6000, 51},
    };
    for (const Case& c : cases) {
        Location at = c.from;
        switch (c.move) {
            case kIncX:
                at.IncX();
                break;
            case kDecX:
                at.DecX();
                break;
            case kIncY:
                at.IncY();
                break;
            case kDecY:
                at.DecY();
                break;
        }
        EXPECT_TRUE(Is(at, c.x, c.y, 0))
            << "from (" << c.from.x << ", " << c.from.y << ") move " << c.move;
    }
}

TEST(Location, OffSurfaceAndHeightMatch) {
    EXPECT_FALSE(Location(5119, 0, 0).IsOffSurface());
    // The limit here is one higher than in the difference: x 5120 is not yet off the surface,
    // though subtraction already treats it as beyond.
    EXPECT_FALSE(Location(5120, 0, 0).IsOffSurface());
    EXPECT_TRUE(Location(5121, 0, 0).IsOffSurface());

    // Both limits are inclusive and measured from a: b may be at most up above it or down below
    // it. With up 5, z 15 matches 10 and 16 does not. A different x fails however wide the limits
    // are.
    Location a(50, 60, 10);
    struct Case {
        Location b;
        int up, down;
        bool want;
    } cases[] = {
        {{50, 60, 10}, 0, 0, true}, {{50, 60, 15}, 5, 0, true}, {{50, 60, 16}, 5, 0, false},
        {{50, 60, 7}, 0, 3, true},  {{50, 60, 6}, 0, 3, false}, {{51, 60, 10}, 20, 20, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(LocationsMatchWithinZ(a, c.up, c.b, c.down), c.want)
            << "b.z " << c.b.z << " up " << c.up << " down " << c.down;
    }
}

TEST(Location, NamedPlaces) {
    Location out;
    EXPECT_TRUE(FindNamedLocation("JAIL3", out));
    EXPECT_TRUE(Is(out, 624, 764, 0));
    EXPECT_TRUE(FindNamedLocation("jail10", out));
    EXPECT_TRUE(Is(out, 624, 785, 0));

    Location kept(1, 2, 3);
    // The whole name must match, so a bare prefix finds nothing. Failed lookups, null and empty
    // names included, leave the output untouched.
    EXPECT_FALSE(FindNamedLocation("jail", kept));
    EXPECT_FALSE(FindNamedLocation("jail11", kept));
    EXPECT_FALSE(FindNamedLocation("", kept));
    EXPECT_FALSE(FindNamedLocation(nullptr, kept));
    EXPECT_TRUE(Is(kept, 1, 2, 3));

    // 10 jail cells beyond the surface, then 14 places of the world under two names each.
    const NamedPlace* rows = NamedPlaces();
    int n = 0;
    std::set<std::string> names;
    // The table has no stored length; a row with a null name ends it.
    while (rows[n].name != nullptr) {
        // Names are compared in lower case because the lookup ignores case, so two that differ
        // only in case would clash.
        std::string lower = rows[n].name;
        for (char& ch : lower)
            ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
        EXPECT_TRUE(names.insert(lower).second) << "duplicate name " << rows[n].name;
        ++n;
    }
    // Stops the test on a wrong count, since the loops below index rows up to 37 and could run
    // past a shorter table.
    ASSERT_EQ(n, 38);
    for (int i = 0; i < 10; ++i)  // the jail yard lies inside the demo world
        EXPECT_TRUE(rows[i].x >= 0 && rows[i].x <= 1023 && rows[i].y >= 0 && rows[i].y <= 1023)
            << rows[i].name;
    // The two names of a place sit in neighbouring rows, so i and i + 1 must agree, and a lookup
    // by the second name must give the same spot.
    for (int i = 10; i < 38; i += 2) {
        const NamedPlace& a = rows[i];
        const NamedPlace& b = rows[i + 1];
        EXPECT_TRUE(a.x == b.x && a.y == b.y && a.z == b.z) << a.name << " / " << b.name;
        EXPECT_TRUE(a.x >= 0 && a.x <= 1023 && a.y >= 0 && a.y <= 1023) << a.name;
        Location found;
        ASSERT_TRUE(FindNamedLocation(b.name, found));
        EXPECT_TRUE(Is(found, a.x, a.y, a.z));
    }
}

}  // namespace

namespace {

TEST(Location, RestingOnTopAndThePlainChebyshevDistance) {
    // z of the resting object against a spot at z 10: 10 and 3 rest on it, 2 and 11 do not.
    const Location spot(5, 5, 10);
    // The z of spot minus the z passed in must be from 0 to 7: 10 - 3 = 7 passes, 10 - 2 = 8 and
    // 10 - 11 = -1 fail.
    for (const auto& [z, onTop] : {std::pair{10, true}, {3, true}, {2, false}, {11, false}})
        EXPECT_EQ(spot.IsOnTopOf(Location(5, 5, z)), onTop) << z;
    EXPECT_FALSE(spot.IsOnTopOf(Location(6, 5, 10)));
    // No wrap, z ignored: far ends of the surface are far apart.
    EXPECT_EQ(ChebyshevDistance(Location(0, 0, 0), Location(5119, 3, 90)), 5119);
    EXPECT_EQ(ChebyshevDistance(Location(10, 20, 0), Location(7, 26, -5)), 6);
    // The widest gap two 16-bit values can have, 65535, must come back whole, so the subtraction
    // cannot be done in 16 bits.
    EXPECT_EQ(ChebyshevDistance(Location(-32768, 0, 0), Location(32767, 0, 0)), 65535);
}

}  // namespace
