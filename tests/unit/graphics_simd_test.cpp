// Every vectorised kernel against the plain reference, on random pixels,
// lengths and parameters, and whole random draw sequences run through each
// kernel level with the results compared byte for byte.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <random>
#include <vector>

#include "platform/graphics/draw_kernels.h"
#include "platform/graphics/graphics.h"

using namespace qarn;
using draw::KernelLevel;

namespace {

// Sse2 is taken as given, while Avx2 is added only if the machine supports it, so running its
// kernels cannot hit an unknown instruction. On other machines the tests cover fewer levels.
std::vector<KernelLevel> vectorLevels() {
    std::vector<KernelLevel> levels = {KernelLevel::Sse2};
    if (draw::kernelLevelSupported(KernelLevel::Avx2)) levels.push_back(KernelLevel::Avx2);
    return levels;
}

// The vector levels and the reference itself.
std::vector<KernelLevel> allLevels() {
    // The reference belongs in tests whose expected result comes from a different routine, such as
    // the inside sampler against the plain sampler; there its own kernel can be wrong as well.
    std::vector<KernelLevel> levels = vectorLevels();
    levels.push_back(KernelLevel::Reference);
    return levels;
}

std::vector<uint32_t> randomPixels(std::mt19937& rng, size_t n) {
    std::vector<uint32_t> v(n);
    // About one pixel in six is fully transparent and one in six opaque; the rest keep a random
    // alpha. Purely random alphas would hit 0 or 255 too rarely to exercise those edges.
    std::uniform_int_distribution<int> kind(0, 5);
    for (auto& p : v) {
        p = rng();
        int k = kind(rng);
        if (k == 0) p &= 0x00FFFFFFu;          // fully transparent
        else if (k == 1) p |= 0xFF000000u;     // opaque
    }
    return v;
}

// A source of up to 201 x 121 pixels (a view of a wider picture) and a
// turned row across it, starting and reaching outside it on every side;
// every fourth row takes long steps, every fifth keeps one source height.
struct TurnedRow {
    std::vector<uint32_t> pixels;
    // The view points into `pixels`. Moving the struct keeps that buffer, but a copy would still
    // point at the buffer of the original.
    draw::SourceView view;
    // Position and step in 16.16 fixed point, 65536 to a source pixel. They are 64 bits wide so
    // that start plus many steps stays exact.
    int64_t u, v, du, dv;
};

TurnedRow randomTurnedRow(std::mt19937& rng, int trial) {
    TurnedRow r;
    // Both sides are at least 2, the smallest source in which a bilinear sample can have all four
    // neighbours inside.
    const int w = 2 + static_cast<int>(rng() % 200), h = 2 + static_cast<int>(rng() % 120);
    // Up to four unused pixels end each row, so a sampler that steps by width instead of pitch
    // reads wrong rows.
    const int pitch = w + static_cast<int>(rng() % 5);
    r.pixels = randomPixels(rng, static_cast<size_t>(pitch) * h);
    r.view = {r.pixels.data(), w, h, pitch};
    // The start lies from one width before the source to one width past its end, and likewise for
    // the height: with w = 10, from -10 up to just under 20 pixels.
    r.u = static_cast<int64_t>(rng() % (w * 3 * 65536)) - w * 65536;
    r.v = static_cast<int64_t>(rng() % (h * 3 * 65536)) - h * 65536;
    // Long steps reach 4 pixels a sample and soon leave the source; the usual quarter pixel keeps
    // many rows inside long enough to fill vector blocks.
    const int64_t range = (trial % 4 == 0) ? 4 * 65536 : 65536 / 4;
    r.du = static_cast<int64_t>(rng() % (2 * range)) - range;
    r.dv = (trial % 5 == 0) ? 0 : static_cast<int64_t>(rng() % (2 * range)) - range;
    return r;
}

} // namespace

TEST(GraphicsSimd, ComposeMatchesReference) {
    // The seed is fixed, so a failure at some level and trial comes back on the next run with the
    // same set of levels.
    std::mt19937 rng(1);
    for (KernelLevel level : vectorLevels()) {
        const auto& k = draw::kernels(level);
        for (int trial = 0; trial < 3000; ++trial) {
            // Lengths from 0 to 40 cover empty rows, rows shorter than a vector, and leftovers
            // after whole vectors.
            const int n = static_cast<int>(rng() % 41);
            auto src = randomPixels(rng, n);
            auto dst = randomPixels(rng, n);
            std::vector<uint8_t> weights(n);
            for (auto& w : weights) w = static_cast<uint8_t>(rng());
            draw::ComposeParams p;
            p.op = static_cast<draw::BlendOp>(rng() % 3);
            p.useSourceAlpha = rng() & 1;
            p.bright = rng() & 1;
            p.brightB = static_cast<uint8_t>(rng());
            p.brightG = static_cast<uint8_t>(rng());
            p.brightR = static_cast<uint8_t>(rng());
            // Half of the trials take a weight from the ends or the middle of the range, where
            // rounding and shortcuts are most likely to differ.
            const uint8_t edge[] = {0, 1, 127, 128, 254, 255};
            p.weight = (rng() & 1) ? edge[rng() % 6] : static_cast<uint8_t>(rng());
            // A null pointer means that only p.weight applies; otherwise each pixel has a weight
            // of its own as well.
            const bool useWeights = rng() & 1;
            // Composing reads the target as well as writing it, so both sides must start from
            // equal copies. The copies are renewed before each of the kernels below.
            auto expect = dst, got = dst;
            draw::ref::compose(expect.data(), src.data(), useWeights ? weights.data() : nullptr, n, p);
            k.compose(got.data(), src.data(), useWeights ? weights.data() : nullptr, n, p);
            ASSERT_EQ(expect, got) << "level " << int(level) << " trial " << trial;
            expect = dst;
            got = dst;
            draw::ref::copyOpaque(expect.data(), src.data(), n);
            k.copyOpaque(got.data(), src.data(), n);
            ASSERT_EQ(expect, got);
            // The flag is passed to both sides alike, so both settings of blendOver are compared.
            const bool keep = rng() & 1;
            expect = dst;
            got = dst;
            draw::ref::blendOver(expect.data(), src.data(), n, keep);
            k.blendOver(got.data(), src.data(), n, keep);
            ASSERT_EQ(expect, got) << "blendOver trial " << trial;
        }
    }
}

TEST(GraphicsSimd, BilinearSamplerMatchesReference) {
    std::mt19937 rng(2);
    for (KernelLevel level : vectorLevels()) {
        const auto& k = draw::kernels(level);
        for (int trial = 0; trial < 2000; ++trial) {
            // Sources may be a single pixel wide or high, where neighbours fall outside and have
            // to be clamped to the edge.
            const int w = 1 + static_cast<int>(rng() % 19), h = 1 + static_cast<int>(rng() % 13);
            auto pixels = randomPixels(rng, static_cast<size_t>(w) * h);
            draw::SourceView view{pixels.data(), w, h, w};
            const int n = static_cast<int>(rng() % 150);
            // Start and steps reach well outside the source on every side.
            int64_t u = static_cast<int64_t>(rng() % (w * 3 * 65536)) - w * 65536;
            int64_t v = static_cast<int64_t>(rng() % (h * 3 * 65536)) - h * 65536;
            // Steps run from -2 to just under 2 pixels, so rows are walked backwards as well as
            // forwards and pixels are skipped as well as repeated.
            int64_t du = static_cast<int64_t>(rng() % (4 * 65536)) - 2 * 65536;
            int64_t dv = static_cast<int64_t>(rng() % (4 * 65536)) - 2 * 65536;
            if (trial % 3 == 0) dv = 0; // rows at one source height
            std::vector<uint32_t> expect(n), got(n);
            draw::ref::sampleBilinear(expect.data(), n, view, u, v, du, dv);
            k.sampleBilinear(got.data(), n, view, u, v, du, dv);
            ASSERT_EQ(expect, got) << "trial " << trial;
        }
    }
}

// Rows that stay clear of the edges (the unclamped sampler), and rows that
// cross them on sources large enough for the vector paths' inside blocks,
// bilinear and nearest.
TEST(GraphicsSimd, InsideRowsMatchTheReferenceSampler) {
    std::mt19937 rng(4);
    for (KernelLevel level : allLevels()) {
        const auto& k = draw::kernels(level);
        // Counts the rows long enough for a block of eight. Without it the test could pass while
        // hardly ever reaching the block code.
        int insideRows = 0;
        for (int trial = 0; trial < 1000; ++trial) {
            const TurnedRow row = randomTurnedRow(rng, trial);
            const draw::SourceView& view = row.view;
            const int w = view.width, h = view.height;
            const int64_t u = row.u, v = row.v, du = row.du, dv = row.dv;
            const int n = static_cast<int>(rng() % 600);
            std::vector<uint32_t> expect(n), got(n);
            // The plain sampler handles the whole row, edges included, so its result serves twice:
            // for the full row here and, from k0 on, for the inside part below.
            draw::ref::sampleBilinear(expect.data(), n, view, u, v, du, dv);
            k.sampleBilinear(got.data(), n, view, u, v, du, dv);
            ASSERT_EQ(expect, got) << "level " << int(level) << " trial " << trial;
            std::vector<uint32_t> nearestExpect(n), nearestGot(n);
            draw::ref::sampleNearest(nearestExpect.data(), n, view, u, v, du, dv);
            k.sampleNearest(nearestGot.data(), n, view, u, v, du, dv);
            ASSERT_EQ(nearestExpect, nearestGot) << "nearest, level " << int(level) << " trial " << trial;
            // The limits go in as the whole row and come back narrowed, both ends inclusive. No
            // inside sample shows as k1 < k0, which is also how a row with n = 0 starts out.
            int64_t k0 = 0, k1 = n - 1;
            draw::insideSpan(u, v, du, dv, w, h, k0, k1);
            if (k1 < k0) continue;
            // The span is exact: every sample in it has all four neighbours
            // inside, and the ones just outside it do not.
            auto inside = [&](int64_t i) {
                // Taking off half a pixel (32768) gives the upper left of the four neighbours, and
                // the shift rounds down for negative values too. With w = 10 the last good x is 8,
                // which uses columns 8 and 9; u = 9.5 pixels gives x = 9 and is outside, and u
                // just under half a pixel gives -1.
                const int64_t x = (u + i * du - 32768) >> 16, y = (v + i * dv - 32768) >> 16;
                return x >= 0 && x <= w - 2 && y >= 0 && y <= h - 2;
            };
            ASSERT_TRUE(inside(k0) && inside(k1)) << trial;
            // A span that is too short would still sample correctly but waste the fast path, so
            // its neighbours are checked too. At the end of the row there is no neighbour to
            // check.
            if (k0 > 0) {
                ASSERT_FALSE(inside(k0 - 1)) << trial;
            }
            if (k1 < n - 1) {
                ASSERT_FALSE(inside(k1 + 1)) << trial;
            }
            const int m = static_cast<int>(k1 - k0 + 1);
            insideRows += m >= 8;
            std::vector<uint32_t> part(m);
            // This sampler does no clamping, so it may be given only the span. Its start is moved
            // on by k0 whole steps; in integers that is exact, so the samples must equal those of
            // the full row from k0.
            k.sampleBilinearInside(part.data(), m, view, u + k0 * du, v + k0 * dv, du, dv);
            ASSERT_TRUE(std::equal(part.begin(), part.end(), expect.begin() + k0))
                << "inside, level " << int(level) << " trial " << trial;
        }
        EXPECT_GT(insideRows, 100); // the block path ran
    }
}

// The inside sampler with the blend fused in equals sampling into a row and
// composing it with the reference, for every blend, the blend parameter's
// edges, brightness on and off, with and without source alpha, and lengths
// around the blocks of eight; the pixels either side of the row stay as
// they were.
TEST(GraphicsSimd, FusedInsideComposeMatchesSampleThenCompose) {
    std::mt19937 rng(5);
    const uint8_t edges[] = {0, 1, 128, 254, 255};
    for (KernelLevel level : allLevels()) {
        const auto& k = draw::kernels(level);
        int fusedRows = 0;
        for (int trial = 0; trial < 1500; ++trial) {
            const TurnedRow row = randomTurnedRow(rng, trial);
            const draw::SourceView& view = row.view;
            const int w = view.width, h = view.height;
            const int64_t u = row.u, v = row.v, du = row.du, dv = row.dv;
            // The span is found first and the row is then cut to it, because the fused kernel has
            // no clamping either.
            int64_t k0 = 0, k1 = static_cast<int64_t>(rng() % 400);
            draw::insideSpan(u, v, du, dv, w, h, k0, k1);
            if (k1 < k0) continue;
            const int n = static_cast<int>(k1 - k0 + 1);
            const int64_t us = u + k0 * du, vs = v + k0 * dv;
            draw::ComposeParams p;
            // Three trials in four use the alpha blend, the one counted in fusedRows; the fourth
            // takes any of the three blends.
            p.op = (trial % 4 == 3) ? static_cast<draw::BlendOp>(rng() % 3) : draw::BlendOp::Alpha;
            // Weight, brightness and source alpha change at different rates, every 1, 5 and 10
            // trials, so 5 * 2 * 3 = 30 trials run through all their combinations. Trial 17, for
            // example, has weight 128, brightness on and source alpha on. Every eleventh trial
            // swaps in a random weight.
            p.weight = edges[trial % 5];
            if (trial % 11 == 10) p.weight = static_cast<uint8_t>(rng());
            p.bright = (trial / 5) % 2 == 1;
            p.useSourceAlpha = (trial / 10) % 3 != 0;
            p.brightB = static_cast<uint8_t>(rng());
            p.brightG = static_cast<uint8_t>(rng());
            p.brightR = static_cast<uint8_t>(rng());
            // Every seventh trial sets all three brightness levels to 255, an edge that random
            // bytes would almost never give together.
            if (trial % 7 == 0) p.brightB = p.brightG = p.brightR = 255;
            std::vector<uint32_t> samples(n);
            draw::ref::sampleBilinear(samples.data(), n, view, us, vs, du, dv);
            // The row with three guard pixels either side.
            auto target = randomPixels(rng, static_cast<size_t>(n) + 6);
            // Three extra pixels lie before the row and three after it. Both copies start the same
            // and are compared whole, so a write outside the row shows up as a difference.
            auto expect = target, got = target;
            draw::ref::compose(expect.data() + 3, samples.data(), nullptr, n, p);
            k.sampleBilinearInsideCompose(got.data() + 3, n, view, us, vs, du, dv, p);
            ASSERT_EQ(expect, got) << "level " << int(level) << " trial " << trial << " n " << n
                                   << " weight " << int(p.weight) << " bright " << p.bright;
            // Counts alpha rows that hold at least one block of eight and do not end on a block
            // boundary: n = 11 counts, since 3 pixels are left over, while 8, 16 and 5 do not.
            fusedRows += n >= 8 && n % 8 != 0 && p.op == draw::BlendOp::Alpha;
        }
        EXPECT_GT(fusedRows, 100); // blocks and a moved-back last block ran
    }
}

TEST(GraphicsSimd, StretchRowsMatchTheBilinearSampler) {
    std::mt19937 rng(3);
    for (KernelLevel level : allLevels()) {
        const auto& k = draw::kernels(level);
        for (int trial = 0; trial < 1500; ++trial) {
            // Sources go down to one pixel, so both taps of a sample can fall on the same clamped
            // column.
            const int w = 1 + static_cast<int>(rng() % 40), h = 1 + static_cast<int>(rng() % 9);
            auto pixels = randomPixels(rng, static_cast<size_t>(w) * h);
            draw::SourceView view{pixels.data(), w, h, w};
            const int n = static_cast<int>(rng() % 50);
            int64_t u = static_cast<int64_t>(rng() % (w * 3 * 65536)) - w * 65536;
            int64_t v = static_cast<int64_t>(rng() % (h * 3 * 65536)) - h * 65536;
            // Steps up to 3 pixels either way cover enlarging, shrinking and mirrored rows.
            int64_t du = static_cast<int64_t>(rng() % (6 * 65536)) - 3 * 65536;
            std::vector<int32_t> x0(n), weights(n);
            // Room for four channels of every source column and of one more; the row kernels need
            // it as working space.
            std::vector<int16_t> scratch((w + 1) * 4);
            // The taps depend only on the horizontal start, step and width, not on the row. That
            // is why they are worked out once and serve both stretch kernels below.
            draw::ref::stretchTaps(u, du, n, w, x0.data(), weights.data());
            std::vector<uint32_t> expect(n), got(n);
            // A vertical step of 0 makes the general sampler walk a single source height, which is
            // what a stretched row is.
            draw::ref::sampleBilinear(expect.data(), n, view, u, v, du, 0);
            // The height v goes in unclamped and may lie outside the source, so the kernel must
            // clamp the rows just as the sampler does.
            k.bilinearStretchRow(got.data(), n, view, v, x0.data(), weights.data(), scratch.data());
            ASSERT_EQ(expect, got) << "level " << int(level) << " trial " << trial;
            // The same samples blended straight into a row (guard pixels
            // either side), as the compose of the sampled row.
            draw::ComposeParams p;
            p.op = trial % 4 == 3 ? static_cast<draw::BlendOp>(rng() % 3) : draw::BlendOp::Alpha;
            // Every third trial uses full weight and the others a random one; brightness is on in
            // every second trial and source alpha off in every fifth.
            p.weight = trial % 3 == 0 ? 255 : static_cast<uint8_t>(rng());
            p.useSourceAlpha = trial % 5 != 0;
            p.bright = trial % 2 == 1;
            p.brightB = static_cast<uint8_t>(rng());
            p.brightG = static_cast<uint8_t>(rng());
            p.brightR = static_cast<uint8_t>(rng());
            auto row = randomPixels(rng, static_cast<size_t>(n) + 6);
            auto blended = row;
            // The blending kernel gets its own row buffer beside the scratch space; only the
            // target row is compared afterwards.
            std::vector<uint32_t> buffer(n);
            // Uses the row sampled by the reference above, so a wrong sample and a wrong blend
            // would both show in the comparison.
            draw::ref::compose(row.data() + 3, expect.data(), nullptr, n, p);
            k.bilinearStretchRowCompose(blended.data() + 3, n, view, v, x0.data(), weights.data(),
                                        scratch.data(), buffer.data(), p);
            ASSERT_EQ(row, blended) << "level " << int(level) << " trial " << trial << " blended";
        }
    }
}

TEST(GraphicsSimd, DivideBy255IsExactAndHasItsOneMultiplyForm) {
    // 65025 is 255 * 255, the largest product of two bytes, so the loop covers every value such a
    // product can take.
    for (uint32_t x = 0; x <= 65025; ++x) {
        // 255 is odd, so no value lies exactly halfway and adding 127 rounds to the nearest: 127
        // gives 254 / 255 = 0 and 128 gives 255 / 255 = 1.
        ASSERT_EQ((x + 127) / 255, draw::div255(x)) << x; // round(x / 255)
        const uint32_t t = x + 128;
        // The same edge in this form: x = 127 gives 255 * 257 = 65535, which shifts to 0, and x =
        // 128 gives 256 * 257 = 65792, which shifts to 1. The largest product is about 16.7
        // million and fits 32 bits.
        ASSERT_EQ((t * 257) >> 16, draw::div255(x)) << x;
    }
}

namespace {

// One random operation applied identically to several Graphics objects.
struct RandomDraws {
    // Every random number is drawn before the loop over the objects. Drawing inside that loop
    // would hand each object different arguments and make the comparison meaningless.
    std::mt19937 rng;
    std::vector<Graphics*> all;
    std::vector<int> graphics; // same handles in every object
    int rule = -1;

    // Ranges from -extent to twice the extent, so about a third of the values fall inside: for 40,
    // from -40 to 80.
    int pos(int extent) { return static_cast<int>(rng() % (3 * extent + 1)) - extent; }

    // Must run before step(), which picks from `graphics` and takes a remainder by its size. Each
    // object gets the same calls in the same order, and that keeps the handles equal.
    void setUp(int tw, int th) {
        for (Graphics* g : all) g->resize(tw, th);
        for (int i = 0; i < 4; ++i) {
            const int w = 1 + static_cast<int>(rng() % 48), h = 1 + static_cast<int>(rng() % 40);
            auto pixels = randomPixels(rng, static_cast<size_t>(w) * h);
            // Of the four graphics, number 0 is the rule graphic, number 1 also serves as a draw
            // target in step(), and number 3 is made without alpha.
            const bool alpha = i != 3;
            int handle = -1;
            for (Graphics* g : all) {
                int img = g->makeImage(w, h, alpha);
                std::copy(pixels.begin(), pixels.end(), reinterpret_cast<uint32_t*>(g->imagePixels(img)));
                // Only the handle from the last object is kept; it stands for all of them because
                // their creation order is the same.
                handle = (i == 0) ? g->makeRuleGraphicFromImage(img) : g->makeGraphicFromImage(img);
            }
            graphics.push_back(handle);
        }
        rule = graphics[0];
        // A random background gives every target pixel a different value, so blends that read the
        // target wrongly show up. It is drawn without transparency to cover the buffer fully.
        auto back = randomPixels(rng, static_cast<size_t>(tw) * th);
        for (Graphics* g : all) {
            int img = g->makeImage(tw, th, false);
            std::copy(back.begin(), back.end(), reinterpret_cast<uint32_t*>(g->imagePixels(img)));
            int bg = g->makeGraphicFromImage(img);
            g->draw(0, 0, bg, false);
            g->deleteGraphic(bg);
        }
    }

    void step(int tw, int th) {
        const BlendMode mode = static_cast<BlendMode>(rng() % 4);
        const uint8_t edge[] = {0, 1, 128, 254, 255};
        // One step in three takes the parameter from the edges, the others any value from 0 to
        // 255.
        const int param = (rng() % 3 == 0) ? edge[rng() % 5] : static_cast<int>(rng() % 256);
        const bool bright = rng() % 3 == 0;
        const int br = rng() % 256, bg = rng() % 256, bb = rng() % 256;
        const bool bilinear = rng() & 1, trans = rng() & 1;
        const int gr = graphics[rng() % graphics.size()];
        const int kind = static_cast<int>(rng() % 9);
        int a[12];
        // For the quad these numbers are corner points, so they spread over the target's width.
        // For the other draws they are mostly source rectangles or centres, so 40, about the size
        // of the pictures, is enough.
        for (int& v : a) v = pos(kind == 5 ? tw : 40);
        const double angle = (static_cast<int>(rng() % 2000) - 1000) / 100.0;
        // The size runs from 0.1 to 4.09, and one draw in eight has a negative scale.
        const double scale = (rng() % 400 + 10) / 100.0 * ((rng() & 7) ? 1 : -1);
        const bool toGraphic = rng() % 5 == 0;
        int x[4] = {pos(tw), pos(th), pos(tw), pos(th)};
        const uint32_t colour = rng() & 0xFFFFFF;
        for (Graphics* g : all) {
            g->setBlendMode(mode, param);
            g->setDrawBright(bright ? br : 255, bright ? bg : 255, bright ? bb : 255);
            g->setBilinear(bilinear);
            // `gr` may be this very graphic, so drawing a graphic into itself is compared too.
            if (toGraphic) g->setDrawTarget(graphics[1]);
            switch (kind) {
            case 0: g->draw(x[0], x[1], gr, trans); break;
            case 1: g->drawRect(x[0], x[1], a[0], a[1], a[2], a[3], gr, trans); break;
            case 2: g->drawStretched(x[0], x[1], x[2], x[3], gr, trans); break;
            case 3: g->drawRectStretched(x[0], x[1], x[2], x[3], a[0], a[1], a[2], a[3], gr, trans); break;
            case 4: g->drawRotated(x[0] + 0.25, x[1] - 0.5, a[0] / 2.0, a[1] / 3.0, scale, angle, gr, trans); break;
            // The remainder keeps its sign, so the y values stay between -(th - 1) and th - 1
            // while the x values may lie far outside.
            case 5: g->drawQuad(a[0], a[1] % th, a[2], a[3] % th, a[4], a[5] % th, a[6], a[7] % th, gr, trans); break;
            // The two last arguments run from 0 to 120 and from -39 to 80, so values of zero and
            // below are passed as well.
            case 6: g->drawRule(x[0], x[1], gr, trans, rule, a[0] + 40, a[1] % 80 + 1); break;
            case 7: g->drawBox(x[0], x[1], x[2], x[3], colour, a[0] & 1); break;
            default: g->drawRotated(x[0], x[1], scale, angle, gr, trans); break;
            }
            // Puts the back buffer in place again, so a step that does not ask for the graphic
            // draws to the screen.
            g->setDrawTargetBackBuffer();
        }
    }
};

} // namespace

TEST(GraphicsSimd, RandomDrawSequencesMatchReference) {
    for (KernelLevel level : vectorLevels()) {
        for (int round = 0; round < 12; ++round) {
            Graphics reference, vector;
            reference.setKernelLevel(KernelLevel::Reference);
            vector.setKernelLevel(level);
            // The values fill the members in the order they are declared: generator, objects, an
            // empty handle list, no rule graphic. Each round has its own seed.
            RandomDraws r{std::mt19937(100 + round), {&reference, &vector}, {}, -1};
            // Sizes grow from 20 x 15 to 119 x 70, so row lengths fall on and off the vector
            // widths.
            const int tw = 20 + round * 9, th = 15 + round * 5;
            r.setUp(tw, th);
            for (int i = 0; i < 150; ++i) {
                r.step(tw, th);
                // Comparing after each step names the first draw that differs; later draws would
                // build on the wrong pixels and hide the cause.
                ASSERT_EQ(0, std::memcmp(reference.backBuffer(), vector.backBuffer(),
                                         sizeof(uint32_t) * tw * th))
                    << "level " << int(level) << " round " << round << " step " << i;
                // The graphic that serves as a second target is compared as well, since draws into
                // it leave the back buffer alone.
                const Surface* a = reference.graphicSurface(r.graphics[1]);
                const Surface* b = vector.graphicSurface(r.graphics[1]);
                ASSERT_EQ(a->pixels, b->pixels) << "graphic target, step " << i;
            }
        }
    }
}

// Turned and scaled draws of pictures larger than the target, at random
// angles, scales and positions (partly or wholly outside), into the back
// buffer and into a smaller graphic as the target (clipped on every side),
// for the blend parameter's edges, with and without brightness.
TEST(GraphicsSimd, RandomRotationsMatchReference) {
    for (KernelLevel level : vectorLevels()) {
        Graphics reference(160, 120), vector(160, 120);
        reference.setKernelLevel(KernelLevel::Reference);
        vector.setKernelLevel(level);
        std::mt19937 rng(7);
        int picture = -1, target = -1;
        const int pw = 211, ph = 157;
        auto pixels = randomPixels(rng, static_cast<size_t>(pw) * ph);
        for (Graphics* g : {&reference, &vector}) {
            int img = g->makeImage(pw, ph, true);
            std::copy(pixels.begin(), pixels.end(), reinterpret_cast<uint32_t*>(g->imagePixels(img)));
            picture = g->makeGraphicFromImage(img);
            // The variables are set twice, with the same handles, because both objects create
            // their images and graphics in the same order.
            target = g->makeGraphic(97, 61, true);
        }
        for (int i = 0; i < 600; ++i) {
            // Positions fall on whole and half pixels, from -100 to 249.5 across and from -80 to
            // 169.5 down.
            const double x = static_cast<int>(rng() % 700) / 2.0 - 100, y = static_cast<int>(rng() % 500) / 2.0 - 80;
            const double angle = (static_cast<int>(rng() % 20000) - 10000) / 1000.0;
            const double scale = (rng() % 500 + 5) / 100.0 * ((rng() & 7) ? 1 : -1);
            const bool bilinear = rng() % 4 != 0, toGraphic = rng() % 4 == 0;
            // The blend parameter's edges, then any; mostly the alpha blend
            // (sampled straight into the target), sometimes the others.
            const int edges[] = {0, 1, 128, 254, 255};
            // Even draws walk through the five edges in turn, so ten draws use each once: draw 4
            // takes edges[2] = 128.
            const int param = i % 2 == 0 ? edges[(i / 2) % 5] : static_cast<int>(rng() % 256);
            const BlendMode mode = i % 5 == 4 ? static_cast<BlendMode>(rng() % 4) : BlendMode::Alpha;
            const bool bright = (i / 10) % 2 == 1;
            const int br = rng() % 256, bg = rng() % 256, bb = rng() % 256;
            // Now and then wholly off the target.
            const double offX = i % 23 == 0 ? 3000.0 : 0.0, offY = i % 29 == 0 ? -2500.0 : 0.0;
            for (Graphics* g : {&reference, &vector}) {
                g->setBilinear(bilinear);
                g->setBlendMode(mode, param);
                g->setDrawBright(bright ? br : 255, bright ? bg : 255, bright ? bb : 255);
                if (toGraphic) g->setDrawTarget(target);
                // Every third draw ignores transparency.
                g->drawRotated(x + offX, y + offY, scale, angle, picture, i % 3 != 0);
                g->setDrawTargetBackBuffer();
            }
            // Both targets are compared after every draw, whichever was drawn to, so a write to
            // the wrong one is caught too.
            ASSERT_EQ(0, std::memcmp(reference.backBuffer(), vector.backBuffer(), sizeof(uint32_t) * 160 * 120))
                << "level " << int(level) << " draw " << i;
            ASSERT_EQ(reference.graphicSurface(target)->pixels, vector.graphicSurface(target)->pixels)
                << "level " << int(level) << " draw " << i;
        }
    }
}

// Large turned draws sample through per-tile copies of the source: the
// result must be the draw without them, at every level, for turns steep and
// shallow, growing and shrinking, partly off the target, for every blend.
TEST(GraphicsSimd, TiledRotationsMatchUntiledOnes) {
    std::mt19937 rng(11);
    const int pw = 420, ph = 300, tw = 360, th = 250;
    // Picture and background are made once, outside the level loop, and so are the same for every
    // level. The generator runs on, so each level gets random draws of its own.
    const auto pixels = randomPixels(rng, static_cast<size_t>(pw) * ph);
    const auto back = randomPixels(rng, static_cast<size_t>(tw) * th);
    for (KernelLevel level : allLevels()) {
        Graphics untiled(tw, th), tiled(tw, th);
        untiled.setKernelLevel(KernelLevel::Reference);
        // The expected side differs in two ways at once: plain kernels and no tiles. The Reference
        // level in the loop leaves the tiles as the only difference.
        untiled.setRotationTiles(false);
        tiled.setKernelLevel(level);
        int picture = -1;
        for (Graphics* g : {&untiled, &tiled}) {
            int img = g->makeImage(pw, ph, true);
            std::copy(pixels.begin(), pixels.end(), reinterpret_cast<uint32_t*>(g->imagePixels(img)));
            picture = g->makeGraphicFromImage(img);
            int bimg = g->makeImage(tw, th, false);
            std::copy(back.begin(), back.end(), reinterpret_cast<uint32_t*>(g->imagePixels(bimg)));
            int bg = g->makeGraphicFromImage(bimg);
            // The mode is set first so that the background is laid down unblended and both buffers
            // start out equal.
            g->setBlendMode(BlendMode::None, 255);
            g->draw(0, 0, bg, false);
        }
        // The angles are radians: 0.004 is almost level and 3.14159 almost a half turn. Among the
        // scales, 0.3 shrinks and -1.1 is negative.
        const double angles[] = {0.3, -1.2, 2.5, 0.004, 3.14159, 0.8};
        const double scales[] = {1.2, 0.9, 2.7, 0.3, -1.1, 1.0};
        const BlendMode modes[] = {BlendMode::Alpha, BlendMode::Add, BlendMode::Sub, BlendMode::None};
        // The table's 36 pairs of angle and scale, then random ones.
        for (int i = 0; i < 96; ++i) {
            // i % 6 picks the angle and i / 6 the scale, so draw 7 uses -1.2 with 0.9. The later
            // angles cover a full turn in steps of 0.0001, with scales from 0.6 to 3.59.
            const double angle = i < 36 ? angles[i % 6] : (static_cast<int>(rng() % 62832) - 31416) / 10000.0;
            const double scale = i < 36 ? scales[(i / 6) % 6] : (rng() % 300 + 60) / 100.0;
            const double x = static_cast<int>(rng() % 500) - 70.5, y = static_cast<int>(rng() % 400) - 75.25;
            const int param = i % 3 == 0 ? 255 : static_cast<int>(rng() % 256);
            const bool bright = i % 4 == 1;
            for (Graphics* g : {&untiled, &tiled}) {
                g->setBilinear(true);
                // The four modes take turns draw by draw and use the full parameter on every third
                // draw, so over 12 draws each mode meets it once.
                g->setBlendMode(modes[i % 4], param);
                g->setDrawBright(bright ? 200 : 255, bright ? 90 : 255, bright ? 40 : 255);
                g->drawRotated(x, y, scale, angle, picture, i % 5 != 0);
            }
            ASSERT_EQ(0, std::memcmp(untiled.backBuffer(), tiled.backBuffer(), sizeof(uint32_t) * tw * th))
                << "level " << int(level) << " draw " << i;
        }
    }
}

TEST(GraphicsSimd, ByteLookupsMatchTheTable) {
    std::mt19937 rng(12);
    uint8_t table[256];
    for (uint8_t& t : table) t = static_cast<uint8_t>(rng());
    std::vector<uint8_t> in(300), out(300), want(300);
    // The first 256 inputs are every byte value once, so no table entry goes untested; the last 44
    // are random.
    for (int i = 0; i < 300; ++i) in[i] = static_cast<uint8_t>(i < 256 ? i : rng());
    for (int i = 0; i < 300; ++i) want[i] = table[in[i]];
    for (KernelLevel level : vectorLevels()) {
        // 31, 32 and 33 lie around a 32-byte vector; 0 must write nothing, and 300 leaves a tail
        // of 12 bytes.
        for (int n : {0, 1, 31, 32, 33, 256, 300}) {
            // Filled anew for each length, so bytes from n on must still read 0xA5. The check runs
            // over all 300 bytes to catch a kernel that writes past the end.
            std::fill(out.begin(), out.end(), 0xA5);
            draw::kernels(level).lookupBytes(out.data(), in.data(), n, table);
            for (int i = 0; i < 300; ++i)
                ASSERT_EQ(i < n ? want[i] : 0xA5, out[i]) << "level " << int(level) << " n " << n << " at " << i;
        }
    }
}
