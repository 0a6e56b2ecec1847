// The arithmetic of the transitions: progress per frame, strip and radius
// values, rule borders and alphas, the generated mask patterns and the
// shake offsets. No engine state; transitions.cpp applies them.
#include <algorithm>
#include <cstring>

#include "platform/random.h"
#include "presentation/transitions.h"

namespace qarn {
namespace {

// Any speed outside 0..4 counts as 0, which keeps the five-entry speed tables within bounds.
int clampSpeed(int s) { return s >= 0 && s <= 4 ? s : 0; }

bool isBlinds(int effect) { return effect >= 11 && effect <= 14; }
bool isIris(int effect) { return effect == 17 || effect == 18; }

// The fall per step of the fades and rule dissolves 1-10 (0: not one of them).
int fixedFall(int effect) {
    switch (effect) {
    case 1: return 32;
    case 2: case 5: case 8: return 16;
    case 6: case 9: return 8;
    case 3: case 7: case 10: return 4;
    default: return 0;
    }
}

} // namespace

// Blinds and irises count up from 0, while fades, rule dissolves and generated masks count down
// from 255; advanceTransition moves p the same way.
int32_t transitionStartProgress(int effect) {
    if (isBlinds(effect) || isIris(effect)) return 0;
    if (fixedFall(effect) != 0 || maskPatternOf(effect) >= 0) return 255;
    return 0;
}

int transitionValue(int effect, int32_t p, int speed) {
    const int s = clampSpeed(speed);
    if (isBlinds(effect)) {
        // Speed 0 is the plain rate, 1 is three times as fast, and 2 to 4 take a half, a third and
        // a quarter: p = 10 at speed 3 gives 3.
        constexpr int mul[5] = {1, 3, 1, 1, 1}, div[5] = {1, 1, 2, 3, 4};
        return p * mul[s] / div[s];
    }
    if (isIris(effect)) {
        constexpr int mul[5] = {20, 40, 10, 5, 3};
        return p * mul[s];
    }
    return 0;
}

int transitionBound(int effect, int width, int height) {
    (void)height; // the horizontal blinds end on the width too
    // For a width of 640 this is 52. With 32-pixel strips the last of 20, index 19, reaches an
    // extent of 0 at v = 51, so all are done before the bound is passed.
    if (effect == 11 || effect == 13) return width / 32 + 32;
    if (effect == 12 || effect == 14) return width / 24 + 24;
    if (isIris(effect)) return 3 * width / 5;
    return 0;
}

TransitionAdvance advanceTransition(int effect, int32_t p, int32_t total, int speed, int lagFrames,
                                    int width, int height) {
    // Frames lost to lag are made up in one call, so the length in time stays about the same.
    const int steps = std::max(lagFrames, 0) + 1;
    const int s = clampSpeed(speed);
    TransitionAdvance a;
    auto fall = [&](int perStep) {
        a.progress = p - perStep * steps;
        // Only a value below 0 ends the effect; landing on 0 exactly takes one more call. Effect 1
        // falls from 255 by 32 and ends on its eighth step, at -1, which is then set to 0.
        a.last = a.progress < 0;
        if (a.last) a.progress = 0;
    };
    if (const int f = fixedFall(effect); f != 0) {
        fall(f);
    } else if (maskPatternOf(effect) >= 0) {
        constexpr int perSpeed[5] = {8, 16, 4, 2, 1};
        fall(perSpeed[s]);
    } else if (isBlinds(effect) || isIris(effect)) {
        a.progress = p + steps;
        // An iris at speed 0 on a width of 640 has a bound of 384, so it ends at p = 20, where the
        // value is 400.
        a.last = transitionValue(effect, a.progress, s) > transitionBound(effect, width, height);
    } else if ((effect == 126 || effect == 127) && total > 0) {
        // Once per drawn frame, whatever the lag.
        a.progress = p - 17;
        a.last = a.progress <= 0;
        if (a.last) a.progress = 0;
    } else {
        // Unknown effects, and timed ones without a total, end at once and draw nothing.
        a.progress = p;
        a.last = true;
        a.draws = false;
    }
    return a;
}

// Each strip runs one step of v behind the one before it. With strip 32 and v = 10, index 0 gives
// 22, index 5 gives 27, and index 10 onwards the full 32.
int blindStripExtent(int v, int index, int strip) { return std::max(0, std::min(strip, strip - v + index)); }

// Entry i is the half width of the circle i rows from its centre. One eighth of the outline is
// walked in whole numbers and mirrored to the rest: r = 3 gives 3, 3, 2, 1.
std::vector<int> circleHalfWidths(int r) {
    if (r < 0) return {};
    std::vector<int> half(size_t(r) + 1, 0);
    int x = 0, y = r, d = r;
    while (x <= y) {
        // Several x can fall on the same row, so the widest is kept.
        half[size_t(y)] = std::max(half[size_t(y)], x);
        half[size_t(x)] = std::max(half[size_t(x)], y);
        ++x;
        d -= 2 * x - 1;
        if (d < 0) {
            d += 2 * (y - 1);
            --y;
        }
    }
    return half;
}

int transitionBorder(int effect, int32_t p, int32_t total) {
    // Multiplied in 64 bits, as p x 255 could overflow 32 bits. With p = 250 of 1000 the border is
    // 255 - 63 = 192.
    if (effect == 126) return total > 0 ? 255 - int(int64_t(p) * 255 / total) : 255;
    return 255 - p;
}

int transitionAlpha(int effect, int32_t p, int32_t total) {
    if (effect == 127) return total > 0 ? int(int64_t(p) * 255 / total) : 0;
    return p;
}

// A result of 0 or more also marks the effect as a mask effect for the functions above, so -1 must
// stay the answer for all others.
int maskPatternOf(int effect) {
    switch (effect) {
    case 15: return 0;
    case 16: return 1;
    case 19: return 2;
    case 20: return 3;
    case 21: return 5;
    case 22: return 8;
    case 23: return 9;
    case 24: return 7;
    default: return -1;
    }
}

void fillMaskPattern(uint8_t* m, int w, int h, int type, Random& random) {
    // The gradients below divide by w and h.
    if (w <= 0 || h <= 0) return;
    std::memset(m, 0, size_t(w) * size_t(h));
    auto fillRect = [&](int x0, int y0, int bw, int bh, int v) {
        // The far edges are worked out before the near ones are cut, so a rectangle that starts
        // outside keeps its true end.
        const int x1 = std::min(x0 + bw, w), y1 = std::min(y0 + bh, h);
        x0 = std::max(x0, 0);
        y0 = std::max(y0, 0);
        for (int y = y0; y < y1; ++y)
            if (x1 > x0) std::memset(m + size_t(y) * size_t(w) + size_t(x0), v, size_t(x1 - x0));
    };
    auto randomBlocks = [&](int size) {
        for (int y = 0; y < h; y += size)
            for (int x = 0; x < w; x += size) fillRect(x, y, size, size, random.next() % 256);
    };
    switch (type) {
    case 0:
        // For an even height, even rows brighten downwards and odd rows upwards, so the two
        // gradients interlock.
        for (int i = 0; i < h; i += 2) {
            const int v = i * 255 / h;
            fillRect(0, i, w, 1, v);
            fillRect(0, h - i - 1, w, 1, v);
        }
        break;
    case 1:
        for (int i = 0; i < w; i += 2) {
            const int v = i * 255 / w;
            fillRect(i, 0, 1, h, v);
            fillRect(w - i - 1, 0, 1, h, v);
        }
        break;
    case 2: randomBlocks(1); break;
    case 3: randomBlocks(4); break;
    case 4: randomBlocks(16); break;
    case 5: randomBlocks(64); break;
    case 6:
    case 7:
        for (int y = 0; y < h; ++y) fillRect(0, y, w, 1, random.next() % 256);
        break;
    case 8: {
        // i numbers the diagonals of 40-pixel blocks from the top left corner, each of one grey.
        // At 640 x 480 n is 28, and diagonal 14 gets 127.
        const int n = (w + h) / 40;
        for (int i = 0; i < n; ++i)
            for (int j = 0; j < h / 40 && j <= i; ++j) fillRect((i - j) * 40, j * 40, 40, 40, i * 255 / n);
        break;
    }
    case 9: {
        // A screen narrower than 255 pixels still steps by one column.
        const int step = std::max(1, w / 255);
        for (int x = 0; x < w; x += step) fillRect(x, 0, step + 1, h, int(int64_t(x) * 255 / w));
        break;
    }
    default: break;
    }
}

bool stepShake(ShakeState& s, Random& random) {
    // Cleared first, so that no offset is left over once the shake has ended.
    s.x = s.y = s.jitterX = s.jitterY = 0;
    if (s.type == 0) return false;
    const int a = s.amplitude, n = s.count, total = std::max(s.initialCount, 1);
    // An amplitude of 0 must not reach the remainder, which would divide by zero.
    auto swing = [&] { return a > 0 ? random.next() % (2 * a) - a : 0; };
    switch (s.type) {
    // The side changes with each count and the swing dies down: amplitude 12 with 5 of 10 left
    // gives -6, then 4 left gives 4.
    case 1: s.x = (n % 2 != 0 ? -1 : 1) * (a * n / total); break;
    case 2: s.y = (n % 2 != 0 ? -1 : 1) * (a * n / total); break;
    case 3:
        s.x = swing() * n / total;
        s.y = swing() * n / total;
        break;
    case 4:
        // Unlike the other types, the jitter keeps its full strength to the end.
        s.jitterX = swing();
        s.jitterY = swing();
        break;
    default: break;
    }
    if (s.count <= 0) return false;
    // Every third call takes one off the count, so a count of 10 lasts 30 calls when subFrame
    // starts at 0.
    if (++s.subFrame % 3 == 0) --s.count;
    if (s.count > 0) return false;
    // True is returned just once, on the call that uses up the count; that call's offsets still
    // stand.
    s.type = 0;
    return true;
}

} // namespace qarn
