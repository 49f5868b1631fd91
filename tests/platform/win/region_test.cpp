// The windowing layer's rectangle region: union, subtraction, intersection and compaction keep
// exactly the covered cells of an independent cell grid, and the rectangles stay disjoint.
#include <gtest/gtest.h>

#include <bitset>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "platform/win/region.h"

using win::RECT;
using win::detail::RectOffset;
using win::detail::Region;

namespace {

constexpr int kSide = 48;
using Cells = std::bitset<kSide * kSide>;

Cells CellsOf(const RECT& r) {
    Cells c;
    for (int y = std::max(0, r.top); y < std::min(kSide, r.bottom); ++y)
        for (int x = std::max(0, r.left); x < std::min(kSide, r.right); ++x) c.set(y * kSide + x);
    return c;
}

// The region's cells, counting every cell each rectangle covers: an overlap shows as a failure.
Cells CellsOf(const Region& g, std::string& fault) {
    Cells c;
    for (const RECT& r : g.Rects()) {
        if (r.left >= r.right || r.top >= r.bottom) fault = "an empty rectangle in the list";
        Cells one = CellsOf(r);
        if ((c & one).any()) fault = "overlapping rectangles";
        c |= one;
    }
    return c;
}

enum class Op { Union, Subtract, Intersect };

struct Step {
    Op op;
    RECT r;
};

struct Case {
    const char* name;
    std::vector<Step> steps;
};

Cells Apply(const Cells& c, const Step& s) {
    Cells r = CellsOf(s.r);
    switch (s.op) {
        case Op::Union:
            return c | r;
        case Op::Subtract:
            return c & ~r;
        case Op::Intersect:
            return c & r;
    }
    return c;
}

void Apply(Region& g, const Step& s) {
    switch (s.op) {
        case Op::Union:
            g.Union(s.r);
            break;
        case Op::Subtract:
            g.Subtract(s.r);
            break;
        case Op::Intersect:
            g.Intersect(s.r);
            break;
    }
}

// Strips of one row side by side, cells of a grid, a pinwheel of five rectangles around a centre
// and a staircase: shapes that compaction joins, cannot join, or joins in several rounds.
std::vector<Case> Cases() {
    std::vector<Case> cases;
    Case strips{"forty touching strips make one rectangle", {}};
    for (int i = 0; i < 40; ++i) strips.steps.push_back({Op::Union, RECT{i, 2, i + 1, 30}});
    cases.push_back(strips);

    Case grid{"a grid of cells with gaps, then a hole cut through it", {}};
    for (int i = 0; i < 100; ++i)
        grid.steps.push_back(
            {Op::Union, RECT{(i % 10) * 4, (i / 10) * 4, (i % 10) * 4 + 3, (i / 10) * 4 + 3}});
    grid.steps.push_back({Op::Subtract, RECT{5, 5, 30, 12}});
    grid.steps.push_back({Op::Intersect, RECT{2, 1, 38, 39}});
    cases.push_back(grid);

    Case wheel{"pinwheel tiles around a centre, repeated across the grid", {}};
    for (int k = 0; k < 9; ++k) {
        int ox = (k % 3) * 15, oy = (k / 3) * 15;
        wheel.steps.push_back({Op::Union, RECT{ox, oy, ox + 10, oy + 5}});
        wheel.steps.push_back({Op::Union, RECT{ox + 10, oy, ox + 15, oy + 10}});
        wheel.steps.push_back({Op::Union, RECT{ox + 5, oy + 10, ox + 15, oy + 15}});
        wheel.steps.push_back({Op::Union, RECT{ox, oy + 5, ox + 5, oy + 15}});
        wheel.steps.push_back({Op::Union, RECT{ox + 5, oy + 5, ox + 10, oy + 10}});
    }
    cases.push_back(wheel);

    Case stairs{"a staircase built row by row, then cut in columns", {}};
    for (int y = 0; y < 40; ++y) stairs.steps.push_back({Op::Union, RECT{0, y, y + 1, y + 1}});
    for (int x = 3; x < 40; x += 5) stairs.steps.push_back({Op::Subtract, RECT{x, 0, x + 2, kSide}});
    cases.push_back(stairs);

    Case full{"a full area cut into a frame of holes, holes filled again", {}};
    full.steps.push_back({Op::Union, RECT{0, 0, kSide, kSide}});
    for (int i = 0; i < 64; ++i)
        full.steps.push_back(
            {Op::Subtract, RECT{(i % 8) * 6 + 1, (i / 8) * 6 + 1, (i % 8) * 6 + 4, (i / 8) * 6 + 4}});
    for (int i = 0; i < 64; i += 3)
        full.steps.push_back(
            {Op::Union, RECT{(i % 8) * 6 + 1, (i / 8) * 6 + 1, (i % 8) * 6 + 4, (i / 8) * 6 + 4}});
    cases.push_back(full);

    // As the changed parts of a screen come in: the same windows again and again, a part inside
    // one already there, one covered only by two together, one touching an edge, one reaching out.
    Case marks{"areas marked again, inside, between, beside and across those already marked", {}};
    const RECT a{2, 2, 20, 10}, b{20, 2, 30, 10}, c{5, 20, 12, 44};
    for (int round = 0; round < 3; ++round) {
        for (const RECT& r : {a, b, RECT{4, 4, 8, 8}, RECT{10, 3, 25, 9}, RECT{30, 2, 34, 10}, c, a,
                              RECT{15, 5, 22, 14}, RECT{0, 0, 3, 3}, c, RECT{6, 30, 11, 40}, b})
            marks.steps.push_back({Op::Union, RectOffset(r, round, round * 2)});
        marks.steps.push_back({Op::Subtract, RECT{8, 0, 12, kSide}});
    }
    cases.push_back(marks);

    std::mt19937 rng(38);
    for (int n = 0; n < 6; ++n) {
        Case mixed{"random unions, subtractions and intersections", {}};
        for (int i = 0; i < 150; ++i) {
            int l = static_cast<int>(rng() % kSide), t = static_cast<int>(rng() % kSide);
            RECT r{l, t, l + 1 + static_cast<int>(rng() % 12), t + 1 + static_cast<int>(rng() % 12)};
            unsigned pick = rng() % 20;
            Op op = pick < 13 ? Op::Union : (pick < 19 ? Op::Subtract : Op::Intersect);
            if (op == Op::Intersect) r = RECT{l / 4, t / 4, kSide - l / 4, kSide - t / 4};
            mixed.steps.push_back({op, r});
        }
        cases.push_back(mixed);
    }
    return cases;
}

TEST(Region, EveryStepCoversExactlyTheCellsOfTheGrid) {
    for (const Case& c : Cases()) {
        SCOPED_TRACE(c.name);
        Region g;
        Cells want;
        for (std::size_t i = 0; i < c.steps.size(); ++i) {
            Apply(g, c.steps[i]);
            want = Apply(want, c.steps[i]);
            std::string fault;
            Cells got = CellsOf(g, fault);
            ASSERT_EQ(fault, "") << "after step " << i;
            ASSERT_EQ(got, want) << "after step " << i;
        }
        // Compacting on request keeps the cells and leaves no two rectangles it could join.
        Region packed = g;
        packed.Compact();
        std::string fault;
        EXPECT_EQ(CellsOf(packed, fault), want);
        EXPECT_EQ(fault, "");
        EXPECT_TRUE(packed == g);
        EXPECT_LE(packed.Rects().size(), g.Rects().size());
        const auto& rs = packed.Rects();
        for (std::size_t i = 0; i < rs.size(); ++i)
            for (std::size_t j = 0; j < rs.size(); ++j) {
                const RECT &a = rs[i], &b = rs[j];
                bool rowJoin = a.top == b.top && a.bottom == b.bottom && a.right == b.left;
                bool columnJoin = a.left == b.left && a.right == b.right && a.bottom == b.top;
                EXPECT_FALSE(rowJoin || columnJoin) << "rectangles " << i << " and " << j << " could join";
            }
    }
}

// Taking many rectangles away at once leaves exactly the cells that taking them away one by one
// leaves: overlapping and touching rectangles, rectangles partly or wholly outside the region,
// empty ones, few (one by one) and many (the sweep), from regions of one or many rectangles.
TEST(Region, SubtractingManyRectanglesAtOnceLeavesTheCellsOfOneByOne) {
    std::mt19937 rng(66);
    auto randomRect = [&rng](int maxSide) {
        int l = static_cast<int>(rng() % (kSide + 8)) - 4, t = static_cast<int>(rng() % (kSide + 8)) - 4;
        return RECT{l, t, l + static_cast<int>(rng() % maxSide), t + static_cast<int>(rng() % maxSide)};
    };
    struct Start {
        const char* name;
        std::vector<RECT> unions;
    };
    std::vector<Start> starts{{"one full rectangle", {RECT{0, 0, kSide, kSide}}},
                              {"one rectangle inside", {RECT{6, 9, 40, 31}}}};
    Start grid{"a grid of cells", {}};
    for (int i = 0; i < 64; ++i)
        grid.unions.push_back(RECT{(i % 8) * 6, (i / 8) * 6, (i % 8) * 6 + 5, (i / 8) * 6 + 5});
    starts.push_back(grid);
    for (int n = 0; n < 4; ++n) {
        Start mixed{"random overlapping rectangles", {}};
        for (int i = 0; i < 40; ++i) mixed.unions.push_back(randomRect(20));
        starts.push_back(mixed);
    }
    for (const Start& start : starts) {
        for (std::size_t count :
             {std::size_t{0}, std::size_t{3}, std::size_t{9}, std::size_t{60}, std::size_t{400}}) {
            SCOPED_TRACE(std::string(start.name) + ", rectangles taken away: " + std::to_string(count));
            for (int round = 0; round < 3; ++round) {
                Region base;
                for (const RECT& r : start.unions) base.Union(r);
                std::vector<RECT> cuts;
                for (std::size_t i = 0; i < count; ++i) cuts.push_back(randomRect(round == 0 ? 4 : 14));
                if (count >= 60) {
                    // Touching neighbours in a row and a column, and one that misses the region.
                    cuts[0] = RECT{10, 20, 14, 22};
                    cuts[1] = RECT{14, 20, 18, 22};
                    cuts[2] = RECT{30, 2, 33, 10};
                    cuts[3] = RECT{30, 10, 33, 12};
                    cuts[4] = RECT{200, 200, 210, 210};
                }
                Region one = base, all = base;
                for (const RECT& r : cuts) one.Subtract(r);
                all.SubtractAll(cuts);
                std::string faultOne, faultAll;
                Cells wantCells = CellsOf(one, faultOne);
                Cells gotCells = CellsOf(all, faultAll);
                ASSERT_EQ(faultOne, "");
                ASSERT_EQ(faultAll, "");
                ASSERT_EQ(gotCells, wantCells) << "round " << round;
                EXPECT_TRUE(all == one);
            }
        }
    }
}

TEST(Region, TouchingRectanglesOfOneRowOrColumnCompactToOne) {
    struct Row {
        const char* name;
        std::vector<RECT> parts;
    };
    const Row rows[] = {
        {"left to right", {{0, 0, 5, 4}, {5, 0, 9, 4}, {9, 0, 20, 4}}},
        {"right to left", {{9, 0, 20, 4}, {5, 0, 9, 4}, {0, 0, 5, 4}}},
        {"top to bottom", {{2, 0, 8, 3}, {2, 3, 8, 7}, {2, 7, 8, 40}}},
        {"a block of four", {{0, 0, 4, 4}, {4, 4, 8, 8}, {4, 0, 8, 4}, {0, 4, 4, 8}}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        Region g;
        for (const RECT& r : row.parts) g.Union(r);
        g.Compact();
        ASSERT_EQ(g.Rects().size(), 1u);
        RECT box = g.Bounds();
        EXPECT_EQ(g.Rects()[0].left, box.left);
        EXPECT_EQ(g.Rects()[0].top, box.top);
        EXPECT_EQ(g.Rects()[0].right, box.right);
        EXPECT_EQ(g.Rects()[0].bottom, box.bottom);
    }
}

// Unions decide by comparing edges, also at the ends of the coordinate range: what is covered
// already adds nothing, what is not is added in full, and a rectangle that only touches another
// is not taken for one that overlaps it.
TEST(Region, UnionsAtTheEndsOfTheCoordinateRange) {
    constexpr int kMin = std::numeric_limits<int>::min(), kMax = std::numeric_limits<int>::max();
    struct Probe {
        int x, y;
        bool in;
    };
    struct Union {
        const char* name;
        std::vector<RECT> parts;
        std::size_t rects;  // in the list after the unions, where that matters (0: any number)
        std::vector<Probe> probes;
    };
    const Union unions[] = {
        {"inside one reaching the lowest edge",
         {{kMin, kMin, 0, 0}, {-5, -5, -1, -1}},
         1,
         {{kMin, kMin, true}, {-1, -1, true}, {0, 0, false}}},
        {"reaching the lowest edge over a small one",
         {{0, 0, 5, 5}, {kMin, 0, 10, 10}},
         0,
         {{kMin, 0, true}, {-1, 9, true}, {9, 9, true}, {10, 0, false}, {2, 2, true}}},
        {"reaching the lowest edge out of a larger one",
         {{-5, 0, 10, 10}, {kMin, 0, 5, 5}},
         0,
         {{kMin, 0, true}, {-6, 4, true}, {-6, 5, false}, {9, 9, true}}},
        {"reaching the highest edge over a small one",
         {{0, 0, 5, 5}, {0, 0, kMax, 1}},
         0,
         {{kMax - 1, 0, true}, {4, 4, true}, {5, 1, false}}},
        {"the whole range over a small one",
         {{3, 3, 4, 4}, {kMin, kMin, kMax, kMax}},
         0,
         {{kMin, kMin, true}, {kMax - 1, kMax - 1, true}, {3, 3, true}}},
        {"touching on the right",
         {{0, 0, 5, 5}, {5, 0, 9, 5}},
         2,
         {{4, 0, true}, {5, 0, true}, {9, 0, false}}},
        {"touching below", {{0, 0, 5, 5}, {0, 5, 5, 9}}, 2, {{0, 4, true}, {0, 5, true}, {0, 9, false}}},
    };
    for (const Union& u : unions) {
        SCOPED_TRACE(u.name);
        Region g;
        for (const RECT& r : u.parts) g.Union(r);
        if (u.rects != 0) {
            EXPECT_EQ(g.Rects().size(), u.rects);
        }
        for (const Probe& p : u.probes)
            EXPECT_EQ(g.Contains(win::POINT{p.x, p.y}), p.in) << p.x << "," << p.y;
        // No two rectangles overlap.
        for (std::size_t i = 0; i < g.Rects().size(); ++i)
            for (std::size_t j = i + 1; j < g.Rects().size(); ++j)
                EXPECT_TRUE(win::detail::RectEmpty(win::detail::RectIntersect(g.Rects()[i], g.Rects()[j])));
    }
}

}  // namespace
