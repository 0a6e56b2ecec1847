#!/usr/bin/env python3
"""The demo's small synthesiser: writes 16-bit PCM WAVE files of the music
and the effects into the folder given. Usage: synth.py OUT_DIR"""
import math
import random
import struct
import sys

RATE = 22050


def wav(path, samples, rate=RATE):
    data = b"".join(struct.pack("<h", max(-32768, min(32767, int(s)))) for s in samples)
    head = (b"RIFF" + struct.pack("<I", 36 + len(data)) + b"WAVEfmt " +
            struct.pack("<IHHIIHH", 16, 1, 1, rate, rate * 2, 2, 16) + b"data" + struct.pack("<I", len(data)))
    with open(path, "wb") as f:
        f.write(head + data)


def note(freq, seconds, amplitude, decay):
    n = int(seconds * RATE)
    return [amplitude * math.exp(-decay * i / RATE) *
            (math.sin(2 * math.pi * freq * i / RATE) + 0.3 * math.sin(4 * math.pi * freq * i / RATE))
            for i in range(n)]


def harbour_theme():
    # A slow phrase in A minor over a drone, eight seconds, looping cleanly.
    melody = [220.0, 261.6, 329.6, 293.7, 261.6, 246.9, 220.0, 196.0]
    out = []
    for f in melody:
        out += note(f, 1.0, 5000, 2.5)
    for i in range(len(out)):
        out[i] += 1500 * math.sin(2 * math.pi * 110.0 * i / RATE)
    return out


def bell():
    return [a + b for a, b in zip(note(880.0, 1.2, 7000, 3.0), note(1318.5, 1.2, 3000, 4.0))]


def waves():
    # Filtered noise that swells twice in four seconds.
    rnd = random.Random(5)
    out, low = [], 0.0
    n = 4 * RATE
    for i in range(n):
        low += 0.05 * (rnd.uniform(-1, 1) - low)
        out.append(9000 * low * (0.6 + 0.4 * math.sin(2 * math.pi * 0.5 * i / RATE) ** 2))
    return out


if __name__ == "__main__":
    d = sys.argv[1]
    wav(f"{d}/M01.wav", harbour_theme())
    wav(f"{d}/BELL.wav", bell())
    wav(f"{d}/WAVES.wav", waves())
