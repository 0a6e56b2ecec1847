#!/usr/bin/python3
"""Makes the demo's short movie LAMPOUT (four seconds: the lighthouse lamp in
the storm flickers and goes dark), drawn frame by frame and written twice:

  qn_jpg/LAMPOUT001.JPG .. LAMPOUT120.JPG  numbered pictures, 30 a second,
                                          for ANIM with the default movie
                                          setting (numbered pictures)
  qn_anim/LAMPOUT.ogv                     Theora with Vorbis sound (wind,
                                          rain, thunder), for ANIM with the
                                          movie-file setting

Needs /usr/bin/python3 with numpy and the ffmpeg program; synth.py (beside
this script) makes the sound. The outputs are checked in."""
import os
import subprocess
import sys
import tempfile

import numpy as np

HERE = os.path.dirname(os.path.abspath(__file__))
DEMO = os.path.dirname(HERE)
sys.path.insert(0, HERE)
import synth  # noqa: E402

W, H = 512, 384
FPS = 30
FRAMES = 120
LAMP = (300.0, 104.0)  # the lamp's centre
rng = np.random.default_rng(77)

ys, xs = np.mgrid[0:H, 0:W].astype(float)


def lamp_level(i):
    """Brightness of the lamp in frame i: steady, then failing, then out."""
    t = i / FPS
    if t < 1.1:
        return 1.0
    if t < 3.0:
        # Flicker: on or off at random, dimmer and rarer as it fails.
        fail = (t - 1.1) / 1.9
        on = flicker[i] > fail * 0.9
        return (0.9 - 0.6 * fail) * (1.0 if on else 0.08)
    return max(0.0, 0.08 * (1 - (t - 3.0) / 0.3))


flicker = rng.uniform(0, 1, FRAMES)


def scene():
    """The still parts: sky, sea, rock and tower (as float RGB)."""
    img = np.zeros((H, W, 3))
    sky_top, sky_low = np.array([8, 12, 26]), np.array([30, 40, 58])
    k = np.clip(ys / 290, 0, 1)[..., None]
    img[:] = sky_top + (sky_low - sky_top) * k
    # Heavy clouds: soft bands.
    clouds = 0.5 + 0.5 * np.sin(xs / 53 + np.sin(ys / 21) * 2) * np.sin(ys / 17 + xs / 140)
    img += (clouds * np.exp(-ys / 120))[..., None] * np.array([10, 12, 16])
    sea = ys > 292
    img[sea] = np.array([10, 22, 30]) + ((ys[sea] - 292) / 92)[..., None] * np.array([-6, -10, -12])
    # Rock.
    rock = (ys > 300 + 70 * ((xs - 300) / 130) ** 2) & (ys < 340 + 8 * np.sin(xs / 9))
    img[rock] = np.array([22, 22, 26]) + (np.clip(340 - ys[rock], 0, 40) / 40)[..., None] * 8
    # Tower: tapering, with two dim red bands.
    half = 14 + 14 * (ys - 120) / 200
    tower = (np.abs(xs - 300) < half) & (ys > 120) & (ys < 320)
    shade = 0.75 + 0.25 * np.clip((300 - xs) / half, -1, 1)
    colour = np.where(((ys > 170) & (ys < 200)) | ((ys > 240) & (ys < 270)), 1, 0)[..., None]
    body = np.array([70, 72, 78]) * (1 - colour) + np.array([80, 30, 30]) * colour
    img[tower] = (body * shade[..., None])[tower]
    # Gallery and lamp room frame.
    img[(np.abs(xs - 300) < 22) & (ys >= 116) & (ys < 121)] = [40, 40, 44]
    img[(np.abs(xs - 300) < 12) & (ys >= 84) & (ys < 90)] = [40, 40, 44]
    roof = (ys >= 76) & (ys < 84) & (np.abs(xs - 300) < (ys - 74) * 1.6)
    img[roof] = [36, 30, 30]
    return img


def frame(base, i):
    t = i / FPS
    level = lamp_level(i)
    img = base.copy()
    dx, dy = xs - LAMP[0], ys - LAMP[1]
    r2 = dx ** 2 + dy ** 2
    warm = np.array([255, 214, 140])
    # The lamp room glass.
    glass = (np.abs(dx) < 10) & (ys >= 90) & (ys < 116)
    img[glass] = np.array([30, 34, 40]) + warm * (0.15 + 0.85 * level)
    # Glow and the turning beam (a wedge to the left or the right).
    phase = 2 * np.pi * t / 2.0
    side = np.where(dx < 0, max(0.0, np.cos(phase)), max(0.0, -np.cos(phase)))
    towards = max(0.0, np.sin(phase))
    beam = side * np.exp(-(dy / (0.09 * np.abs(dx) + 4)) ** 2) * np.exp(-np.abs(dx) / 420)
    glow = np.exp(-r2 / (2 * (18 + 30 * towards) ** 2))
    light = level * (0.85 * beam + (0.5 + 0.5 * towards) * glow)
    img += light[..., None] * warm * 0.9
    # Lightning: the sky flashes once while the lamp fails.
    if abs(t - 2.35) < 0.12:
        flash = 1 - abs(t - 2.35) / 0.12
        img += (flash * 90 * np.exp(-ys / 250))[..., None] * np.array([0.8, 0.85, 1.0])
    # Rain: thin slanted streaks that fall with the frames.
    for n in range(140):
        x0 = (rain_x[n] + i * 9) % (W + 60) - 30
        y0 = (rain_y[n] + i * 26) % (H + 40) - 20
        for k in range(10):
            x, y = int(x0 - k * 0.35), int(y0 - k * 1.1)
            if 0 <= x < W and 0 <= y < H:
                img[y, x] += 26
    return np.clip(img, 0, 255).astype(np.uint8)


rain_x = rng.uniform(0, W + 60, 140)
rain_y = rng.uniform(0, H + 40, 140)


def sound(path):
    n = int(FRAMES / FPS * synth.RATE)
    wind = synth.wind()[:n]
    rain = synth.rain()
    rain = np.tile(rain, n // len(rain) + 1)[:n]
    thunder = np.zeros(n)
    start = int(2.3 * synth.RATE)
    thunder[start:] = synth.thunder()[: n - start]
    mix = 0.8 * wind + 0.6 * rain + 1.0 * thunder
    mix *= synth.env(n, 0.2, 0.4)
    synth.wav(path, synth.normalise(mix, rms=0.12))


def main():
    jpg = os.path.join(DEMO, "qn_jpg")
    anim = os.path.join(DEMO, "qn_anim")
    os.makedirs(jpg, exist_ok=True)
    os.makedirs(anim, exist_ok=True)
    for name in os.listdir(jpg):
        if name.upper().startswith("LAMPOUT"):
            os.remove(os.path.join(jpg, name))
    base = scene()
    raw = b"".join(frame(base, i).tobytes() for i in range(FRAMES))
    video = ["-f", "rawvideo", "-pix_fmt", "rgb24", "-s", f"{W}x{H}", "-r", str(FPS), "-i", "pipe:0"]
    quiet = ["ffmpeg", "-hide_banner", "-loglevel", "error", "-y"]
    subprocess.run(quiet + video + ["-q:v", "5", "-start_number", "1", "-pix_fmt", "yuvj420p",
                                    os.path.join(jpg, "LAMPOUT%03d.JPG")], input=raw, check=True)
    with tempfile.TemporaryDirectory() as tmp:
        wav = os.path.join(tmp, "sound.wav")
        sound(wav)
        subprocess.run(quiet + video + ["-i", wav, "-c:v", "libtheora", "-pix_fmt", "yuv420p", "-q:v", "6", "-c:a", "libvorbis",
                                        "-q:a", "3", "-shortest", os.path.join(anim, "LAMPOUT.ogv")],
                       input=raw, check=True)


if __name__ == "__main__":
    main()
