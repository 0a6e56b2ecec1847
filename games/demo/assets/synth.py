#!/usr/bin/python3
"""The demo's small synthesiser: writes 16-bit mono PCM WAVE files of the
five music tracks, the effects, the loops and the system sounds into the
folder given. Usage: synth.py OUT_DIR

Everything is made from sines and shaped noise. Music tracks and loops are
rendered on a circle: a note or echo that runs past the end of the loop
continues at its start, so every file loops without a seam."""
import struct
import sys

import numpy as np

RATE = 22050
TAU = 2 * np.pi
rng = np.random.default_rng(1234)


def wav(path, x):
    data = np.clip(np.round(x * 32767), -32768, 32767).astype("<i2").tobytes()
    head = (b"RIFF" + struct.pack("<I", 36 + len(data)) + b"WAVEfmt " +
            struct.pack("<IHHIIHH", 16, 1, 1, RATE, RATE * 2, 2, 16) + b"data" + struct.pack("<I", len(data)))
    with open(path, "wb") as f:
        f.write(head + data)


def secs(n):
    return np.arange(n) / RATE


def env(n, attack, release, decay=0.0, sustain=1.0):
    """Attack (s), then an exponential decay toward `sustain`, and a linear
    release over the last `release` seconds of the n samples."""
    t = secs(n)
    e = np.minimum(1.0, t / max(attack, 1e-4))
    if decay > 0:
        e = e * (sustain + (1 - sustain) * np.exp(-np.maximum(t - attack, 0) / decay))
    r = int(release * RATE)
    if r > 0 and r < n:
        e[n - r:] *= np.linspace(1, 0, r)
    return e


def midi(name):
    """'A4', 'C#5', 'Bb3' -> frequency."""
    steps = {"C": 0, "D": 2, "E": 4, "F": 5, "G": 7, "A": 9, "B": 11}
    n = steps[name[0]]
    rest = name[1:]
    while rest and rest[0] in "#b":
        n += 1 if rest[0] == "#" else -1
        rest = rest[1:]
    m = n + 12 * (int(rest) + 1)
    return 440.0 * 2 ** ((m - 69) / 12)


# ---- instruments: (frequency, seconds, velocity) -> samples ----

def additive(f, n, weights, detune=0.0):
    t = secs(n)
    out = np.zeros(n)
    for k, w in enumerate(weights, 1):
        if k * f >= RATE / 2 - 500:
            break
        out += w * np.sin(TAU * k * f * (1 + detune) * t + k)
    return out


def pad(f, d, v):
    n = int((d + 1.2) * RATE)
    w = [1 / k for k in range(1, 9)]
    x = sum(additive(f, n, w, dt) for dt in (-0.004, 0.0, 0.0045)) / 3
    return 0.12 * v * x * env(n, 0.7, 1.2)


def strings(f, d, v):
    n = int((d + 0.6) * RATE)
    w = [1 / k for k in range(1, 10)]
    x = sum(additive(f, n, w, dt) for dt in (-0.003, 0.003)) / 2
    trem = 0.65 + 0.35 * np.sin(TAU * 7.5 * secs(n))
    return 0.10 * v * x * trem * env(n, 0.25, 0.6)


def bass(f, d, v):
    n = int((d + 0.08) * RATE)
    x = additive(f, n, [1.0, 0.35, 0.12])
    return 0.32 * v * x * env(n, 0.006, 0.08, decay=0.5, sustain=0.55)


def pluck(f, d, v):
    n = int((d + 0.6) * RATE)
    t = secs(n)
    x = np.zeros(n)
    for k in range(1, 9):
        if k * f >= RATE / 2 - 500:
            break
        x += (1 / k) * np.exp(-t * (2.5 + 1.6 * k)) * np.sin(TAU * k * f * t)
    return 0.22 * v * x * env(n, 0.003, 0.05)


def epiano(f, d, v):
    n = int((d + 1.0) * RATE)
    t = secs(n)
    index = 0.3 + 1.6 * np.exp(-t * 6)
    x = np.sin(TAU * f * t + index * np.sin(TAU * f * t)) * np.exp(-t * 1.6)
    return 0.2 * v * x * env(n, 0.004, 0.3)


def sung(f, n, depth, rate, onset):
    """The phase of a tone whose vibrato grows in over `onset` seconds."""
    t = secs(n)
    vib = 1 + depth * np.sin(TAU * rate * t) * np.minimum(1, t / onset)
    return TAU * f * np.cumsum(vib) / RATE


def flute(f, d, v):
    n = int((d + 0.15) * RATE)
    phase = sung(f, n, 0.005, 5.0, 0.4)
    x = np.sin(phase) + 0.18 * np.sin(2 * phase) + 0.06 * np.sin(3 * phase)
    x += 0.02 * rng.uniform(-1, 1, n)
    return 0.2 * v * x * env(n, 0.07, 0.15)


def lead(f, d, v):
    n = int((d + 0.05) * RATE)
    phase = sung(f, n, 0.004, 6.0, 0.3)
    x = np.zeros(n)
    for k in range(1, 12, 2):
        if k * f >= 5000:
            break
        x += np.sin(k * phase) / k ** 1.3
    return 0.16 * v * x * env(n, 0.01, 0.05, decay=0.4, sustain=0.7)


def power(f, d, v):
    n = int((d + 0.1) * RATE)
    w = [1 / k for k in range(1, 7)]
    x = additive(f, n, w) + 0.7 * additive(f * 1.4983, n, w)
    return 0.07 * v * x * env(n, 0.01, 0.1, decay=0.6, sustain=0.6)


def kick(f, d, v):
    n = int(0.35 * RATE)
    t = secs(n)
    sweep = 45 + 110 * np.exp(-t * 30)
    x = np.sin(TAU * np.cumsum(sweep) / RATE) * np.exp(-t * 9)
    return 0.7 * v * x


def snare(f, d, v):
    n = int(0.25 * RATE)
    t = secs(n)
    noise = highpass(rng.uniform(-1, 1, n), 1200)
    x = 0.8 * noise * np.exp(-t * 18) + 0.5 * np.sin(TAU * 190 * t) * np.exp(-t * 25)
    return 0.6 * v * x


def hat(f, d, v):
    n = int(0.06 * RATE)
    t = secs(n)
    return 0.45 * v * highpass(rng.uniform(-1, 1, n), 6000) * np.exp(-t * 70)


def timpani(f, d, v):
    n = int(1.6 * RATE)
    t = secs(n)
    x = np.sin(TAU * f * t) + 0.5 * np.sin(TAU * f * 1.5 * t) * np.exp(-t * 3)
    x += 0.3 * lowpass(rng.uniform(-1, 1, n), 300) * np.exp(-t * 12)
    return 0.5 * v * x * np.exp(-t * 2.2) * env(n, 0.004, 0.1)


INSTRUMENTS = {"pad": pad, "strings": strings, "bass": bass, "pluck": pluck, "epiano": epiano,
               "flute": flute, "lead": lead, "power": power, "kick": kick, "snare": snare, "hat": hat,
               "timpani": timpani}


# ---- filters on whole buffers (circular, by FFT) ----

def shaped(x, gain):
    """Filters x on the circle by a gain of the frequency (Hz, array)."""
    spectrum = np.fft.rfft(x)
    freqs = np.fft.rfftfreq(len(x), 1 / RATE)
    return np.fft.irfft(spectrum * gain(freqs), len(x))


def lowpass(x, cut, order=2):
    return shaped(x, lambda f: 1 / np.sqrt(1 + (f / cut) ** (2 * order)))


def highpass(x, cut, order=2):
    return shaped(x, lambda f: 1 / np.sqrt(1 + (cut / np.maximum(f, 1e-3)) ** (2 * order)))


def bandpass(x, centre, width):
    return shaped(x, lambda f: np.exp(-0.5 * ((f - centre) / width) ** 2))


def reverb(x, seconds=1.8, wet=0.25, bright=3500, once=False):
    """A room: circular convolution with decaying filtered noise (on the
    circle for loops; `once` first makes room for the tail of a one-shot)."""
    if once:
        x = np.concatenate([x, np.zeros(int(seconds * RATE))])
    n = min(len(x), int(seconds * 1.5 * RATE))
    ir = rng.standard_normal(n) * np.exp(-secs(n) * 6.9 / seconds)
    ir = lowpass(ir, bright)
    ir[: int(0.012 * RATE)] = 0
    full = np.zeros(len(x))
    full[:n] = ir
    y = np.fft.irfft(np.fft.rfft(x) * np.fft.rfft(full), len(x))
    y *= np.sqrt(np.mean(x ** 2) / max(np.mean(y ** 2), 1e-12))
    return x + wet * y


def normalise(x, peak=0.8, rms=None):
    if rms is not None:
        x = x * (rms / max(np.sqrt(np.mean(x ** 2)), 1e-9))
    m = np.max(np.abs(x))
    if m > peak:
        # Soft limit only the loudest moments.
        x = np.tanh(x / peak) * peak
    return x


# ---- a sequencer on the circle ----

class Loop:
    def __init__(self, bpm, bars, beats_per_bar=4):
        self.beat = 60.0 / bpm
        self.n = int(round(bars * beats_per_bar * self.beat * RATE))
        self.buf = np.zeros(self.n)

    def put(self, at_beat, samples):
        start = int(round(at_beat * self.beat * RATE)) % self.n
        s = samples
        while len(s) > 0:
            room = self.n - start
            self.buf[start:start + min(room, len(s))] += s[:room]
            s = s[room:]
            start = 0

    def note(self, inst, at_beat, beats, name_or_freq, vel=1.0):
        f = midi(name_or_freq) if isinstance(name_or_freq, str) else name_or_freq
        self.put(at_beat, INSTRUMENTS[inst](f, beats * self.beat, vel))

    def melody(self, inst, text, vel=1.0, start=0.0, octave=0):
        """'E5:1 r:0.5 G5:0.5' -> notes from `start` (beats)."""
        at = start
        for tok in text.split():
            name, beats = tok.split(":")
            beats = float(beats)
            if name != "r":
                f = midi(name) * 2 ** octave
                self.put(at, INSTRUMENTS[inst](f, beats * self.beat * 0.95, vel))
            at += beats
        assert abs(at - start) < 1e-9 or at * self.beat * RATE <= self.n + 1, "melody longer than the loop"
        return at


CHORDS = {  # chord name -> semitones above the root
    "": (0, 4, 7), "m": (0, 3, 7), "7": (0, 4, 7, 10), "m7": (0, 3, 7, 10), "sus": (0, 5, 7)}


def chord(symbol):
    """'F#m' -> (root name, intervals)."""
    root = symbol[0]
    rest = symbol[1:]
    if rest[:1] in ("#", "b"):
        root += rest[0]
        rest = rest[1:]
    return root, CHORDS[rest]


def freq_of(root, octave, semis):
    return midi(root + str(octave)) * 2 ** (semis / 12)


def chords_and_bass(loop, progression, pad_inst="pad", pad_vel=1.0, pad_oct=3, bass_pattern=None,
                    bass_vel=1.0, slash=None, beats=4):
    for bar, sym in enumerate(progression):
        root, iv = chord(sym)
        at = bar * beats
        for s in iv[:3] if pad_vel > 0 else ():
            loop.note(pad_inst, at, beats, freq_of(root, pad_oct, s + (12 if s < 5 else 0)), pad_vel)
        low = slash[bar] if slash and slash[bar] else root
        if bass_pattern:
            for off, length, semis in bass_pattern:
                loop.note("bass", at + off, length, freq_of(low, 2, semis), bass_vel)


def arpeggio(loop, progression, inst, pattern, step, vel, octave=4, beats=4):
    for bar, sym in enumerate(progression):
        root, iv = chord(sym)
        tones = [iv[0], iv[1], iv[2], 12 + iv[0], 12 + iv[1], 12 + iv[2]]
        for i, p in enumerate(pattern):
            if p is None:
                continue
            loop.note(inst, bar * beats + i * step, step * 1.5, freq_of(root, octave, tones[p]), vel)


def drums(loop, bars, kick_at, snare_at, hat_step, vel=1.0, beats=4, fills=()):
    for bar in range(bars):
        at = bar * beats
        for k in kick_at:
            loop.note("kick", at + k, 0.5, 50, vel)
        for s in snare_at:
            loop.note("snare", at + s, 0.5, 190, vel)
        if hat_step:
            i = 0.0
            while i < beats - 1e-9:
                loop.note("hat", at + i, 0.1, 8000, vel * (1.0 if (i * 2) % 2 == 1 else 0.6))
                i += hat_step
        if bar in fills:
            for i in range(4):
                loop.note("snare", at + beats - 1 + i * 0.25, 0.25, 190, vel * (0.5 + 0.15 * i))


# ---- the five tracks ----

def title():
    prog = ["D", "Bm", "G", "A", "D", "F#m", "G", "A", "Bm", "G", "Em", "A"]
    L = Loop(72, len(prog))
    chords_and_bass(L, prog, pad_vel=0.9, bass_pattern=[(0, 3.8, 0)], bass_vel=0.55)
    arpeggio(L, prog, "epiano", [0, 2, 3, 4, 5, 4, 3, 2], 0.5, 0.45, octave=4)
    L.melody("flute", "F#5:2 E5:1 D5:1 D5:1.5 C#5:0.5 B4:2 B4:1 D5:1 G5:1.5 F#5:0.5 E5:3 r:1 "
                      "F#5:1 A5:1 F#5:1 E5:1 C#5:2 A4:2 B4:1 C#5:1 D5:1 G5:1 F#5:2 E5:2 "
                      "D5:1.5 E5:0.5 F#5:2 G5:1 F#5:1 E5:1 D5:1 E5:1.5 D5:0.5 B4:2 C#5:2 A4:1 r:1", 0.75)
    return normalise(reverb(L.buf, 2.4, 0.35), rms=0.13)


def harbour():
    prog = ["G", "Em", "C", "D", "G", "Em", "Am", "D", "C", "D", "Bm", "Em", "C", "D", "G", "D"]
    L = Loop(108, len(prog))
    chords_and_bass(L, prog, pad_vel=0.55, bass_pattern=[(0, 0.9, 0), (1, 0.9, 7), (2, 0.9, 12), (3, 0.9, 7)],
                    bass_vel=0.7)
    arpeggio(L, prog, "pluck", [0, 1, 2, 3, 2, 4, 3, 1], 0.5, 0.55, octave=4)
    drums(L, len(prog), [], [], 0.5, vel=0.5)
    L.melody("flute", "D5:0.5 G5:0.5 G5:1 A5:0.5 B5:0.5 A5:1 G5:1 E5:1 D5:1 B4:1 "
                      "E5:1 G5:0.5 A5:0.5 G5:1 E5:1 F#5:1.5 E5:0.5 D5:2 "
                      "D5:0.5 G5:0.5 G5:1 A5:0.5 B5:0.5 D6:1 B5:1 A5:0.5 G5:0.5 E5:2 "
                      "E5:1 A5:1 G5:0.5 E5:0.5 C5:1 D5:1 F#5:1 A5:2 "
                      "G5:1.5 E5:0.5 C5:1 E5:1 F#5:1.5 A5:0.5 F#5:1 D5:1 "
                      "D5:1 F#5:1 B5:1 A5:1 G5:2 E5:2 "
                      "E5:0.5 G5:0.5 C6:1 B5:0.5 A5:0.5 G5:1 A5:1 F#5:1 D5:1 E5:1 "
                      "G5:3 r:1 A4:0.5 B4:0.5 C5:0.5 D5:0.5 F#5:1 r:1", 0.8)
    return normalise(reverb(L.buf, 1.4, 0.2), rms=0.13)


def storm():
    prog = ["Dm", "Dm", "Bb", "A", "Dm", "Dm", "Gm", "A", "Bb", "C", "Am", "Dm", "Gm", "Bb", "A", "A"]
    L = Loop(84, len(prog))
    eighths = [(i * 0.5, 0.3, 0) for i in range(8)]
    chords_and_bass(L, prog, pad_inst="strings", pad_vel=0.8, bass_pattern=eighths, bass_vel=0.55)
    arpeggio(L, prog, "pluck", [2, 3, 1, 3, 2, 3, 1, 3], 0.5, 0.35, octave=4)
    for bar in range(0, len(prog), 2):
        L.note("timpani", bar * 4, 2, "D2", 0.9)
    for bar in (7, 15):
        for i in range(8):
            L.note("timpani", bar * 4 + 2 + i * 0.25, 0.25, "A1", 0.3 + 0.07 * i)
    L.melody("strings", "D5:3 E5:1 F5:2 E5:1 D5:1 D5:2 C5:1 Bb4:1 A4:3 C#5:1 "
                        "D5:2 F5:2 A5:3 G5:1 G5:2 F5:1 D5:1 E5:4 "
                        "F5:2 D5:1 F5:1 G5:2 E5:1 C5:1 E5:2 C5:1 A4:1 D5:2 F5:1 A5:1 "
                        "Bb5:2 A5:1 G5:1 F5:2 D5:2 E5:2 C#5:2 A4:4", 1.1)
    return normalise(reverb(L.buf, 2.0, 0.3, bright=2500), rms=0.14)


def battle():
    prog = ["Em", "Em", "C", "D", "Em", "Em", "C", "B", "Am", "C", "D", "B",
            "Em", "C", "D", "B", "C", "D", "Em", "Em", "C", "D", "B", "B"]
    L = Loop(144, len(prog))
    drive = [(i * 0.5, 0.4, 12 if i % 4 == 2 else 0) for i in range(8)]
    chords_and_bass(L, prog, pad_inst="power", pad_vel=0.0, bass_pattern=drive, bass_vel=0.6)
    for bar, sym in enumerate(prog):
        root, _ = chord(sym)
        for off in (0, 1.5, 3):
            L.note("power", bar * 4 + off, 1.2 if off < 3 else 0.9, freq_of(root, 3, 0), 0.9)
    drums(L, len(prog), [0, 1.5, 2], [1, 3], 0.5, vel=0.85, fills=(7, 15, 23))
    L.melody("lead", "E5:0.5 G5:0.5 B5:1 A5:0.5 G5:0.5 F#5:1 G5:1.5 E5:0.5 C5:1 E5:1 "
                     "F#5:0.5 G5:0.5 A5:1 D6:1 A5:1 B5:2 D#5:2 "
                     "E5:0.5 E5:0.5 B5:1 A5:0.5 B5:0.5 G5:1 E5:1 F#5:1 G5:1 A5:1 "
                     "G5:1 E5:1 C6:1 B5:1 A5:1 F#5:1 D#5:2 "
                     "A5:1.5 C6:0.5 B5:1 A5:1 G5:1.5 E5:0.5 G5:1 C6:1 "
                     "A5:1 F#5:1 D5:1 F#5:1 D#5:1 F#5:1 B5:2 "
                     "B5:1 G5:0.5 E5:0.5 B5:1 E6:1 E6:1 D6:0.5 C6:0.5 B5:1 G5:1 "
                     "A5:1 B5:0.5 A5:0.5 F#5:1 D5:1 B4:1 D#5:1 F#5:1 A5:1 "
                     "G5:2 E5:2 F#5:2 A5:2 G5:1 F#5:1 E5:1 B4:1 E5:4 "
                     "C6:2 B5:1 G5:1 A5:2 F#5:1 D5:1 D#5:2 F#5:2 B5:2 r:2", 1.2)
    return normalise(reverb(L.buf, 1.0, 0.15), rms=0.15)


def dawn():
    prog = ["F", "C", "Dm", "Bb", "F", "Am", "Bb", "C", "Dm", "Am", "Bb", "F", "Gm", "C", "F", "C"]
    slash = [None, "E", None, None, None, None, None, None, None, None, None, "A", None, None, None, None]
    L = Loop(76, len(prog))
    chords_and_bass(L, prog, pad_vel=1.0, bass_pattern=[(0, 2.8, 0), (3, 0.9, 7)], bass_vel=0.55, slash=slash)
    arpeggio(L, prog, "epiano", [0, 1, 2, 4, 3, 2, 1, 2], 0.5, 0.5, octave=4)
    L.melody("flute", "A4:1 C5:1 F5:2 E5:1.5 D5:0.5 C5:2 D5:1 F5:1 A5:1.5 G5:0.5 F5:3 r:1 "
                      "A5:1 G5:1 F5:1 C5:1 E5:2 A5:2 G5:1 F5:1 D5:1 F5:1 G5:3 r:1 "
                      "A5:1.5 G5:0.5 F5:1 A5:1 C6:2 A5:2 Bb5:1 A5:1 G5:1 F5:1 A5:2 F5:2 "
                      "G5:1 Bb5:1 D6:1 C6:1 C6:1.5 Bb5:0.5 A5:1 G5:1 F5:4 E5:2 G4:1 r:1", 0.7)
    L.melody("epiano", "r:32 A5:1 C6:1 F6:2 E6:1.5 D6:0.5 C6:2 D6:1 F6:1 A6:1.5 G6:0.5 F6:3 r:1", 0.25)
    return normalise(reverb(L.buf, 2.6, 0.35), rms=0.13)


# ---- effects ----

def fade_edges(x, a=0.005, r=0.05):
    return x * env(len(x), a, r)


def bell():
    n = int(2.8 * RATE)
    t = secs(n)
    x = np.zeros(n)
    for ratio, amp, dec in ((0.5, 0.5, 0.9), (1.0, 1.0, 1.3), (1.19, 0.5, 1.8), (1.56, 0.35, 2.2),
                            (2.0, 0.3, 2.6), (2.74, 0.2, 3.5), (3.76, 0.12, 5.0)):
        x += amp * np.sin(TAU * 392 * ratio * t) * np.exp(-t * dec)
    x += 0.3 * lowpass(rng.uniform(-1, 1, n), 2000) * np.exp(-t * 60)
    return normalise(fade_edges(x, 0.002, 0.2), rms=0.12, peak=0.85)


def noise(n):
    return rng.standard_normal(n)


def lfo(n, cycles, phase=0.0):
    """A slow sine that fits the buffer a whole number of times."""
    return np.sin(TAU * cycles * np.arange(n) / n + phase)


def waves(seconds=8):
    n = seconds * RATE
    surf = lowpass(noise(n), 700) * (0.45 + 0.55 * np.maximum(0, lfo(n, 2)) ** 2)
    hiss = highpass(lowpass(noise(n), 3500), 1200) * np.maximum(0, lfo(n, 2, -0.6)) ** 4
    wash = lowpass(noise(n), 250) * (0.7 + 0.3 * lfo(n, 1, 1.0))
    return normalise(surf + 0.5 * hiss + 0.6 * wash, rms=0.12)


def rain():
    n = 6 * RATE
    x = 0.6 * bandpass(noise(n), 2600, 1800) + 0.25 * lowpass(noise(n), 400)
    # Drops: short clicks at random places, on the circle.
    drops = np.zeros(n)
    for at in rng.integers(0, n, 900):
        drops[at] += rng.uniform(0.5, 1.5) * rng.choice([-1, 1])
    drops = bandpass(drops, 3200, 1500)
    return normalise(x + 1.2 * drops, rms=0.1)


def wind():
    n = 8 * RATE
    base = noise(n)
    # Three resonant bands whose loudness sways slowly: the whistle moves.
    x = np.zeros(n)
    for centre, width, cycles, ph in ((380, 90, 1, 0.0), (620, 120, 2, 1.7), (950, 160, 3, 3.1)):
        x += bandpass(base, centre, width) * (0.55 + 0.45 * lfo(n, cycles, ph))
    x += 0.8 * lowpass(noise(n), 180) * (0.6 + 0.4 * lfo(n, 1, 2.2))
    return normalise(x, rms=0.11)


def gull():
    out = []
    for length, f0, f1 in ((0.35, 1500, 2300), (0.3, 2200, 1500), (0.45, 1700, 2500), (0.5, 2400, 1300)):
        n = int(length * RATE)
        t = secs(n)
        f = f0 + (f1 - f0) * (t / length) ** 0.7
        f *= 1 + 0.02 * np.sin(TAU * 30 * t)
        ph = TAU * np.cumsum(f) / RATE
        x = np.sin(ph) + 0.5 * np.sin(2 * ph) + 0.3 * np.sin(3 * ph)
        x *= np.sin(np.pi * t / length) ** 1.5
        out += [x, np.zeros(int(0.06 * RATE))]
    x = np.concatenate(out + [np.zeros(int(0.3 * RATE))])
    return normalise(reverb(x, 0.8, 0.2, once=True), rms=0.09)


def door():
    n = int(1.6 * RATE)
    t = secs(n)
    # A creak: rough pulses whose rate wanders, then the latch and a thump.
    rate = 55 + 30 * np.sin(TAU * 0.8 * t) + 15 * np.sin(TAU * 2.3 * t)
    ph = np.cumsum(rate) / RATE
    pulses = (np.mod(ph, 1.0) < 0.08).astype(float)
    creak = bandpass(pulses, 900, 500) * env(n, 0.05, 0.3) * (t < 1.1)
    thump = np.zeros(n)
    at = int(1.15 * RATE)
    m = n - at
    tt = secs(m)
    thump[at:] = (np.sin(TAU * 75 * tt) * np.exp(-tt * 14) + 0.5 * lowpass(noise(m), 900) * np.exp(-tt * 30))
    click = np.zeros(n)
    click[at - 300:at - 300 + 200] = highpass(noise(200), 2500) * np.linspace(1, 0, 200)
    return normalise(reverb(creak * 1.5 + thump + 0.6 * click, 0.5, 0.2, once=True), rms=0.1)


def step():
    n = int(1.7 * RATE)
    x = np.zeros(n)
    for i, at in enumerate((0.0, 0.42, 0.84, 1.26)):
        m = int(0.25 * RATE)
        tt = secs(m)
        s = lowpass(noise(m), 600 + 200 * (i % 2)) * np.exp(-tt * 35) + 0.6 * np.sin(TAU * 110 * tt) * np.exp(-tt * 40)
        a = int(at * RATE)
        x[a:a + m] += s * (0.8 + 0.2 * (i % 2))
    return normalise(reverb(x, 0.6, 0.25, once=True), rms=0.1)


def thunder():
    n = int(5.0 * RATE)
    t = secs(n)
    crack = highpass(noise(n), 800) * np.exp(-t * 9) * (t < 0.8)
    rumble = lowpass(noise(n), 120) * env(n, 0.15, 1.5)
    rumble *= np.exp(-t * 0.6) * (0.7 + 0.3 * np.sin(TAU * 1.3 * t) * np.sin(TAU * 0.37 * t))
    roll = lowpass(noise(n), 400) * np.exp(-np.abs(t - 0.6) * 2.5)
    return normalise(fade_edges(0.8 * crack + 3.0 * rumble + 1.0 * roll, 0.002, 0.5), rms=0.16, peak=0.9)


def hit():
    n = int(0.45 * RATE)
    t = secs(n)
    sweep = 60 + 200 * np.exp(-t * 40)
    body = np.sin(TAU * np.cumsum(sweep) / RATE) * np.exp(-t * 12)
    smack = lowpass(noise(n), 3000) * np.exp(-t * 45)
    return normalise(fade_edges(body + 0.8 * smack, 0.001, 0.05), rms=0.2, peak=0.9)


def guard():
    n = int(0.9 * RATE)
    t = secs(n)
    x = np.zeros(n)
    for f, a, d in ((820, 1.0, 6), (1230, 0.6, 8), (2070, 0.5, 10), (3150, 0.3, 14)):
        x += a * np.sin(TAU * f * t) * np.exp(-t * d)
    x += 0.7 * highpass(noise(n), 2000) * np.exp(-t * 60)
    return normalise(fade_edges(x, 0.001, 0.1), rms=0.14, peak=0.85)


def chime():
    n = int(3.0 * RATE)
    x = np.zeros(n)
    for i, name in enumerate(("C6", "E6", "G6", "C7", "E7")):
        a = int(i * 0.12 * RATE)
        m = n - a
        tt = secs(m)
        f = midi(name)
        s = (np.sin(TAU * f * tt) + 0.3 * np.sin(TAU * f * 2.76 * tt) * np.exp(-tt * 4)) * np.exp(-tt * 2.2)
        x[a:] += s * (1 - 0.1 * i)
    return normalise(reverb(fade_edges(x, 0.002, 0.3), 1.6, 0.35, once=True), rms=0.1)


# ---- system sounds: short, soft, consistent ----

def blip(freqs, length, decay, level=0.5):
    n = int(length * RATE)
    t = secs(n)
    x = np.zeros(n)
    seg = n // len(freqs)
    for i, f in enumerate(freqs):
        tt = secs(n - i * seg)
        x[i * seg:] += np.sin(TAU * f * tt) * np.exp(-tt * decay) * (1 - 0.2 * i)
    return fade_edges(x * level, 0.002, 0.02)


def whoosh(up, length=0.28):
    n = int(length * RATE)
    t = secs(n) / length
    centre = 500 + 2500 * (t if up else 1 - t)
    x = np.zeros(n)
    base = noise(n)
    # A moving band, made of four fixed bands faded into each other.
    for c in (600, 1200, 2000, 3000):
        x += bandpass(base, c, c * 0.3) * np.exp(-((centre - c) / 600) ** 2)
    return fade_edges(0.25 * x * np.sin(np.pi * t), 0.005, 0.03)


SYSTEM = {
    "SSE01": lambda: blip([1320], 0.12, 40),            # yes, click
    "SSE02": lambda: blip([880, 660], 0.2, 30),         # no, cancel
    "SSE03": lambda: blip([990, 1485], 0.24, 22),       # decided
    "SSE04": lambda: blip([2200], 0.05, 90, 0.3),       # hover
    "SSE05": lambda: whoosh(True),                      # a screen opens
    "SSE06": lambda: whoosh(False),                     # a screen closes
    "SSE09": lambda: blip([1760], 0.07, 70, 0.4),       # quick button
    # The test sounds of the configuration screen's old layout.
    "SE_TEST": lambda: blip([660, 880, 1320], 0.6, 8),
    "LPSE_TEST": lambda: waves(4),
}

MUSIC = {"BGM01": title, "BGM02": harbour, "BGM03": storm, "BGM04": battle, "BGM05": dawn}
EFFECTS = {"BELL": bell, "WAVES": waves, "GULL": gull, "DOOR": door, "STEP": step, "THUNDER": thunder,
           "HIT": hit, "GUARD": guard, "CHIME": chime, "RAIN": rain, "WIND": wind}

if __name__ == "__main__":
    out = sys.argv[1]
    only = set(sys.argv[2:])
    for table in (MUSIC, EFFECTS, SYSTEM):
        for name, make in table.items():
            if only and name not in only:
                continue
            wav(f"{out}/{name}.wav", make())
