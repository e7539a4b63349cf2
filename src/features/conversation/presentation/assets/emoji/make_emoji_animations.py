#!/usr/bin/env python3
"""Writes the client's own animated emoji: small Lottie animations made of vector shapes only
(no text or image layers), gzip-compressed as <name>.json.gz, and catalogue.json, the
catalogue that maps an emoji's code key (lower-case hex code points joined by "_") to its
name and says whether it has skin-tone variants (<name>Light ... <name>Dark).

Run it from anywhere; it writes beside itself. The output is deterministic."""

import gzip
import json
import os

HERE = os.path.dirname(os.path.abspath(__file__))
SIZE = 136
FRAMES = 60

TONES = [("Light", [0.98, 0.87, 0.75]), ("MediumLight", [0.90, 0.74, 0.56]),
         ("Medium", [0.78, 0.58, 0.40]), ("MediumDark", [0.58, 0.40, 0.25]),
         ("Dark", [0.38, 0.26, 0.18])]
YELLOW = [1.0, 0.80, 0.20]


def static(value):
    return {"a": 0, "k": value}


def keyed(*frames):
    """frames: (time, value list) pairs with ease in and out."""
    keys = []
    for time, value in frames:
        keys.append({"t": time, "s": value, "i": {"x": [0.4], "y": [1]}, "o": {"x": [0.6], "y": [0]}})
    return {"a": 1, "k": keys}


def transform(position=(0, 0)):
    return {"ty": "tr", "p": static(list(position)), "a": static([0, 0]), "s": static([100, 100]),
            "r": static(0), "o": static(100)}


def ellipse(cx, cy, w, h, color):
    return {"ty": "gr", "it": [{"ty": "el", "p": static([cx, cy]), "s": static([w, h])},
                               {"ty": "fl", "c": static(color + [1]), "o": static(100)},
                               transform()]}


def rect(cx, cy, w, h, r, color):
    return {"ty": "gr", "it": [{"ty": "rc", "p": static([cx, cy]), "s": static([w, h]), "r": static(r)},
                               {"ty": "fl", "c": static(color + [1]), "o": static(100)},
                               transform()]}


def layer(shapes, rotation=None, scale=None, position=(SIZE / 2, SIZE / 2)):
    return {"ddd": 0, "ind": 1, "ty": 4, "nm": "shape", "sr": 1,
            "ks": {"o": static(100), "r": rotation or static(0), "p": static([position[0], position[1], 0]),
                   "a": static([0, 0, 0]), "s": scale or static([100, 100, 100])},
            "ao": 0, "shapes": shapes, "ip": 0, "op": FRAMES, "st": 0, "bm": 0}


def animation(name, layers):
    return {"v": "5.7.0", "fr": 60, "ip": 0, "op": FRAMES, "w": SIZE, "h": SIZE, "nm": name,
            "ddd": 0, "assets": [], "layers": layers}


def pulse():
    return keyed((0, [100, 100, 100]), (15, [118, 118, 100]), (30, [96, 96, 100]),
                 (45, [110, 110, 100]), (60, [100, 100, 100]))


def wiggle(degrees):
    return keyed((0, [0]), (12, [degrees]), (24, [-degrees]), (36, [degrees]), (48, [-degrees / 2]), (60, [0]))


def thumbs(skin):
    return [rect(8, 10, 44, 56, 14, skin), rect(-6, -28, 18, 44, 9, skin), rect(-30, 14, 18, 50, 6, [0.25, 0.45, 0.85])]


def hand(skin):
    return [rect(0, 14, 56, 60, 20, skin)] + [rect(-21 + 14 * i, -30, 11, 40, 5.5, skin) for i in range(4)] \
        + [rect(-36, 4, 12, 34, 6, skin)]


def heart():
    return [ellipse(-16, -10, 44, 44, [0.90, 0.16, 0.22]), ellipse(16, -10, 44, 44, [0.90, 0.16, 0.22]),
            {"ty": "gr", "it": [{"ty": "sh", "ks": static({"c": True, "v": [[-37, 0], [37, 0], [0, 44]],
                                                            "i": [[0, 0], [0, 0], [0, 0]], "o": [[0, 0], [0, 0], [0, 0]]})},
                                {"ty": "fl", "c": static([0.90, 0.16, 0.22, 1]), "o": static(100)}, transform()]}]


def face(mouth_color):
    return [ellipse(0, 0, 110, 110, YELLOW), ellipse(-20, -14, 14, 10, [0.3, 0.2, 0.1]),
            ellipse(20, -14, 14, 10, [0.3, 0.2, 0.1]), rect(0, 22, 54, 20, 10, mouth_color),
            ellipse(-44, 4, 14, 24, [0.45, 0.75, 1.0]), ellipse(44, 4, 14, 24, [0.45, 0.75, 1.0])]


def party():
    cone = {"ty": "gr", "it": [{"ty": "sh", "ks": static({"c": True, "v": [[-40, 40], [40, 10], [-10, -40]],
                                                           "i": [[0, 0], [0, 0], [0, 0]], "o": [[0, 0], [0, 0], [0, 0]]})},
                               {"ty": "fl", "c": static([0.95, 0.60, 0.15, 1]), "o": static(100)}, transform()]}
    confetti = [ellipse(20, -40, 10, 10, [0.9, 0.2, 0.5]), ellipse(38, -20, 9, 9, [0.2, 0.7, 0.9]),
                rect(0, -52, 8, 14, 2, [0.4, 0.8, 0.3]), rect(46, -44, 12, 6, 2, [0.95, 0.8, 0.2])]
    return [cone] + confetti


def fire():
    return [ellipse(0, 16, 80, 86, [0.95, 0.35, 0.10]), ellipse(0, -14, 50, 70, [0.98, 0.55, 0.12]),
            ellipse(0, 26, 40, 44, [1.0, 0.85, 0.25])]


def write(name, anim):
    with open(os.path.join(HERE, name + ".json.gz"), "wb") as out:
        out.write(gzip.compress(json.dumps(anim, separators=(",", ":")).encode(), mtime=0))


def main():
    catalogue = []

    def add(key, name, shapes, tones_of=None, rotation=None, scale=None):
        catalogue.append({"key": key, "name": name, "tones": tones_of is not None})
        write(name, animation(name, [layer(shapes, rotation=rotation, scale=scale)]))
        if tones_of:
            for tone, skin in TONES:
                write(name + tone, animation(name + tone, [layer(tones_of(skin), rotation=rotation, scale=scale)]))

    add("1f44d", "thumbsUp", thumbs(YELLOW), thumbs, rotation=wiggle(12), scale=pulse())
    add("2764_fe0f", "redHeart", heart(), scale=pulse())
    add("1f602", "joy", face([0.55, 0.15, 0.1]), rotation=wiggle(10))
    add("1f389", "party", party(), rotation=wiggle(8), scale=pulse())
    add("1f525", "fire", fire(), scale=pulse())
    add("1f44b", "wave", hand(YELLOW), hand, rotation=wiggle(20))
    with open(os.path.join(HERE, "catalogue.json"), "w") as out:
        json.dump({"emoji": catalogue}, out, indent=1)
        out.write("\n")


if __name__ == "__main__":
    main()
