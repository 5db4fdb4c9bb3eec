#!/usr/bin/env python3
"""Synthesises the game's short sound effects as 16-bit mono WAV files next to this script.

Deterministic (fixed seed), so running it again gives the same bytes. Run: python3 generate.py
"""
import math
import random
import struct
import wave
from pathlib import Path

RATE = 44100  # samples per second


def write(name, samples):
    peak = max(1e-9, max(abs(s) for s in samples))
    scale = 0.85 / peak  # leave headroom so overlapping one-shots do not clip at once
    with wave.open(str(Path(__file__).with_name(name)), "wb") as f:
        f.setnchannels(1)
        f.setsampwidth(2)
        f.setframerate(RATE)
        f.writeframes(b"".join(struct.pack("<h", int(max(-1.0, min(1.0, s * scale)) * 32767)) for s in samples))


def tap():
    # A soft "pop": a sine sweeping down from 1400 to 500 Hz with a fast attack and a 60 ms decay.
    out, phase = [], 0.0
    n = int(RATE * 0.09)
    for i in range(n):
        t = i / RATE
        freq = 500 + 900 * math.exp(-t * 45)
        phase += 2 * math.pi * freq / RATE
        env = min(1.0, t / 0.003) * math.exp(-t / 0.028)
        out.append(env * (math.sin(phase) + 0.25 * math.sin(2 * phase)))
    return out


def explosion():
    # A cartoon boom: low-passed noise with a falling cut-off over a 55 Hz thump, about 0.9 s long.
    rnd = random.Random(7)
    out, low, phase = [], 0.0, 0.0
    n = int(RATE * 0.9)
    for i in range(n):
        t = i / RATE
        cutoff = 2500 * math.exp(-t * 4.0) + 120
        a = 1 - math.exp(-2 * math.pi * cutoff / RATE)  # one-pole low-pass coefficient
        low += a * (rnd.uniform(-1, 1) - low)
        phase += 2 * math.pi * (55 + 40 * math.exp(-t * 10)) / RATE
        env = min(1.0, t / 0.004) * math.exp(-t / 0.22)
        out.append(env * (1.6 * low + 0.8 * math.sin(phase) * math.exp(-t / 0.15)))
    return out


if __name__ == "__main__":
    write("tap.wav", tap())
    write("explosion.wav", explosion())
