// Speed of the frame composition at 1024 x 768 on a heavy scene, each case
// beside a memcpy of the back buffer measured in the same run (counter
// "x_memcpy"). BM_ComposedFrame is one composeFrame plus the draw of a
// message window picture (the window itself is drawn by its own code);
// BM_SceneDrawsAlone makes the same draws straight on the graphics, so the
// difference is what the composition adds. BM_ZoomedBackground composes a
// frame whose only layer is the zoomed background. BM_BackgroundAnimation
// composes frames of a numbered-frame background animation of 1024 x 768
// JPEG files, each frame a new one (one read and decode, one stretched
// draw); BM_AnimationFrameDecode is the decode of one of those files from
// memory alone.
#include "bench_support.h"

#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <random>
#include <unistd.h>
#include <vector>

#include "engine.h"
#include "platform/graphics/image_files.h"
#include "platform/graphics/jpeg_writer.h"
#include "platform/headless_platform.h"
#include "presentation/composition.h"
#include "presentation/layer_caches.h"
#include "presentation/layer_state.h"
#include "presentation/layers.h"
#include "script/system_values.h"

using namespace qarn;

namespace {

constexpr int kW = 1024, kH = 768;

using bench::makePicture;

struct Piece {
    int graphic, x, y;
};

// The scene's graphics and where they are drawn.
struct Scene {
    Piece background{};
    std::vector<Piece> backgroundParts, sprites, overlay, objects, window;
};

struct SceneEngine : bench::ScreenEngine {
    Scene scene;
    SceneEngine() : ScreenEngine(kW, kH) {}
    CacheEntry& entry(LayerCache cache, int index, int graphic, int x, int y) {
        CacheEntry* c = cacheEntry(e, cache, index);
        c->name = "P" + std::to_string(index);
        c->graphic = graphic;
        c->x = x;
        c->y = y;
        c->life = 100;
        c->shown = true;
        return *c;
    }
    // An opaque background with two parts, three group sprites of a
    // 400 x 700 body and two parts, a full-screen alpha overlay above the
    // sprites, ten small objects and a 1024 x 200 alpha window picture.
    void buildHeavy() {
        Graphics& g = e.graphics;
        BackgroundLayer& bg = e.layers.background;
        bg.name = "BG";
        bg.graphic = makePicture(g, kW, kH, false, 1);
        scene.background = {bg.graphic, 0, 0};
        bg.partCount = 2;
        for (int k = 0; k < 2; ++k) {
            const int gr = makePicture(g, 300, 200, true, 10 + k);
            entry(LayerCache::BackgroundPart, k, gr, 100 + 500 * k, 300);
            bg.parts[size_t(k)] = k;
            scene.backgroundParts.push_back({gr, 100 + 500 * k, 300});
        }
        e.layers.spriteCount = 3;
        for (int s = 0; s < 3; ++s) {
            SpriteSlot& slot = e.layers.sprites[size_t(s)];
            slot.name = "SPR" + std::to_string(s);
            slot.partCount = 3;
            slot.leftX = 10 + 300 * s;
            slot.topY = 68;
            const int body = makePicture(g, 400, 700, true, 20 + s);
            entry(LayerCache::SpriteBody, s, body, 0, 0);
            slot.parts[0] = s;
            scene.sprites.push_back({body, slot.leftX, slot.topY});
            for (int k = 1; k < 3; ++k) {
                const int index = 2 * s + k - 1;
                const int gr = makePicture(g, 120, 80, true, 30 + index);
                entry(LayerCache::SpritePart, index, gr, 140, 100 + 60 * k);
                slot.parts[size_t(k)] = index;
                scene.sprites.push_back({gr, slot.leftX + 140, slot.topY + 100 + 60 * k});
            }
        }
        e.vars.s[sysval::DrawPattern] = 0;
        e.layers.overlay.name = "OVL";
        e.layers.overlay.graphic = makePicture(g, kW, kH, true, 40);
        e.vars.s[sysval::OverlayPass] = OverlayAboveSprites;
        scene.overlay.push_back({e.layers.overlay.graphic, 0, 0});
        for (int i = 0; i < 10; ++i) {
            int32_t* rec = &e.vars.s[size_t(sysval::ObjectRecords + 8 * i)];
            rec[ObjectState] = ObjectSet;
            rec[ObjectX] = 40 + 95 * i;
            rec[ObjectY] = 20 + 30 * i;
            rec[ObjectAlpha] = 255;
            e.layers.objects[size_t(i)].name = "OBJ" + std::to_string(i);
            e.layers.objects[size_t(i)].graphic = makePicture(g, 64, 64, true, 50 + i);
            scene.objects.push_back({e.layers.objects[size_t(i)].graphic, rec[ObjectX], rec[ObjectY]});
        }
        scene.window.push_back({makePicture(g, kW, 200, true, 60), 0, kH - 200});
    }
    void drawWindow() {
        for (const Piece& p : scene.window) e.graphics.draw(p.x, p.y, p.graphic, true);
    }
    // The draws of the composed frame in its order, without the engine.
    void drawSceneAlone() {
        Graphics& g = e.graphics;
        g.setDrawTargetBackBuffer();
        g.clear();
        g.setBlendMode(BlendMode::Alpha, 255);
        g.draw(0, 0, scene.background.graphic, false);
        for (const Piece& p : scene.backgroundParts) g.draw(p.x, p.y, p.graphic, true);
        for (const Piece& p : scene.sprites) g.draw(p.x, p.y, p.graphic, true);
        for (const Piece& p : scene.overlay) g.draw(p.x, p.y, p.graphic, true);
        for (const Piece& p : scene.objects) g.draw(p.x, p.y, p.graphic, true);
        drawWindow();
    }
};

template <typename Frame>
void run(benchmark::State& state, Frame frame) {
    bench::timedBesideMemcpy(state, kW, kH, frame);
}

void BM_ComposedFrame(benchmark::State& state) {
    SceneEngine s;
    s.buildHeavy();
    run(state, [&] {
        composeFrame(s.e);
        s.drawWindow();
        benchmark::DoNotOptimize(s.e.graphics.backBuffer());
    });
}

void BM_SceneDrawsAlone(benchmark::State& state) {
    SceneEngine s;
    s.buildHeavy();
    run(state, [&] {
        s.drawSceneAlone();
        benchmark::DoNotOptimize(s.e.graphics.backBuffer());
    });
}

// A 1024 x 768 background zoomed to 150 % about the screen centre.
void BM_ZoomedBackground(benchmark::State& state) {
    SceneEngine s;
    BackgroundLayer& bg = s.e.layers.background;
    bg.name = "BG";
    bg.mode = BackgroundZoomActive;
    BackgroundZoom& z = bg.zoom;
    z.graphic = makePicture(s.e.graphics, kW, kH, false, 70);
    z.width = kW;
    z.height = kH;
    z.factor = 1500 * 256;
    z.centreX = kW / 2 * 256;
    z.centreY = kH / 2 * 256;
    run(state, [&] {
        composeFrame(s.e);
        benchmark::DoNotOptimize(s.e.graphics.backBuffer());
    });
}

// The frames of the animation "WAVE": a smooth picture with grain, as a
// photograph or a rendered scene, shifted a little from frame to frame.
std::vector<uint8_t> animationFrame(int frame) {
    std::mt19937 rng{uint32_t(frame)};
    std::vector<uint32_t> px(size_t(kW) * kH);
    for (int y = 0; y < kH; ++y)
        for (int x = 0; x < kW; ++x) {
            const uint32_t grain = rng() % 8;
            const uint32_t r = uint32_t((x + 8 * frame) % kW) * 200 / kW + grain, g = uint32_t(y) * 200 / kH + grain,
                           b = uint32_t((x + y) / 8 % 2 ? 180 : 60) + grain;
            px[size_t(y) * kW + size_t(x)] = 0xFF000000u | r << 16 | g << 8 | b;
        }
    return encodeJpeg(px.data(), kW, kH, kW, 90);
}

// A game folder holding frame 1 under qn_jpg and frames 2-8 under qn_anim
// (two digits, told by a frame 10 under qn_jpg), removed again at the end.
struct AnimationFolder {
    std::filesystem::path root =
        std::filesystem::temp_directory_path() / ("qarn-bench-anim-" + std::to_string(getpid()));
    AnimationFolder() {
        for (int n : {1, 2, 3, 4, 5, 6, 7, 8, 10}) {
            const auto dir = root / (n == 1 || n == 10 ? "qn_jpg" : "qn_anim");
            std::filesystem::create_directories(dir);
            const std::vector<uint8_t> bytes = animationFrame(n);
            char name[16];
            std::snprintf(name, sizeof name, "WAVE%02d.JPG", n);
            std::ofstream(dir / name, std::ios::binary)
                .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
        }
    }
    ~AnimationFolder() { std::filesystem::remove_all(root); }
};

void BM_BackgroundAnimation(benchmark::State& state) {
    AnimationFolder folder;
    SceneEngine s;
    s.e.folders.game.setRoot(folder.root);
    s.e.shell.frameStartMs = 0;
    showBackgroundAnimation(s.e, "wave", 0);
    if (s.e.layers.background.mode != BackgroundAnimation) {
        state.SkipWithError("the animation did not start");
        return;
    }
    run(state, [&] {
        s.e.shell.frameStartMs += 33; // the next frame is due
        composeFrame(s.e);
        benchmark::DoNotOptimize(s.e.graphics.backBuffer());
    });
}

void BM_AnimationFrameDecode(benchmark::State& state) {
    const std::vector<uint8_t> bytes = animationFrame(3);
    state.counters["bytes"] = double(bytes.size());
    run(state, [&] { benchmark::DoNotOptimize(decodeJpeg(bytes)); });
}

} // namespace

BENCHMARK(BM_ComposedFrame);
BENCHMARK(BM_SceneDrawsAlone);
BENCHMARK(BM_ZoomedBackground);
BENCHMARK(BM_BackgroundAnimation);
BENCHMARK(BM_AnimationFrameDecode);
