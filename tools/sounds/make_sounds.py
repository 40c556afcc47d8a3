#!/usr/bin/env python3
"""Synthesises every sound effect and music loop of Larken Quest and writes them as OGG Vorbis.

Only the Python standard library makes the samples (additive and FM synthesis, Karplus-Strong
plucks, filtered noise, formant voices, a small feedback-delay reverb). The encoder is `oggenc`
from vorbis-tools, or `sox` when oggenc is missing. Every sound draws from its own random generator
seeded from its name, and the Ogg stream serial is fixed, so a run rebuilds byte-identical files.

    python3 tools/sounds/make_sounds.py                 # everything into resources/
    python3 tools/sounds/make_sounds.py --only 'traps/*' --no-check
    python3 tools/sounds/make_sounds.py --list

After writing, each file is decoded again with sox and measured: it must not be silent and its
peak must stay below 0.99 (no clipping once decoded).
"""

import argparse
import fnmatch
import math
import os
import random
import shutil
import struct
import subprocess
import sys
import tempfile
import wave
import zlib

SR = 22050
TAU = 2.0 * math.pi
ROOT = os.path.abspath(os.path.join(os.path.dirname(__file__), "..", ".."))


def ns(sec):
    return max(1, int(round(sec * SR)))


def mtof(m):
    return 440.0 * 2.0 ** ((m - 69) / 12.0)


# ---------------------------------------------------------------- buffers and envelopes


def zeros(sec):
    return [0.0] * ns(sec)


def add(dst, src, at=0.0, gain=1.0, wrap=False):
    """Mixes src into dst starting at `at` seconds; grows dst, or wraps around it for loops."""
    start = int(round(at * SR))
    n = len(dst)
    if wrap:
        for i, v in enumerate(src):
            dst[(start + i) % n] += v * gain
        return dst
    end = start + len(src)
    if end > n:
        dst.extend([0.0] * (end - n))
    for i, v in enumerate(src):
        dst[start + i] += v * gain
    return dst


def mul(x, env):
    return [a * b for a, b in zip(x, env)]


def scale(x, g):
    return [v * g for v in x]


def line(v0, v1, n):
    if n <= 1:
        return [v0] * n
    step = (v1 - v0) / (n - 1)
    return [v0 + step * i for i in range(n)]


def expline(v0, v1, n):
    """Exponential glide (pitch and cutoff sweeps sound even this way)."""
    if n <= 1:
        return [v0] * n
    r = (v1 / v0) ** (1.0 / (n - 1))
    out, v = [], v0
    for _ in range(n):
        out.append(v)
        v *= r
    return out


def points(pts, n, exp=False):
    """Piecewise curve through (seconds, value) points over n samples."""
    out = []
    for k in range(len(pts) - 1):
        t0, v0 = pts[k]
        t1, v1 = pts[k + 1]
        m = max(0, int(round(t1 * SR)) - int(round(t0 * SR)))
        out.extend(expline(v0, v1, m) if exp and v0 > 0 and v1 > 0 else line(v0, v1, m))
    last = pts[-1][1]
    if len(out) < n:
        out.extend([last] * (n - len(out)))
    return out[:n]


def adsr(n, a=0.005, d=0.1, s=0.7, r=0.05):
    """Attack, decay to sustain, hold, release; shaped to exactly n samples."""
    na, nd, nr = ns(a), ns(d), ns(r)
    nh = max(0, n - na - nd - nr)
    env = line(0.0, 1.0, na) + line(1.0, s, nd) + [s] * nh + line(s, 0.0, nr)
    return (env + [0.0] * n)[:n]


def decay_env(n, tau, attack=0.002):
    na = min(n, ns(attack))
    k = math.exp(-1.0 / (tau * SR))
    out = line(0.0, 1.0, na)
    g = 1.0
    for _ in range(n - na):
        out.append(g)
        g *= k
    return out


def fade_edges(x, fin=0.002, fout=0.01):
    n = len(x)
    a, b = min(n, ns(fin)), min(n, ns(fout))
    for i in range(a):
        x[i] *= i / a
    for i in range(b):
        x[n - 1 - i] *= i / b
    return x


# ---------------------------------------------------------------- oscillators


def _freqs(freq, n):
    return freq if isinstance(freq, list) else [freq] * n


def sine(freq, n, phase=0.0):
    out, ph = [], phase
    sin = math.sin
    for f in _freqs(freq, n):
        out.append(sin(ph))
        ph += TAU * f / SR
    return out


def _blep(t, dt):
    if t < dt:
        t /= dt
        return t + t - t * t - 1.0
    if t > 1.0 - dt:
        t = (t - 1.0) / dt
        return t * t + t + t + 1.0
    return 0.0


def saw(freq, n, phase=0.0):
    out, ph = [], phase % 1.0
    for f in _freqs(freq, n):
        dt = f / SR
        out.append(2.0 * ph - 1.0 - _blep(ph, dt))
        ph += dt
        if ph >= 1.0:
            ph -= 1.0
    return out


def pulse(freq, n, width=0.5):
    out, ph = [], 0.0
    for f in _freqs(freq, n):
        dt = f / SR
        p2 = ph + width
        if p2 >= 1.0:
            p2 -= 1.0
        a = 2.0 * ph - 1.0 - _blep(ph, dt)
        b = 2.0 * p2 - 1.0 - _blep(p2, dt)
        out.append(a - b)
        ph += dt
        if ph >= 1.0:
            ph -= 1.0
    return out


def tri(freq, n):
    out, ph = [], 0.25
    for f in _freqs(freq, n):
        out.append(4.0 * abs(ph - 0.5) - 1.0)
        ph = (ph + f / SR) % 1.0
    return out


def fm(freq, n, ratio, index, phase=0.0):
    """Two-operator FM; `index` may be a list (the timbre follows an envelope)."""
    out, pc, pm = [], phase, 0.0
    sin = math.sin
    idx = _freqs(index, n)
    for i, f in enumerate(_freqs(freq, n)):
        out.append(sin(pc + idx[i] * sin(pm)))
        pc += TAU * f / SR
        pm += TAU * f * ratio / SR
    return out


def noise(n, rng):
    u = rng.uniform
    return [u(-1.0, 1.0) for _ in range(n)]


def vibrato(freq, n, rate, depth, delay=0.0):
    """Frequency list with a sine vibrato of `depth` (fraction) that fades in after `delay` s."""
    base = _freqs(freq, n)
    d0 = ns(delay) if delay > 0 else 0
    ramp = ns(0.15)
    out = []
    for i, f in enumerate(base):
        amt = 0.0 if i < d0 else min(1.0, (i - d0) / ramp)
        out.append(f * (1.0 + depth * amt * math.sin(TAU * rate * i / SR)))
    return out


# ---------------------------------------------------------------- filters and effects


def lowpass1(x, fc):
    out, y = [], 0.0
    fcs = _freqs(fc, len(x))
    for i, v in enumerate(x):
        a = 1.0 - math.exp(-TAU * min(fcs[i], SR * 0.45) / SR)
        y += a * (v - y)
        out.append(y)
    return out


def highpass1(x, fc):
    lp = lowpass1(x, fc)
    return [a - b for a, b in zip(x, lp)]


def svf(x, fc, q=0.707, mode="band"):
    """Trapezoidal state-variable filter; stable for any cutoff, so sweeps are safe."""
    out = []
    ic1 = ic2 = 0.0
    k = 1.0 / q
    fcs = _freqs(fc, len(x))
    tan = math.tan
    last_fc, a1, a2, a3 = None, 0.0, 0.0, 0.0
    for i, v in enumerate(x):
        f = fcs[i]
        if f != last_fc:
            g = tan(math.pi * min(max(f, 10.0), SR * 0.49) / SR)
            a1 = 1.0 / (1.0 + g * (g + k))
            a2 = g * a1
            a3 = g * a2
            last_fc = f
        v3 = v - ic2
        v1 = a1 * ic1 + a2 * v3
        v2 = ic2 + a2 * ic1 + a3 * v3
        ic1 = 2.0 * v1 - ic1
        ic2 = 2.0 * v2 - ic2
        if mode == "low":
            out.append(v2)
        elif mode == "high":
            out.append(v - k * v1 - v2)
        else:
            out.append(v1 * k)  # unity gain at the centre
    return out


def reverb(x, size=0.5, damp=0.35, wet=0.22, tail=1.0, circular=False):
    """Four damped feedback combs and two all-passes. `circular` treats x as one turn of a loop,
    so the echoes of its end fall on its start."""
    n = len(x)
    src = x + x if circular else x + [0.0] * ns(tail)
    m = len(src)
    acc = [0.0] * m
    fb = 0.72 + 0.22 * size
    for d in (677, 797, 887, 971):
        d = int(d * (0.6 + 0.8 * size))
        buf = [0.0] * d
        idx, filt = 0, 0.0
        for i in range(m):
            o = buf[idx]
            filt = o * (1.0 - damp) + filt * damp
            buf[idx] = src[i] + filt * fb
            idx += 1
            if idx == d:
                idx = 0
            acc[i] += o
    for d in (225, 341):
        buf = [0.0] * d
        idx = 0
        for i in range(m):
            b = buf[idx]
            v = acc[i]
            buf[idx] = v + b * 0.5
            acc[i] = b - v * 0.5
            idx += 1
            if idx == d:
                idx = 0
    g = wet * 0.25
    out = [src[i] + acc[i] * g for i in range(m)]
    if circular:
        return out[n:]
    return out


def echo(x, delay, fb, tail=0.6):
    d = ns(delay)
    out = x + [0.0] * ns(tail)
    for i in range(d, len(out)):
        out[i] += out[i - d] * fb
    return out


def saturate(x, drive=1.5):
    t = math.tanh(drive)
    return [math.tanh(v * drive) / t for v in x]


def normalize(x, peak=0.85):
    m = max(1e-9, max(abs(v) for v in x))
    return [v * peak / m for v in x]


def trim_tail(x, floor=0.004):
    """Cuts the silent end of a one-shot (keeps files small) and fades the last few ms."""
    m = max(1e-9, max(abs(v) for v in x))
    lim = floor * m
    end = len(x)
    while end > 1 and abs(x[end - 1]) < lim:
        end -= 1
    y = x[: min(len(x), end + ns(0.02))]
    return fade_edges(y, 0.0, 0.015)


# ---------------------------------------------------------------- instruments


def mallet(f, dur, rng=None):
    """Marimba-like bar: a warm fundamental and two fast-dying overtones."""
    n = ns(dur)
    out = [0.0] * n
    for ratio, amp, tau in ((1.0, 1.0, 0.45), (3.93, 0.35, 0.07), (9.6, 0.12, 0.02)):
        if f * ratio < SR * 0.45:
            add(out, mul(sine(f * ratio, n), decay_env(n, tau, 0.001)), 0, amp)
    return fade_edges(out, 0.0, 0.02)


def bell(f, dur, rng=None, ratio=3.5, index=3.0, tau=0.9):
    n = ns(dur)
    idx = scale(decay_env(n, tau * 0.5, 0.0005), index)
    return fade_edges(mul(fm(f, n, ratio, idx), decay_env(n, tau, 0.001)), 0.0, 0.03)


def celesta(f, dur, rng=None):
    n = ns(dur)
    out = mul(sine(f, n), decay_env(n, 0.6, 0.001))
    add(out, mul(sine(f * 4.0, n), decay_env(n, 0.12, 0.001)), 0, 0.3)
    add(out, mul(sine(f * 2.0, n), decay_env(n, 0.3, 0.001)), 0, 0.25)
    return fade_edges(out, 0.0, 0.02)


def pluck(f, dur, rng, damp=0.996, bright=0.6):
    """Karplus-Strong string with a fractional delay, so high notes stay in tune."""
    n = ns(dur)
    period = SR / f
    p = max(2, int(round(period)))
    exc = noise(p, rng)
    exc = lowpass1(exc, 800 + 6000 * bright)
    m = max(1e-9, max(abs(v) for v in exc))
    exc = [v / m for v in exc]
    delay = period - 0.5
    di = int(delay)
    fr = delay - di
    out = []
    for i in range(n):
        x = exc[i] if i < p else 0.0
        j = i - di
        if j - 1 >= 0:
            a = out[j]
            b = out[j - 1]
            c = out[j - 2] if j - 2 >= 0 else 0.0
            y1 = a + (b - a) * fr
            y2 = b + (c - b) * fr
            x += damp * 0.5 * (y1 + y2)
        out.append(x)
    return fade_edges(out, 0.0, 0.01)


def pizz(f, dur, rng, bright=0.5):
    """Pizzicato: a short, damped pluck with a soft body resonance."""
    n = ns(dur)
    s = pluck(f, dur, rng, damp=0.985, bright=bright)
    s = mul(s, decay_env(n, 0.18, 0.002))
    body = mul(sine(f, n), decay_env(n, 0.12, 0.004))
    add(s, body, 0, 0.35)
    return fade_edges(s, 0.0, 0.02)


def brass(f, dur, rng=None, bright=2.2, vib=0.006, attack=0.04):
    n = ns(dur)
    env = adsr(n, attack, 0.08, 0.8, min(0.08, dur * 0.3))
    freqs = vibrato(f, n, 5.5, vib, delay=0.18)
    idx = [e * bright for e in env]
    s = mul(fm(freqs, n, 1.0, idx), env)
    return fade_edges(lowpass1(s, f * 6.0), 0.0, 0.01)


def flute(f, dur, rng):
    n = ns(dur)
    env = adsr(n, 0.05, 0.05, 0.85, min(0.08, dur * 0.3))
    freqs = vibrato(f, n, 5.0, 0.008, delay=0.12)
    s = sine(freqs, n)
    add(s, sine([v * 2 for v in freqs], n), 0, 0.18)
    breath = svf(noise(n, rng), f * 2.0, q=3.0)
    add(s, breath, 0, 0.12)
    return mul(s, env)


def reed(f, dur, rng=None):
    """Accordion-ish: two slightly detuned pulses, filtered, with bellows tremolo."""
    n = ns(dur)
    s = pulse(f, n, 0.3)
    add(s, pulse(f * 1.004, n, 0.3), 0, 0.8)
    s = lowpass1(s, f * 4.0)
    env = adsr(n, 0.025, 0.06, 0.85, min(0.06, dur * 0.3))
    trem = [1.0 + 0.12 * math.sin(TAU * 6.0 * i / SR) for i in range(n)]
    return mul(mul(s, env), trem)


def organ(f, dur, rng=None):
    n = ns(dur)
    s = [0.0] * n
    for h, a in ((1, 1.0), (2, 0.5), (3, 0.3), (4, 0.2), (6, 0.08)):
        if f * h < SR * 0.45:
            add(s, sine(f * h, n), 0, a)
    return mul(s, adsr(n, 0.01, 0.05, 0.9, min(0.06, dur * 0.3)))


def epiano(f, dur, rng=None):
    n = ns(dur)
    idx = scale(decay_env(n, 0.35, 0.0005), 1.4)
    s = mul(fm(f, n, 1.0, idx), decay_env(n, 1.2, 0.002))
    tine = mul(fm(f * 14.0, n, 1.0, 0.0) if f * 14.0 < SR * 0.45 else [0.0] * n, decay_env(n, 0.05, 0.0005))
    add(s, tine, 0, 0.08)
    return fade_edges(mul(s, adsr(n, 0.002, 0.01, 1.0, min(0.1, dur * 0.3))), 0.0, 0.01)


def pad(freqs, dur, rng=None, cutoff=1400.0):
    n = ns(dur)
    s = [0.0] * n
    for f in freqs:
        for det in (0.997, 1.003):
            add(s, saw(f * det, n, phase=rng.random() if rng else 0.0), 0, 0.5)
    s = svf(s, cutoff, q=0.7, mode="low")
    return mul(s, adsr(n, 0.25, 0.2, 0.8, min(0.5, dur * 0.4)))


def bass(f, dur, rng=None):
    n = ns(dur)
    s = sine(f, n)
    add(s, sine(f * 2.0, n), 0, 0.35)
    add(s, sine(f * 3.0, n), 0, 0.1)
    return mul(s, mul(decay_env(n, 0.5, 0.004), adsr(n, 0.004, 0.01, 1.0, min(0.05, dur * 0.3))))


INSTRUMENTS = {
    "mallet": mallet,
    "bell": bell,
    "celesta": celesta,
    "pluck": lambda f, d, rng: pluck(f, d, rng, 0.995, 0.7),
    "pizz": pizz,
    "brass": brass,
    "flute": flute,
    "reed": reed,
    "organ": organ,
    "epiano": epiano,
}


# ---------------------------------------------------------------- voice (formants)

VOWELS = {
    "a": (800, 1150, 2900),
    "e": (450, 1900, 2600),
    "i": (300, 2300, 3000),
    "o": (480, 820, 2800),
    "u": (330, 700, 2500),
    "ae": (660, 1700, 2400),
    "ah": (700, 1220, 2600),
}


def voice(pitch_pts, vowel_pts, dur, rng, breath=0.05, amp_pts=None):
    """A sung or shouted syllable: a band-limited pulse through three moving formants."""
    n = ns(dur)
    f0 = points(pitch_pts, n, exp=True)
    f0 = vibrato(f0, n, 5.5, 0.012, delay=0.1)
    src = saw(f0, n)
    add(src, noise(n, rng), 0, breath)
    fs = []
    for k in range(3):
        fs.append(points([(t, VOWELS[v][k]) for t, v in vowel_pts], n, exp=True))
    out = [0.0] * n
    for k, g in enumerate((1.0, 0.6, 0.25)):
        add(out, svf(src, fs[k], q=6.0 + 3.0 * k), 0, g)
    env = points(amp_pts, n) if amp_pts else adsr(n, 0.03, 0.05, 0.9, 0.12)
    return mul(out, env)


# ---------------------------------------------------------------- drums and noises


def kick(rng, dur=0.3, f0=120.0, f1=45.0):
    n = ns(dur)
    s = mul(sine(expline(f0, f1, ns(0.08)) + [f1] * (n - ns(0.08)), n), decay_env(n, 0.12, 0.001))
    click = mul(highpass1(noise(ns(0.004), rng), 2000), line(1.0, 0.0, ns(0.004)))
    add(s, click, 0, 0.3)
    return s


def snare(rng, dur=0.2, tone=190.0, brush=False):
    n = ns(dur)
    nz = svf(noise(n, rng), 3500 if brush else 2500, q=0.8)
    s = mul(nz, decay_env(n, 0.09 if brush else 0.06, 0.008 if brush else 0.001))
    if not brush:
        add(s, mul(sine(tone, n), decay_env(n, 0.04, 0.001)), 0, 0.6)
    return s


def hat(rng, dur=0.05, open_=False):
    n = ns(0.25 if open_ else dur)
    s = highpass1(highpass1(noise(n, rng), 6000), 5000)
    return mul(s, decay_env(n, 0.08 if open_ else 0.015, 0.0005))


def shaker(rng, dur=0.08):
    n = ns(dur)
    s = svf(noise(n, rng), 7000, q=1.2)
    return mul(s, adsr(n, 0.015, 0.02, 0.3, 0.04))


def snap(rng):
    n = ns(0.08)
    s = svf(noise(n, rng), 2300, q=2.0)
    return mul(s, decay_env(n, 0.012, 0.0005))


def woodblock(rng, f=1700.0):
    n = ns(0.09)
    s = mul(sine(f, n), decay_env(n, 0.022, 0.0005))
    add(s, mul(sine(f * 1.52, n), decay_env(n, 0.012, 0.0005)), 0, 0.4)
    return s


def thump(rng, f0=160.0, f1=50.0, dur=0.35):
    n = ns(dur)
    s = mul(sine(expline(f0, f1, n), n), decay_env(n, dur * 0.3, 0.001))
    add(s, mul(svf(noise(n, rng), 900, q=0.7, mode="low"), decay_env(n, 0.03, 0.0005)), 0, 0.6)
    return s


def whoosh(rng, dur, f0, f1, q=1.5, peak_at=0.5):
    n = ns(dur)
    s = svf(noise(n, rng), expline(f0, f1, n), q=q)
    env = points([(0, 0.0), (dur * peak_at, 1.0), (dur, 0.0)], n)
    return mul(s, env)


def crackle(rng, dur, density=120.0):
    """Random electric sparks: sparse clicks of varying size."""
    n = ns(dur)
    out = [0.0] * n
    p = density / SR
    for i in range(n):
        if rng.random() < p:
            m = rng.randint(20, 160)
            a = rng.uniform(0.3, 1.0)
            for j in range(min(m, n - i)):
                out[i + j] += rng.uniform(-a, a) * (1 - j / m)
    return highpass1(out, 1500)


# ---------------------------------------------------------------- music rendering


class Song:
    """A loop of `bars` bars at `bpm`; notes past the end wrap to the start, so it loops seamlessly."""

    def __init__(self, bpm, bars, beats_per_bar=4, seed=1):
        self.beat = 60.0 / bpm
        self.bar = self.beat * beats_per_bar
        self.length = self.bar * bars
        self.buf = [0.0] * ns(self.length)
        self.rng = random.Random(seed)

    def t(self, bar, beat=0.0):
        return bar * self.bar + beat * self.beat

    def put(self, samples, at, gain=1.0):
        add(self.buf, samples, at, gain, wrap=True)

    def note(self, inst, midi, bar, beat, beats, gain=1.0, ring=0.0):
        f = mtof(midi)
        dur = beats * self.beat + ring
        self.put(INSTRUMENTS[inst](f, dur, self.rng), self.t(bar, beat), gain)

    def finish(self, wet=0.25, size=0.5, peak=0.8):
        out = reverb(self.buf, size=size, wet=wet, circular=True)
        return normalize(out, peak)


CHORDS = {"": (0, 4, 7), "m": (0, 3, 7), "7": (0, 4, 7, 10), "dim": (0, 3, 6)}


def chord_notes(root, kind, base=48):
    r = base + (root - base) % 12
    return [r + i for i in CHORDS[kind]]


def music_list_1():
    """Level list: calm and cheerful, F major, marimba tune over a soft pad, bass and shaker."""
    s = Song(bpm=100, bars=10, seed=11)
    prog = [(65, ""), (60, ""), (62, "m"), (70, ""), (65, ""), (70, ""), (67, "m"), (60, ""), (70, ""), (60, "")]
    mel = [
        [(0, 1, 69), (1, 1, 72), (2, 1.5, 77), (3.5, 0.5, 76)],
        [(0, 1.5, 76), (1.5, 0.5, 74), (2, 2, 72)],
        [(0, 1, 74), (1, 1, 77), (2, 1, 81), (3, 1, 79)],
        [(0, 1.5, 77), (1.5, 0.5, 74), (2, 2, 70)],
        [(0, 0.5, 69), (0.5, 0.5, 72), (1, 1, 77), (2, 1, 81), (3, 0.5, 79), (3.5, 0.5, 77)],
        [(0, 1, 74), (1, 1, 77), (2, 1, 74), (3, 1, 70)],
        [(0, 1, 67), (1, 1, 70), (2, 1.5, 74), (3.5, 0.5, 72)],
        [(0, 1, 72), (1, 1, 76), (2, 2, 79)],
        [(0, 1, 77), (1, 0.5, 74), (1.5, 0.5, 77), (2, 1, 82), (3, 1, 81)],
        [(0, 1, 79), (1, 1, 76), (2, 1, 72), (3, 0.5, 76), (3.5, 0.5, 67)],
    ]
    for b, (root, kind) in enumerate(prog):
        notes = chord_notes(root, kind, base=53)
        s.put(pad([mtof(m) for m in notes], s.bar + 0.3, s.rng, cutoff=1100), s.t(b), 0.16)
        r = 41 + (root - 41) % 12
        for beat, beats, m in ((0, 1.5, r), (1.5, 0.5, r + 7), (2, 1, r), (3, 1, r + 12)):
            s.put(bass(mtof(m), beats * s.beat * 0.95, s.rng), s.t(b, beat), 0.42)
        # Broken chord on a soft pluck, off the beat, to keep it moving without pushing.
        for k, beat in enumerate((0.5, 1.5, 2.5, 3.5)):
            m = notes[k % len(notes)] + 12
            s.put(pluck(mtof(m), 0.5, s.rng, 0.993, 0.35), s.t(b, beat), 0.12)
        for beat, beats, m in mel[b]:
            s.note("mallet", m, b, beat, beats, 0.5, ring=0.3)
        for e in range(8):
            s.put(shaker(s.rng), s.t(b, e * 0.5), 0.05 if e % 2 else 0.03)
        s.put(kick(s.rng, f0=90, f1=40), s.t(b, 0), 0.35)
        s.put(kick(s.rng, f0=90, f1=40), s.t(b, 2), 0.25)
        s.put(snare(s.rng, brush=True), s.t(b, 1), 0.10)
        s.put(snare(s.rng, brush=True), s.t(b, 3), 0.10)
    return s.finish(wet=0.35, size=0.55)


def music_play_1():
    """Gameplay: tiptoeing pizzicato in D minor, brushes and finger snaps."""
    s = Song(bpm=80, bars=8, seed=21)
    prog = [(62, "m"), (62, "m"), (67, "m"), (69, "7"), (62, "m"), (70, ""), (67, "m"), (69, "7")]
    mel = [
        [(0, 1, 69), (2, 1, 74), (3, 1, 76), (4, 2, 77), (7, 1, 76)],
        [(0, 1, 74), (1, 1, 73), (2, 1, 74), (4, 1, 81), (6, 2, 77)],
        [(0, 1, 79), (2, 1, 82), (3, 1, 81), (4, 1, 79), (5, 1, 77), (6, 2, 74)],
        [(0, 1, 73), (1, 1, 76), (2, 1, 79), (3, 1, 81), (4, 3, 76)],
        [(0, 1, 69), (2, 1, 74), (3, 1, 76), (4, 2, 77), (7, 1, 77)],
        [(0, 1, 77), (1, 1, 74), (2, 1, 70), (4, 1, 74), (5, 1, 77), (6, 2, 82)],
        [(0, 1, 81), (1, 1, 79), (2, 1, 77), (3, 1, 76), (4, 2, 79), (6, 1, 77), (7, 1, 76)],
        [(0, 2, 73), (2, 1, 76), (3, 1, 73), (4, 1, 69), (6, 1, 69), (7, 1, 68)],
    ]
    e8 = 0.5
    for b, (root, kind) in enumerate(prog):
        r = 38 + (root - 38) % 12
        third = 4 if kind in ("", "7") else 3
        for slot, m in ((0, r), (2, r + 7), (4, r), (5, r + third), (6, r + 7), (7, r + 6 if b % 2 else r + 12)):
            s.put(pizz(mtof(m), 0.45, s.rng, 0.35), s.t(b, slot * e8), 0.55)
        for slot, ln, m in mel[b]:
            s.put(pizz(mtof(m), 0.3 + ln * 0.1, s.rng, 0.6), s.t(b, slot * e8), 0.42)
        # A muted chord stab at the start of every other bar keeps the harmony readable.
        if b % 2 == 0:
            for m in chord_notes(root, kind, base=57):
                s.put(pizz(mtof(m), 0.4, s.rng, 0.3), s.t(b, 0.02), 0.16)
        for beat in (1, 3):
            s.put(snap(s.rng), s.t(b, beat), 0.35)
            s.put(snare(s.rng, brush=True), s.t(b, beat), 0.12)
        for e in range(8):
            sw = 0.08 if e % 2 else 0.0
            s.put(hat(s.rng), s.t(b, e * e8 + sw), 0.07 if e % 2 else 0.04)
        s.put(kick(s.rng, f0=80, f1=38), s.t(b, 0), 0.3)
        if b % 4 == 3:
            s.put(woodblock(s.rng, 1500), s.t(b, 3.5), 0.12)
    return s.finish(wet=0.3, size=0.45)


def music_play_2():
    """Gameplay: a quicker spy figure in E minor, pizzicato over a tremolo string bed."""
    s = Song(bpm=120, bars=12, seed=31)
    prog = [(64, "m"), (64, "m"), (60, ""), (71, "7"), (64, "m"), (64, "m"), (69, "m"), (71, "7"),
            (60, ""), (69, "m"), (71, "7"), (71, "7")]
    motif = [(0, 1, 76), (1, 1, 79), (2, 2, 78), (4, 1, 76), (5, 1, 75), (6, 2, 76)]
    mel = [
        motif,
        [(0, 1, 71), (2, 1, 71), (3, 1, 74), (4, 1, 76), (6, 1, 79), (7, 1, 78)],
        [(0, 1, 76), (1, 1, 79), (2, 2, 79), (4, 1, 76), (5, 1, 74), (6, 2, 72)],
        [(0, 1, 75), (1, 1, 78), (2, 1, 81), (3, 1, 83), (4, 3, 81), (7, 1, 78)],
        motif,
        [(0, 1, 83), (1, 1, 81), (2, 1, 79), (3, 1, 78), (4, 2, 79), (6, 2, 76)],
        [(0, 1, 72), (1, 1, 76), (2, 2, 81), (4, 1, 79), (5, 1, 77), (6, 2, 76)],
        [(0, 1, 75), (1, 1, 78), (2, 1, 75), (3, 1, 71), (4, 3, 75), (7, 1, 71)],
        [(0, 2, 79), (2, 1, 76), (3, 1, 72), (4, 2, 79), (6, 1, 81), (7, 1, 79)],
        [(0, 2, 76), (2, 1, 72), (3, 1, 69), (4, 2, 76), (6, 1, 77), (7, 1, 76)],
        [(0, 1, 75), (1, 1, 78), (2, 1, 81), (3, 1, 78), (4, 1, 75), (5, 1, 71), (6, 2, 75)],
        [(0, 4, 71), (4, 1, 66), (5, 1, 69), (6, 1, 71), (7, 1, 75)],
    ]
    e8 = 0.5
    for b, (root, kind) in enumerate(prog):
        r = 40 + (root - 40) % 12
        third = 4 if kind in ("", "7") else 3
        line_ = (r, None, r + third, None, r + 7, None, r + 6, r + 5) if b % 4 != 3 else (r, r, r + 7, r + 7, r + 10, r + 10, r + 11, r + 11)
        for slot, m in enumerate(line_):
            if m is not None:
                s.put(pizz(mtof(m), 0.3, s.rng, 0.4), s.t(b, slot * e8), 0.55)
        for slot, ln, m in mel[b]:
            s.put(pizz(mtof(m), 0.25 + ln * 0.08, s.rng, 0.7), s.t(b, slot * e8), 0.38)
            s.put(celesta(mtof(m + 12), 0.3), s.t(b, slot * e8), 0.05)
        # Tremolo strings: a filtered saw chord pulsing at sixteenths.
        notes = chord_notes(root, kind, base=52)[:3]
        n = ns(s.bar)
        bed = [0.0] * n
        for m in notes:
            add(bed, saw(mtof(m), n, s.rng.random()), 0, 0.3)
        bed = svf(bed, 900, q=0.7, mode="low")
        sixteenth = s.beat / 4
        trem = [0.55 + 0.45 * math.cos(TAU * (i / SR) / sixteenth) for i in range(n)]
        s.put(mul(mul(bed, trem), adsr(n, 0.05, 0.1, 0.9, 0.1)), s.t(b), 0.10)
        for beat in (1, 3):
            s.put(snare(s.rng, dur=0.15, tone=220), s.t(b, beat), 0.14)
        for e in range(8):
            s.put(hat(s.rng), s.t(b, e * e8), 0.06 if e % 2 else 0.03)
        s.put(kick(s.rng), s.t(b, 0), 0.35)
        s.put(kick(s.rng), s.t(b, 2.5), 0.22)
        s.put(woodblock(s.rng, 1900 if b % 2 else 1400), s.t(b, 3.5), 0.08)
    return s.finish(wet=0.28, size=0.4)


# ---------------------------------------------------------------- interface sounds


def finish(x, peak=0.8, wet=0.0, size=0.3, tail=0.5, length=None):
    """Reverb, level, silent end cut; `length` caps a ringing tail with a short fade-out."""
    if wet > 0:
        x = reverb(x, size=size, wet=wet, tail=tail)
    x = trim_tail(normalize(x, peak))
    if length and len(x) > ns(length):
        x = x[: ns(length)]
        f = ns(0.2)
        for i in range(f):
            x[len(x) - 1 - i] *= (i / f) ** 2
    return x


def ui_choice(rng):
    out = zeros(0.5)
    add(out, pluck(mtof(84), 0.45, rng, 0.995, 0.95), 0.0, 0.8)
    add(out, pluck(mtof(91), 0.4, rng, 0.995, 0.95), 0.045, 0.6)
    add(out, celesta(mtof(96), 0.4), 0.045, 0.25)
    return finish(out, 0.75, wet=0.3, size=0.3)


def ui_hint(rng):
    out = zeros(1.3)
    for k, m in enumerate((79, 84, 88, 91, 96)):
        add(out, bell(mtof(m), 1.0, rng, ratio=3.5, index=1.6, tau=0.5), k * 0.07, 0.5)
    n = ns(1.0)
    sparkle = mul(highpass1(noise(n, rng), 7000), points([(0, 0.0), (0.2, 1.0), (1.0, 0.0)], n))
    add(out, sparkle, 0.05, 0.12)
    return finish(out, 0.7, wet=0.6, size=0.7, tail=0.8, length=1.5)


def ui_button(rng):
    n = ns(0.06)
    s = mul(sine(expline(1400, 900, n), n), decay_env(n, 0.012, 0.0005))
    add(s, mul(svf(noise(n, rng), 3000, q=1.5), decay_env(n, 0.004, 0.0002)), 0, 0.5)
    return finish(s, 0.5)


def ui_page(rng):
    out = whoosh(rng, 0.32, 1200, 5500, q=0.9, peak_at=0.6)
    add(out, mul(highpass1(noise(ns(0.05), rng), 4000), decay_env(ns(0.05), 0.01)), 0.2, 0.3)
    return finish(out, 0.55)


def ui_win(variant, rng):
    if variant == 1:
        # Fanfare: a rising arpeggio on brass that lands on a held chord with a cymbal swell.
        out = zeros(1.6)
        for k, m in enumerate((72, 76, 79)):
            add(out, brass(mtof(m), 0.16, bright=2.5), k * 0.12, 0.5)
        for m in (72, 76, 79, 84):
            add(out, brass(mtof(m), 0.95, bright=2.0), 0.36, 0.32)
        n = ns(1.1)
        cym = mul(highpass1(noise(n, rng), 5000), decay_env(n, 0.35, 0.01))
        add(out, cym, 0.36, 0.2)
        return finish(out, 0.8, wet=0.3, size=0.4, length=1.7)
    if variant == 2:
        # "Yay!": one cheerful voice rising, then a sparkle.
        out = voice([(0, 300), (0.15, 420), (0.7, 470), (0.9, 430)], [(0, "i"), (0.12, "a"), (0.55, "e"), (0.9, "i")],
                    0.9, rng, amp_pts=[(0, 0), (0.05, 1), (0.7, 0.9), (0.9, 0)])
        add(out, voice([(0, 250), (0.15, 350), (0.9, 380)], [(0, "i"), (0.12, "a"), (0.55, "e"), (0.9, "i")],
                       0.9, rng, amp_pts=[(0, 0), (0.06, 0.8), (0.7, 0.7), (0.9, 0)]), 0.02, 0.6)
        for k, m in enumerate((84, 88, 91, 96)):
            add(out, celesta(mtof(m), 0.5), 0.6 + k * 0.08, 0.18)
        return finish(out, 0.8, wet=0.3, size=0.4, length=1.7)
    # "Hoo-ray!" from a small crowd, with a drum hit under the "ray".
    out = zeros(1.5)
    for v in range(5):
        p = rng.uniform(0.85, 1.35)
        d = rng.uniform(0.0, 0.06)
        add(out, voice([(0, 220 * p), (0.3, 250 * p), (0.45, 330 * p), (1.2, 360 * p)],
                       [(0, "u"), (0.3, "o"), (0.42, "e"), (0.8, "e"), (1.2, "i")], 1.2, rng, breath=0.12,
                       amp_pts=[(0, 0), (0.05, 0.8), (0.3, 0.6), (0.45, 1.0), (1.0, 0.8), (1.2, 0)]), d, 0.4)
    add(out, kick(rng, 0.4, 110, 45), 0.45, 0.5)
    add(out, mul(highpass1(noise(ns(0.8), rng), 5000), decay_env(ns(0.8), 0.25)), 0.45, 0.15)
    return finish(out, 0.8, wet=0.35, size=0.5, length=1.7)


def ui_lose(variant, rng):
    if variant == 1:
        # Sad trombone: four falling "wah"s, the last one wobbling.
        out = zeros(1.7)
        for k, m in enumerate((55, 54, 53)):
            n = ns(0.3)
            w = brass(mtof(m), 0.3, bright=1.6, attack=0.03)
            w = svf(w, points([(0, 300), (0.12, 1600), (0.3, 500)], n, exp=True), q=1.5, mode="low")
            add(out, w, k * 0.32, 0.6)
        n = ns(0.75)
        f = vibrato(points([(0, mtof(52)), (0.75, mtof(51.3))], n, exp=True), n, 6.5, 0.025, delay=0.1)
        env = adsr(n, 0.03, 0.1, 0.85, 0.2)
        w = mul(fm(f, n, 1.0, scale(env, 1.6)), env)
        w = svf(w, points([(0, 300), (0.15, 1400), (0.75, 350)], n, exp=True), q=1.5, mode="low")
        add(out, w, 0.96, 0.7)
        return finish(out, 0.8, wet=0.2, size=0.3, length=1.7)
    if variant == 2:
        # "Aww...": a few voices sinking together.
        out = zeros(1.4)
        for v in range(4):
            p = rng.uniform(0.8, 1.25)
            add(out, voice([(0, 330 * p), (0.3, 300 * p), (1.2, 190 * p)], [(0, "ae"), (0.4, "ah"), (0.9, "o"), (1.2, "u")],
                           1.2, rng, breath=0.1, amp_pts=[(0, 0), (0.1, 1), (0.8, 0.7), (1.2, 0)]),
                rng.uniform(0, 0.05), 0.45)
        return finish(out, 0.75, wet=0.3, size=0.4, length=1.7)
    # Slide whistle falling, then a tuba "bwomp" twice.
    out = zeros(1.6)
    n = ns(0.8)
    f = points([(0, 1400), (0.8, 320)], n, exp=True)
    sw = mul(sine(vibrato(f, n, 7.0, 0.01), n), adsr(n, 0.03, 0.05, 0.9, 0.08))
    add(sw, mul(svf(noise(n, rng), f, q=4.0), adsr(n, 0.03, 0.05, 0.9, 0.08)), 0, 0.1)
    add(out, sw, 0.0, 0.5)
    for k, m in enumerate((36, 31)):
        add(out, brass(mtof(m), 0.3 if k == 0 else 0.45, bright=1.2, attack=0.02), 0.85 + k * 0.32, 0.9)
    return finish(out, 0.8, wet=0.15, size=0.3, length=1.7)


# ---------------------------------------------------------------- play sounds


def play_rollback(rng):
    # The arm springs back: a falling zip with a wobble, on a rattle of noise.
    dur = 0.55
    n = ns(dur)
    f = points([(0, 1500), (0.45, 260), (dur, 230)], n, exp=True)
    f = [v * (1.0 + 0.12 * math.sin(TAU * 22 * i / SR) * (1 - i / n)) for i, v in enumerate(f)]
    s = mul(tri(f, n), adsr(n, 0.005, 0.05, 0.8, 0.1))
    z = svf(noise(n, rng), f, q=2.0)
    add(s, mul(z, decay_env(n, 0.25)), 0, 0.5)
    out = zeros(0.7)
    add(out, s, 0, 0.7)
    add(out, thump(rng, 260, 120, 0.12), 0.48, 0.5)
    return finish(out, 0.7)


def play_slide(rng):
    # Rubber stretching: a rising squeak with a slow wobble and a buzz of friction.
    dur = 0.6
    n = ns(dur)
    f = points([(0, 240), (dur, 520)], n, exp=True)
    f = [v * (1.0 + 0.03 * math.sin(TAU * 9 * i / SR)) for i, v in enumerate(f)]
    s = saw(f, n)
    s = svf(s, [v * 3.0 for v in f], q=4.0, mode="low")
    env = points([(0, 0), (0.06, 0.8), (0.45, 1.0), (dur, 0)], n)
    s = mul(s, env)
    add(s, mul(svf(noise(n, rng), 1800, q=1.0), env), 0, 0.08)
    return finish(s, 0.55)


def play_touch_trap(rng):
    # A zap and a yelp: electric buzz with sparks, and a short "ow!" falling.
    out = zeros(0.6)
    n = ns(0.35)
    buzz = pulse(points([(0, 140), (0.35, 90)], n), n, 0.3)
    buzz = mul(buzz, [0.6 + 0.4 * math.sin(TAU * 40 * i / SR) for i in range(n)])
    add(out, mul(lowpass1(buzz, 3000), decay_env(n, 0.15, 0.002)), 0, 0.5)
    add(out, crackle(rng, 0.3, 300), 0, 0.5)
    add(out, voice([(0, 520), (0.25, 300)], [(0, "a"), (0.12, "o"), (0.25, "u")], 0.25, rng,
                   amp_pts=[(0, 0), (0.02, 1), (0.15, 0.8), (0.25, 0)]), 0.05, 0.6)
    return finish(out, 0.8)


# ---------------------------------------------------------------- level sounds per theme

# Each theme has its own key, instrument, win figure, siren or whistle, bite and zap (or freeze).
THEMES = {
    "kitchen": dict(root=72, inst="mallet", figure=(0, 4, 7, 12), caught="whistle", bite="chomp", shock="zap", fscale=1.0),
    "house": dict(root=67, inst="pluck", figure=(0, 7, 4, 12), caught="wail", bite="grab", shock="zap", fscale=0.9),
    "museum": dict(root=65, inst="bell", figure=(0, 4, 7, 11, 12), caught="bell", bite="grab", shock="laser", fscale=1.1),
    "park": dict(root=74, inst="flute", figure=(0, 2, 4, 7, 12), caught="whistle", bite="chomp", shock="freeze", fscale=1.2),
    "bank": dict(root=70, inst="brass", figure=(0, 4, 7, 12), caught="hilo", bite="grab", shock="zap", fscale=0.8),
    "farm": dict(root=69, inst="reed", figure=(0, 4, 7, 4, 12), caught="whistle", bite="bark", shock="zap", fscale=0.85),
    "harbour": dict(root=62, inst="organ", figure=(0, 5, 9, 12), caught="foghorn", bite="chomp", shock="zap", fscale=0.7),
    "ice": dict(root=76, inst="celesta", figure=(0, 7, 12, 16, 19), caught="whistle", bite="grab", shock="freeze", fscale=1.3),
    "heist": dict(root=63, inst="pizz", figure=(0, 3, 7, 10, 12), caught="wail", bite="grab", shock="zap", fscale=1.0),
}


def theme_win(th, rng):
    inst = INSTRUMENTS[th["inst"]]
    out = zeros(1.1)
    step = 0.09
    fig = th["figure"]
    for k, iv in enumerate(fig[:-1]):
        add(out, inst(mtof(th["root"] + iv), 0.25, rng), k * step, 0.45)
    end = len(fig) - 1
    for iv in (0, 4 if 3 not in fig else 3, 7, 12):
        add(out, inst(mtof(th["root"] + iv), 0.7, rng), end * step, 0.3)
    add(out, inst(mtof(th["root"] + fig[-1] + 12), 0.6, rng), end * step, 0.15)
    return finish(out, 0.8, wet=0.3, size=0.4, length=1.1)


def caught_sound(kind, fs, rng):
    if kind == "whistle":
        # Referee/police whistle: a pea trill around 2.5-3 kHz, two blasts.
        out = zeros(1.1)
        for k, d in enumerate((0.3, 0.55)):
            n = ns(d)
            base = 2600 * fs ** 0.3
            f = [base * (1.0 + 0.06 * (1 if math.sin(TAU * 28 * i / SR) > 0 else -1) * 0.5) for i in range(n)]
            f = lowpass1(f, 200)
            s = sine(f, n)
            add(s, svf(noise(n, rng), base, q=3.0), 0, 0.25)
            add(out, mul(s, adsr(n, 0.01, 0.03, 0.9, 0.04)), k * 0.4, 0.6)
        return out
    if kind == "wail":
        n = ns(1.1)
        f = [(700 + 450 * (0.5 - 0.5 * math.cos(TAU * i / SR / 0.55))) * fs for i in range(n)]
        s = saw(f, n)
        s = svf(s, 2200, q=0.7, mode="low")
        return mul(s, adsr(n, 0.04, 0.05, 0.9, 0.1))
    if kind == "hilo":
        n = ns(1.1)
        f = [(950 if (i // ns(0.275)) % 2 == 0 else 700) * fs for i in range(n)]
        f = lowpass1(f, 60)
        s = pulse(f, n, 0.5)
        s = svf(s, 2500, q=0.7, mode="low")
        return mul(s, adsr(n, 0.02, 0.05, 0.9, 0.1))
    if kind == "bell":
        # An alarm bell: a clapper hammering a bell 18 times a second.
        out = zeros(1.2)
        for k in range(int(1.0 * 18)):
            add(out, bell(1300 * fs, 0.2, rng, ratio=2.76, index=1.2, tau=0.15), k / 18.0, 0.4)
        return out
    # Foghorn-like horn: two low blasts.
    out = zeros(1.2)
    for k in range(2):
        n = ns(0.45)
        s = saw(vibrato(110.0, n, 3.0, 0.004), n)
        add(s, saw(110.0 * 1.5, n), 0, 0.5)
        s = svf(s, 700, q=0.9, mode="low")
        add(out, mul(s, adsr(n, 0.06, 0.05, 0.9, 0.1)), k * 0.55, 0.7)
    return out


def bite_sound(kind, fs, rng):
    if kind == "chomp":
        out = zeros(0.8)
        n = ns(0.5)
        growl = saw(vibrato(95 * fs, n, 23, 0.15), n)
        growl = svf(growl, 800, q=1.0, mode="low")
        add(out, mul(growl, adsr(n, 0.02, 0.1, 0.7, 0.15)), 0.0, 0.35)
        for k in range(2):
            add(out, thump(rng, 300 * fs, 90, 0.12), 0.12 + k * 0.22, 0.8)
            add(out, mul(highpass1(noise(ns(0.02), rng), 2500), decay_env(ns(0.02), 0.005)), 0.12 + k * 0.22, 0.5)
        return out
    if kind == "bark":
        out = zeros(0.9)
        for k in range(2):
            add(out, bark_one(rng, 1.0 + 0.1 * k), k * 0.32, 0.8)
        return out
    # Grabbed: a quick whoosh, a thud and an "oof".
    out = zeros(0.8)
    add(out, whoosh(rng, 0.2, 600, 2500, q=1.2, peak_at=0.8), 0.0, 0.4)
    add(out, thump(rng, 180 * fs, 60, 0.3), 0.18, 0.9)
    add(out, voice([(0, 260 * fs), (0.25, 170 * fs)], [(0, "o"), (0.15, "u")], 0.28, rng, breath=0.15,
                   amp_pts=[(0, 0), (0.02, 1), (0.2, 0.6), (0.28, 0)]), 0.2, 0.5)
    return out


def shock_sound(kind, fs, rng):
    if kind == "freeze":
        # Frozen: an icy falling glitter, then the crackle of ice closing in.
        out = zeros(1.3)
        for k in range(10):
            m = 100 - k * 1.5 + rng.uniform(-0.5, 0.5)
            add(out, celesta(mtof(m) * fs ** 0.2, 0.5), k * 0.05, 0.25)
        add(out, mul(crackle(rng, 0.6, 200), decay_env(ns(0.6), 0.3)), 0.45, 0.5)
        add(out, whoosh(rng, 0.8, 6000, 2500, q=1.0, peak_at=0.2), 0.2, 0.2)
        return out
    if kind == "laser":
        out = zeros(0.8)
        for k in range(3):
            n = ns(0.18)
            f = expline(2400 * fs, 500 * fs, n)
            add(out, mul(fm(f, n, 0.5, 2.0), decay_env(n, 0.08)), k * 0.12, 0.5)
        add(out, crackle(rng, 0.5, 250), 0.3, 0.4)
        return out
    # Zapped: a mains buzz stuttering down, with sparks.
    out = zeros(0.9)
    n = ns(0.7)
    f = points([(0, 130 * fs), (0.7, 70 * fs)], n, exp=True)
    b = pulse(f, n, 0.25)
    gate = [1.0 if (i // ns(0.045)) % 3 != 2 else 0.3 for i in range(n)]
    b = mul(mul(lowpass1(b, 3500), gate), adsr(n, 0.005, 0.05, 0.85, 0.2))
    add(out, b, 0.0, 0.5)
    add(out, crackle(rng, 0.7, 260), 0.0, 0.6)
    return out


def theme_fail(th, variant, rng):
    fs = th["fscale"]
    if variant == 1:
        return finish(caught_sound(th["caught"], fs, rng), 0.75, wet=0.2, size=0.4)
    if variant == 2:
        return finish(bite_sound(th["bite"], fs, rng), 0.8, wet=0.15, size=0.3)
    return finish(shock_sound(th["shock"], fs, rng), 0.75, wet=0.25, size=0.4)


# ---------------------------------------------------------------- traps


def bark_one(rng, p=1.0):
    d = 0.2
    n = ns(d)
    f0 = points([(0, 420 * p), (0.05, 520 * p), (d, 260 * p)], n, exp=True)
    src = saw(f0, n)
    add(src, noise(n, rng), 0, 0.35)
    out = [0.0] * n
    for fc, q, g in ((700 * p, 4.0, 1.0), (1400 * p, 5.0, 0.6), (2600, 6.0, 0.3)):
        add(out, svf(src, fc, q=q), 0, g)
    return mul(out, points([(0, 0), (0.01, 1), (0.06, 0.8), (d, 0)], n))


def trap_explode(rng):
    dur = 1.6
    n = ns(dur)
    nz = noise(n, rng)
    body = svf(nz, points([(0, 3000), (0.2, 600), (dur, 120)], n, exp=True), q=0.7, mode="low")
    out = mul(body, decay_env(n, 0.4, 0.002))
    add(out, kick(rng, 0.7, 90, 30), 0, 1.2)
    add(out, mul(highpass1(noise(ns(0.08), rng), 1500), decay_env(ns(0.08), 0.02)), 0, 0.6)
    # Debris: a few late pebbles.
    for k in range(6):
        add(out, mul(svf(noise(ns(0.03), rng), rng.uniform(1500, 4000), q=3.0), decay_env(ns(0.03), 0.008)),
            rng.uniform(0.35, 1.1), 0.15)
    return finish(saturate(out, 1.4), 0.8, wet=0.3, size=0.6, tail=0.6)


def trap_punch(rng):
    out = zeros(0.4)
    add(out, thump(rng, 160, 45, 0.3), 0, 1.0)
    add(out, whoosh(rng, 0.08, 800, 3000, q=1.0, peak_at=0.9), 0, 0.4)
    add(out, mul(svf(noise(ns(0.04), rng), 1200, q=1.0), decay_env(ns(0.04), 0.01)), 0.07, 0.8)
    return finish(saturate(out, 1.2), 0.85)


def trap_laser(rng):
    n = ns(0.4)
    f = expline(2600, 350, n)
    s = mul(fm(f, n, 0.5, scale(decay_env(n, 0.2), 3.0)), decay_env(n, 0.15, 0.001))
    s = echo(s, 0.07, 0.3, 0.25)
    return finish(s, 0.7)


def trap_bark(rng):
    out = zeros(0.8)
    add(out, bark_one(rng, 1.0), 0, 0.9)
    add(out, bark_one(rng, 1.08), 0.3, 0.8)
    return finish(out, 0.8, wet=0.12, size=0.3)


def trap_snap(rng):
    out = zeros(0.5)
    add(out, mul(highpass1(noise(ns(0.01), rng), 3000), decay_env(ns(0.01), 0.002, 0.0001)), 0, 1.0)
    n = ns(0.35)
    ring = [0.0] * n
    for ratio, a in ((1.0, 1.0), (2.41, 0.6), (3.88, 0.4), (5.3, 0.25)):
        add(ring, sine(1800 * ratio if 1800 * ratio < SR * 0.45 else 1800, n), 0, a)
    add(out, mul(ring, decay_env(n, 0.06, 0.0005)), 0.002, 0.25)
    add(out, woodblock(rng, 600), 0.0, 0.6)
    add(out, thump(rng, 220, 90, 0.1), 0.004, 0.4)
    return finish(out, 0.8)


def trap_splash(rng):
    dur = 1.0
    n = ns(dur)
    out = mul(svf(noise(n, rng), points([(0, 1800), (dur, 700)], n, exp=True), q=0.6), decay_env(n, 0.22, 0.005))
    for k in range(14):
        d = rng.uniform(0.03, 0.07)
        m = ns(d)
        f = expline(rng.uniform(500, 900), rng.uniform(1200, 2200), m)
        add(out, mul(sine(f, m), decay_env(m, d * 0.4, 0.002)), rng.uniform(0.05, 0.8), 0.35)
    add(out, thump(rng, 140, 60, 0.2), 0, 0.5)
    return finish(out, 0.8, wet=0.25, size=0.4)


def trap_car(rng):
    dur = 1.6
    n = ns(dur)
    # Engine passing by: its pitch falls as it passes (Doppler) and its loudness peaks then.
    f = points([(0, 95), (0.7, 90), (0.9, 74), (dur, 70)], n)
    eng = saw(f, n)
    add(eng, pulse([v * 0.5 for v in f], n, 0.4), 0, 0.5)
    eng = svf(eng, points([(0, 700), (0.8, 1600), (dur, 600)], n, exp=True), q=0.8, mode="low")
    out = mul(eng, points([(0, 0.1), (0.8, 1.0), (dur, 0.15)], n))
    add(out, mul(svf(noise(n, rng), 900, q=0.6), points([(0, 0.05), (0.8, 0.5), (dur, 0.05)], n)), 0, 0.4)
    for k in range(2):
        m = ns(0.16)
        horn = pulse(415, m, 0.5)
        add(horn, pulse(523, m, 0.5), 0, 0.8)
        add(out, mul(lowpass1(horn, 2500), adsr(m, 0.01, 0.02, 0.9, 0.03)), 0.15 + k * 0.22, 0.35)
    return finish(out, 0.8)


def trap_alarm(rng):
    dur = 1.5
    n = ns(dur)
    f = [1050 if (i // ns(0.125)) % 2 == 0 else 780 for i in range(n)]
    f = lowpass1(f, 120)
    s = pulse(f, n, 0.5)
    add(s, sine([v * 2 for v in f], n), 0, 0.2)
    s = svf(s, 3000, q=0.7, mode="low")
    return finish(mul(s, adsr(n, 0.01, 0.02, 0.95, 0.05)), 0.7)


def trap_glass(rng):
    out = zeros(1.2)
    add(out, mul(highpass1(noise(ns(0.05), rng), 2500), decay_env(ns(0.05), 0.015, 0.0002)), 0, 0.8)
    for k in range(28):
        f = rng.uniform(2000, 7500)
        d = rng.uniform(0.08, 0.4)
        m = ns(d)
        add(out, mul(sine(f, m), decay_env(m, d * 0.3, 0.0005)), rng.uniform(0.0, 0.5) ** 1.5, rng.uniform(0.08, 0.25))
    for k in range(8):
        m = ns(0.02)
        add(out, mul(svf(noise(m, rng), rng.uniform(3000, 6000), q=2.0), decay_env(m, 0.006)), rng.uniform(0.1, 0.8), 0.3)
    return finish(out, 0.8, wet=0.25, size=0.4)


def trap_snow(rng):
    dur = 1.2
    n = ns(dur)
    out = mul(svf(noise(n, rng), points([(0, 600), (0.3, 3000), (dur, 1500)], n, exp=True), q=0.7),
              points([(0, 0), (0.15, 1.0), (0.7, 0.6), (dur, 0)], n))
    add(out, kick(rng, 0.3, 120, 60), 0, 0.4)
    for k in range(8):
        add(out, celesta(mtof(rng.choice((96, 98, 100, 103, 105))), 0.3), 0.2 + k * 0.08, 0.12)
    return finish(out, 0.7, wet=0.3, size=0.5)


# ---------------------------------------------------------------- the list of files


def catalogue():
    """(relative path, maker) for every file; makers take a random generator."""
    items = [
        ("sounds/ui/choice.ogg", ui_choice),
        ("sounds/ui/hint.ogg", ui_hint),
        ("sounds/ui/button.ogg", ui_button),
        ("sounds/ui/page.ogg", ui_page),
    ]
    for v in (1, 2, 3):
        items.append((f"sounds/ui/win_{v}.ogg", lambda rng, v=v: ui_win(v, rng)))
    for v in (1, 2, 3):
        items.append((f"sounds/ui/lose_{v}.ogg", lambda rng, v=v: ui_lose(v, rng)))
    items += [
        ("sounds/play/rollback.ogg", play_rollback),
        ("sounds/play/slide.ogg", play_slide),
        ("sounds/play/touch_trap.ogg", play_touch_trap),
    ]
    for name, th in THEMES.items():
        items.append((f"sounds/level/{name}_win.ogg", lambda rng, th=th: theme_win(th, rng)))
        items.append((f"sounds/level/{name}_fail.ogg", lambda rng, th=th: theme_fail(th, 1, rng)))
        items.append((f"sounds/level/{name}_fail2.ogg", lambda rng, th=th: theme_fail(th, 2, rng)))
        items.append((f"sounds/level/{name}_fail3.ogg", lambda rng, th=th: theme_fail(th, 3, rng)))
    for name, fn in (("explode", trap_explode), ("punch", trap_punch), ("laser", trap_laser), ("bark", trap_bark),
                     ("snap", trap_snap), ("splash", trap_splash), ("car", trap_car), ("alarm", trap_alarm),
                     ("glass", trap_glass), ("snow", trap_snow)):
        items.append((f"sounds/traps/{name}.ogg", fn))
    items += [
        ("music/list_1.ogg", lambda rng: music_list_1()),
        ("music/play_1.ogg", lambda rng: music_play_1()),
        ("music/play_2.ogg", lambda rng: music_play_2()),
    ]
    return items


# ---------------------------------------------------------------- output


def write_wav(path, x):
    frames = bytearray()
    pack = struct.pack
    for v in x:
        v = max(-1.0, min(1.0, v))
        frames += pack("<h", int(round(v * 32767)))
    with wave.open(path, "wb") as w:
        w.setnchannels(1)
        w.setsampwidth(2)
        w.setframerate(SR)
        w.writeframes(bytes(frames))


def find_encoder(wanted=None):
    for name in ([wanted] if wanted else ["oggenc", "sox"]):
        if shutil.which(name):
            return name
    return None


def encode(encoder, wav, ogg, serial):
    if encoder == "oggenc":
        cmd = ["oggenc", "--quiet", "-q", "2", "-s", str(serial), "-o", ogg, wav]
    else:
        cmd = ["sox", wav, "-t", "ogg", "-C", "2", ogg]
    r = subprocess.run(cmd, capture_output=True, text=True)
    if r.returncode != 0:
        raise RuntimeError(f"{cmd[0]} failed on {ogg}: {r.stderr.strip()}")


def measure(path):
    """(peak, rms) of the decoded file, from `sox FILE -n stat`."""
    r = subprocess.run(["sox", path, "-n", "stat"], capture_output=True, text=True)
    if r.returncode != 0:
        raise RuntimeError(f"sox cannot read {path}: {r.stderr.strip()}")
    vals = {}
    for ln in r.stderr.splitlines():
        if ":" in ln:
            k, _, v = ln.partition(":")
            try:
                vals[k.strip()] = float(v.split()[0])
            except (ValueError, IndexError):
                pass
    peak = max(abs(vals.get("Maximum amplitude", 0.0)), abs(vals.get("Minimum amplitude", 0.0)))
    return peak, vals.get("RMS     amplitude", vals.get("RMS amplitude", 0.0)), vals.get("Length (seconds)", 0.0)


def main():
    ap = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    ap.add_argument("--out", default=os.path.join(ROOT, "resources"), help="resources folder to write into")
    ap.add_argument("--only", default="*", help="glob over the relative paths, e.g. 'sounds/traps/*'")
    ap.add_argument("--no-check", action="store_true", help="skip measuring the written files with sox")
    ap.add_argument("--list", action="store_true", help="print the files this script makes and stop")
    ap.add_argument("--encoder", choices=["oggenc", "sox"], help="force one encoder (default: oggenc, else sox)")
    args = ap.parse_args()

    items = [(p, fn) for p, fn in catalogue() if fnmatch.fnmatch(p, args.only)]
    if args.list:
        for p, _ in items:
            print(p)
        return 0
    encoder = find_encoder(args.encoder)
    if not encoder:
        print("make_sounds.py: no OGG encoder found. Install one:  apt-get install vorbis-tools  "
              "(or: apt-get install sox libsox-fmt-all)", file=sys.stderr)
        return 2
    check = not args.no_check
    if check and not shutil.which("sox"):
        print("make_sounds.py: sox is needed to check the files (apt-get install sox libsox-fmt-all); "
              "run with --no-check to skip the check", file=sys.stderr)
        return 2

    problems = []
    total = 0
    with tempfile.TemporaryDirectory(prefix="lq_sounds_") as tmp:
        for rel, fn in items:
            seed = zlib.crc32(rel.encode())
            x = fn(random.Random(seed))
            out = os.path.join(args.out, rel)
            os.makedirs(os.path.dirname(out), exist_ok=True)
            wav = os.path.join(tmp, "x.wav")
            write_wav(wav, x)
            part = out + ".part"
            encode(encoder, wav, part, seed & 0x7FFFFFFF)
            os.replace(part, out)  # a failed run never leaves half a file under the real name
            size = os.path.getsize(out)
            total += size
            line_ = f"{rel:36s} {len(x) / SR:6.2f} s {size / 1024:7.1f} KiB"
            if check:
                peak, rms, _ = measure(out)
                line_ += f"  peak {peak:.3f} rms {rms:.3f}"
                if rms < 0.005:
                    problems.append(f"{rel}: silent (rms {rms:.4f})")
                if peak >= 0.99:
                    problems.append(f"{rel}: clips (peak {peak:.3f})")
            print(line_, flush=True)
    print(f"total {total / 1024:.1f} KiB in {len(items)} files")
    if args.only == "*" and total > 1.5 * 1024 * 1024:
        problems.append(f"total size {total / 1024:.0f} KiB is over the 1.5 MiB budget")
    for p in problems:
        print("problem: " + p, file=sys.stderr)
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())
