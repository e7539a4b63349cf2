#!/usr/bin/env python3
"""Writes the two message sounds of the client: short synthesised clips, 44.1 kHz mono 16-bit
PCM WAV, made here from sine tones (nothing sampled from anywhere else).

  sounds/message_received.wav  a soft two-note chime (G5 then D6), about 0.26 s
  sounds/message_sent.wav      a short upward glide (520 Hz to 880 Hz), about 0.13 s

The output is deterministic; run it again only to change the sounds:
    python3 make_message_sounds.py
"""
import math
import os
import struct
import wave

RATE = 44100
PEAK = 0.45  # about -7 dBFS, so the clips never clip and stay gentle


def tone(frequency, seconds, decay, start=0.0):
    """A sine with a 4 ms attack, exponential decay and a little second harmonic."""
    samples = []
    count = int(RATE * seconds)
    attack = int(RATE * 0.004)
    for i in range(count):
        t = i / RATE
        envelope = min(1.0, i / attack) * math.exp(-t / decay)
        value = math.sin(2 * math.pi * frequency * (t + start))
        value += 0.18 * math.sin(4 * math.pi * frequency * (t + start))
        samples.append(envelope * value / 1.18)
    return samples


def glide(low, high, seconds):
    """A sine sweeping from `low` to `high` with a raised-cosine envelope."""
    samples = []
    count = int(RATE * seconds)
    phase = 0.0
    for i in range(count):
        progress = i / count
        frequency = low + (high - low) * progress * progress
        phase += 2 * math.pi * frequency / RATE
        envelope = math.sin(math.pi * progress) ** 1.5
        samples.append(envelope * math.sin(phase))
    return samples


def mix(first, second, offset_seconds):
    offset = int(RATE * offset_seconds)
    length = max(len(first), offset + len(second))
    out = [0.0] * length
    for i, value in enumerate(first):
        out[i] += value
    for i, value in enumerate(second):
        out[offset + i] += value
    return out


def fade_out(samples, seconds=0.01):
    count = int(RATE * seconds)
    for i in range(count):
        samples[-count + i] *= 1.0 - i / count
    return samples


def write(path, samples):
    loudest = max(abs(value) for value in samples) or 1.0
    frames = b''.join(struct.pack('<h', round(value / loudest * PEAK * 32767)) for value in samples)
    with wave.open(path, 'wb') as out:
        out.setnchannels(1)
        out.setsampwidth(2)
        out.setframerate(RATE)
        out.writeframes(frames)


def main():
    here = os.path.join(os.path.dirname(os.path.abspath(__file__)), 'sounds')
    os.makedirs(here, exist_ok=True)
    received = mix(tone(783.99, 0.12, 0.05), tone(1174.66, 0.17, 0.06), 0.09)
    write(os.path.join(here, 'message_received.wav'), fade_out(received))
    write(os.path.join(here, 'message_sent.wav'), fade_out(glide(520.0, 880.0, 0.13)))


if __name__ == '__main__':
    main()
