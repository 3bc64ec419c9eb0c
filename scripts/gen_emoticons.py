#!/usr/bin/python3
"""Draws the 85 chat emoticons into assets/emoticons/F001.gif .. F085.gif.

Developer tool only; the GIFs are committed. Needs Debian's python3-pil and the DejaVu
fonts (fonts-dejavu-core):  /usr/bin/python3 scripts/gen_emoticons.py

Every emoticon is a round yellow face in one style, 64x64 pixels, 24 frames looping
forever. Frames are drawn at four times the size and scaled down, then flattened to one
shared palette with a transparent index, so that the edges stay smooth and the files small.
The chat box stops some emoticons at their 21st frame, so that frame shows the expression
fully formed as well.
"""

import contextlib
import math
import os
import sys

from PIL import GifImagePlugin, Image, ImageDraw, ImageFont

SIZE = 64
SS = 4  # supersampling factor
FRAMES = 24
FRAME_MS = 90
CX, CY, R = 32.0, 34.0, 22.0  # the face in 64-pixel units

OUTLINE = (196, 112, 18, 255)
FEATURE = (92, 52, 24, 255)
MOUTH_IN = (150, 40, 40, 255)
TONGUE = (240, 100, 110, 255)
WHITE = (255, 255, 255, 255)
BLUSH = (255, 120, 120, 150)
TEAR = (90, 170, 255, 235)
HEART = (235, 50, 80, 255)
HAND = (255, 205, 60, 255)

FONT_DIR = "/usr/share/fonts/truetype/dejavu"


def font(size):
    return ImageFont.truetype(os.path.join(FONT_DIR, "DejaVuSans-Bold.ttf"), int(size * SS))


def wave(t, cycles=1.0, phase=0.0):
    """A loop-safe sine over the animation: t runs 0..1 over all frames."""
    return math.sin(2 * math.pi * (cycles * t + phase))


def pulse(t, start, length):
    """0..1..0 bump between start and start+length (as fractions of the loop)."""
    x = (t - start) % 1.0
    if x > length:
        return 0.0
    return math.sin(math.pi * x / length)


class Canvas:
    """An RGBA layer addressed in 64-pixel units.

    PIL replaces pixels when it draws a translucent colour into an RGBA image; such
    shapes are drawn on a scratch layer and composited, so that they blend.
    """

    def __init__(self):
        self.img = Image.new("RGBA", (SIZE * SS, SIZE * SS), (0, 0, 0, 0))
        self.d = ImageDraw.Draw(self.img)

    @staticmethod
    def p(v):
        return v * SS

    @staticmethod
    def w(width):
        return max(1, int(width * SS))

    @contextlib.contextmanager
    def draw(self, *colors):
        if any(c is not None and len(c) == 4 and c[3] < 255 for c in colors):
            layer = Image.new("RGBA", self.img.size, (0, 0, 0, 0))
            yield ImageDraw.Draw(layer)
            self.img.alpha_composite(layer)
        else:
            yield self.d

    def box(self, x0, y0, x1, y1):
        return [self.p(min(x0, x1)), self.p(min(y0, y1)), self.p(max(x0, x1)), self.p(max(y0, y1))]

    def ellipse(self, cx, cy, rx, ry, fill=None, outline=None, width=1.0):
        with self.draw(fill, outline) as d:
            d.ellipse(self.box(cx - rx, cy - ry, cx + rx, cy + ry), fill=fill, outline=outline, width=self.w(width))

    def circle(self, cx, cy, r, **kw):
        self.ellipse(cx, cy, r, r, **kw)

    def arc(self, cx, cy, rx, ry, start, end, fill=FEATURE, width=1.6):
        with self.draw(fill) as d:
            d.arc(self.box(cx - rx, cy - ry, cx + rx, cy + ry), start, end, fill=fill, width=self.w(width))

    def chord(self, cx, cy, rx, ry, start, end, fill):
        with self.draw(fill) as d:
            d.chord(self.box(cx - rx, cy - ry, cx + rx, cy + ry), start, end, fill=fill)

    def line(self, pts, fill=FEATURE, width=1.6):
        with self.draw(fill) as d:
            d.line([(self.p(x), self.p(y)) for x, y in pts], fill=fill, width=self.w(width), joint="curve")
            # round caps
            r = width / 2
            for x, y in (pts[0], pts[-1]):
                d.ellipse(self.box(x - r, y - r, x + r, y + r), fill=fill)

    def poly(self, pts, fill, outline=None, width=1.0):
        with self.draw(fill, outline) as d:
            d.polygon([(self.p(x), self.p(y)) for x, y in pts], fill=fill, outline=outline, width=self.w(width))

    def rect(self, x0, y0, x1, y1, fill, radius=0.0, outline=None, width=1.0):
        with self.draw(fill, outline) as d:
            d.rounded_rectangle(self.box(x0, y0, x1, y1), radius=self.p(radius), fill=fill, outline=outline,
                                width=self.w(width))

    def text(self, x, y, s, size, fill, anchor="mm"):
        with self.draw(fill) as d:
            d.text((self.p(x), self.p(y)), s, font=font(size), fill=fill, anchor=anchor)

    def paste(self, other):
        self.img.alpha_composite(other.img)


# ----------------------------------------------------------------------------- shapes

def heart(c, x, y, s, fill=HEART):
    """A heart of width about 2s centred on x, y."""
    c.circle(x - s * 0.5, y - s * 0.25, s * 0.55, fill=fill)
    c.circle(x + s * 0.5, y - s * 0.25, s * 0.55, fill=fill)
    c.poly([(x - s * 1.02, y - s * 0.05), (x + s * 1.02, y - s * 0.05), (x, y + s * 1.0)], fill=fill)


def star(c, x, y, r, fill=(255, 200, 0, 255), rot=0.0, outline=None):
    pts = []
    for i in range(10):
        a = rot + math.pi * i / 5 - math.pi / 2
        rr = r if i % 2 == 0 else r * 0.45
        pts.append((x + rr * math.cos(a), y + rr * math.sin(a)))
    c.poly(pts, fill=fill, outline=outline, width=0.8)


def drop(c, x, y, s, fill=TEAR):
    """A drop whose point is up, of radius s, centred low at x, y."""
    c.circle(x, y, s, fill=fill)
    c.poly([(x - s * 0.95, y - s * 0.3), (x + s * 0.95, y - s * 0.3), (x, y - s * 2.2)], fill=fill)
    c.circle(x - s * 0.35, y - s * 0.1, s * 0.3, fill=(255, 255, 255, 200))


def puff(c, x, y, s, alpha=230):
    col = (235, 235, 240, int(alpha))
    for dx, dy, k in ((-0.6, 0.1, 0.6), (0.0, -0.3, 0.75), (0.6, 0.1, 0.6), (0.0, 0.3, 0.6)):
        c.circle(x + dx * s, y + dy * s, k * s, fill=col)


def sparkle(c, x, y, r, fill=(255, 230, 90, 255)):
    c.poly([(x, y - r), (x + r * 0.25, y - r * 0.25), (x + r, y), (x + r * 0.25, y + r * 0.25),
            (x, y + r), (x - r * 0.25, y + r * 0.25), (x - r, y), (x - r * 0.25, y - r * 0.25)],
           fill=fill)


def note(c, x, y, s, fill=(70, 90, 200, 255)):
    c.ellipse(x, y, s * 0.75, s * 0.55, fill=fill)
    c.line([(x + s * 0.65, y), (x + s * 0.65, y - s * 2.4)], fill=fill, width=s * 0.35)
    c.line([(x + s * 0.65, y - s * 2.4), (x + s * 1.5, y - s * 1.8)], fill=fill, width=s * 0.35)


def hand(c, x, y, r=5.0, fill=HAND):
    c.circle(x, y, r, fill=fill, outline=OUTLINE, width=0.9)


def thumb(c, x, y, up=True, s=1.0):
    """A fist with the thumb up (or down)."""
    k = -1 if up else 1
    c.rect(x - 5 * s, y - 4 * s, x + 5 * s, y + 4 * s, fill=HAND, radius=2.5 * s, outline=OUTLINE,
           width=0.9)
    c.rect(x - 2 * s, y + k * 3 * s, x + 2 * s, y + k * 10 * s, fill=HAND, radius=2 * s, outline=OUTLINE,
           width=0.9)
    for i in range(3):
        yy = y - 2 * s + i * 2.2 * s
        c.line([(x - 4.2 * s, yy), (x - 1.5 * s, yy)], fill=OUTLINE, width=0.6)


# ----------------------------------------------------------------------------- the face

class Face:
    """One frame of one emoticon: the face layer, what moves with it, and the world around it."""

    def __init__(self, t):
        self.t = t
        self.back = Canvas()   # behind the face
        self.face = Canvas()   # transformed with the face
        self.front = Canvas()  # on top, in world coordinates
        self.dx = 0.0
        self.dy = 0.0
        self.angle = 0.0
        self.sx = 1.0
        self.sy = 1.0
        self.color = None  # (top, bottom) override
        self.tint = None   # (rgba, fraction from top) overlay such as blue fear

    # --- the head
    def head(self):
        c = self.face
        top, bottom = self.color or ((255, 226, 90), (255, 178, 36))
        # vertical gradient clipped to the circle
        grad = Image.new("RGBA", c.img.size)
        gd = ImageDraw.Draw(grad)
        y0, y1 = int((CY - R) * SS), int((CY + R) * SS)
        for y in range(y0, y1 + 1):
            k = (y - y0) / max(1, y1 - y0)
            col = tuple(int(top[i] + (bottom[i] - top[i]) * k) for i in range(3)) + (255,)
            gd.line([(0, y), (grad.width, y)], fill=col)
        if self.tint:
            tint, frac = self.tint
            ty = int(y0 + (y1 - y0) * frac)
            for y in range(y0, ty):
                k = 1 - (y - y0) / max(1, ty - y0)
                col = tint[:3] + (int(tint[3] * k),)
                gd.line([(0, y), (grad.width, y)], fill=col)
        mask = Image.new("L", c.img.size, 0)
        ImageDraw.Draw(mask).ellipse(c.box(CX - R, CY - R, CX + R, CY + R), fill=255)
        c.img.paste(grad, (0, 0), mask)
        c.circle(CX, CY, R, outline=OUTLINE, width=1.3)
        # soft highlight
        c.ellipse(CX - 9, CY - 13, 5, 2.6, fill=(255, 255, 255, 110))

    def render(self):
        out = Canvas()
        out.paste(self.back)
        layer = self.face.img
        if self.angle or self.sx != 1 or self.sy != 1:
            # scale about the bottom of the face (squash and stretch), rotate about its centre
            if self.sx != 1 or self.sy != 1:
                w, h = layer.size
                nw, nh = int(w * self.sx), int(h * self.sy)
                scaled = layer.resize((nw, nh), Image.BICUBIC)
                tmp = Image.new("RGBA", layer.size, (0, 0, 0, 0))
                bx, by = CX * SS, (CY + R) * SS
                tmp.alpha_composite(scaled, (int(bx - bx * self.sx), int(by - by * self.sy)))
                layer = tmp
            if self.angle:
                layer = layer.rotate(self.angle, resample=Image.BICUBIC, center=(CX * SS, CY * SS))
        if self.dx or self.dy:
            pad = 16 * SS
            big = Image.new("RGBA", (layer.width + 2 * pad, layer.height + 2 * pad), (0, 0, 0, 0))
            big.alpha_composite(layer, (pad + round(self.dx * SS), pad + round(self.dy * SS)))
            layer = big.crop((pad, pad, pad + layer.width, pad + layer.height))
        out.img.alpha_composite(layer)
        out.paste(self.front)
        return out.img

    # --- positions of the features relative to the face centre
    @staticmethod
    def at(x, y):
        return CX + x, CY + y

    # --- eyes
    def eyes(self, kind="dot", open_=1.0, look=(0.0, 0.0), size=1.0, which="both"):
        c = self.face
        sides = {"both": (-1, 1), "left": (-1,), "right": (1,)}[which]
        for s in sides:
            x, y = self.at(s * 8, -4)
            if kind == "dot":
                ry = 4.2 * size * max(open_, 0.08)
                if open_ < 0.2:
                    c.line([(x - 3, y + 0.5), (x + 3, y + 0.5)], width=1.6)
                else:
                    c.ellipse(x + look[0], y + look[1], 2.8 * size, ry, fill=FEATURE)
                    c.circle(x + look[0] - 0.9 * size, y + look[1] - ry * 0.45, 1.0 * size, fill=WHITE)
            elif kind == "happy":  # ^ ^
                c.arc(x, y + 2, 3.6, 3.4, 200, 340, width=1.8)
            elif kind == "closed":  # sleeping curves
                c.arc(x, y - 1, 3.6, 3.0, 20, 160, width=1.6)
            elif kind == "wide":
                c.ellipse(x, y, 4.8 * size, 5.4 * size, fill=WHITE, outline=FEATURE, width=0.9)
                c.circle(x + look[0], y + look[1], 2.0 * size, fill=FEATURE)
                c.circle(x + look[0] - 0.7, y + look[1] - 0.8, 0.7, fill=WHITE)
            elif kind == "squeeze":  # > <
                k = -s
                c.line([(x - 3 * k, y - 3), (x + 2.5 * k, y), (x - 3 * k, y + 3)], width=1.8)
            elif kind == "x":
                c.line([(x - 2.8, y - 2.8), (x + 2.8, y + 2.8)], width=1.7)
                c.line([(x - 2.8, y + 2.8), (x + 2.8, y - 2.8)], width=1.7)
            elif kind == "heart":
                heart(c, x, y, 3.6 * size)
                c.circle(x - 2.0 * size, y - 1.6 * size, 0.8 * size, fill=(255, 255, 255, 200))
            elif kind == "star":
                star(c, x, y, 5.0 * size, rot=look[0])
            elif kind == "spiral":
                pts = []
                for i in range(40):
                    a = i * 0.42 + look[0] * s
                    rr = 0.15 * i
                    pts.append((x + rr * math.cos(a), y + rr * math.sin(a)))
                c.line(pts, width=1.1)
            elif kind == "half":
                c.ellipse(x, y + 1, 3.0, 3.0, fill=FEATURE)
                c.chord(x, y + 1, 3.6, 3.6, 180, 360, fill=self.skin_at(y))
                c.line([(x - 3.6, y + 1), (x + 3.6, y + 1)], width=1.2)
            elif kind == "shiny":  # big pleading eyes
                c.ellipse(x, y, 4.6, 5.2, fill=FEATURE)
                c.circle(x - 1.4, y - 1.8, 1.8, fill=WHITE)
                c.circle(x + 1.6, y + 1.9, 0.9, fill=WHITE)
                c.arc(x, y + 0.5, 4.6, 5.4, 20, 160, fill=(120, 190, 255, 255), width=1.0)
            elif kind == "dollar":
                c.text(x, y, "$", 10 * size, (40, 150, 60, 255))
            elif kind == "look":  # white eyes with a pupil that moves
                c.ellipse(x, y, 4.0, 4.6, fill=WHITE, outline=FEATURE, width=0.8)
                c.circle(x + look[0], y + look[1], 2.0, fill=FEATURE)

    def skin_at(self, y):
        top, bottom = self.color or ((255, 226, 90), (255, 178, 36))
        k = (y - (CY - R)) / (2 * R)
        return tuple(int(top[i] + (bottom[i] - top[i]) * k) for i in range(3)) + (255,)

    def brows(self, kind="angry", lift=0.0):
        c = self.face
        for s in (-1, 1):
            x, y = self.at(s * 8, -10 - lift)
            if kind == "angry":
                c.line([(x - 3.5 * s, y - 1.8), (x + 3.5 * s, y + 1.5)], width=1.8)
            elif kind == "sad":
                c.line([(x - 3.5 * s, y + 1.5), (x + 3.5 * s, y - 1.5)], width=1.6)
            elif kind == "raised":
                c.arc(x, y + 1.5, 3.8, 2.2, 200, 340, width=1.5)

    def brow(self, side, kind, lift=0.0):
        x, y = self.at(side * 8, -10 - lift)
        if kind == "raised":
            self.face.arc(x, y + 1.5, 3.8, 2.4, 200, 340, width=1.5)
        else:
            self.face.line([(x - 3.5, y), (x + 3.5, y)], width=1.5)

    def blush(self, alpha=1.0):
        for s in (-1, 1):
            x, y = self.at(s * 13, 4)
            self.face.ellipse(x, y, 3.8, 2.2, fill=BLUSH[:3] + (int(BLUSH[3] * alpha),))

    # --- mouths
    def mouth(self, kind="smile", amount=1.0, dx=0.0):
        c = self.face
        x, y = self.at(dx, 7)
        if kind == "smile":
            c.arc(x, y - 3, 8 * amount, 6 * amount, 25, 155, width=1.8)
        elif kind == "grin":  # open smile
            h = 7 * amount
            c.chord(x, y - 2, 9, h, 0, 180, fill=MOUTH_IN)
            c.rect(x - 7.5, y - 2.2, x + 7.5, y + 0.2, fill=WHITE, radius=0.6)
            c.ellipse(x, y - 2 + h * 0.75, 4, h * 0.3, fill=TONGUE)
            c.arc(x, y - 2, 9, h, 0, 180, fill=FEATURE, width=1.2)
            c.line([(x - 9, y - 2), (x + 9, y - 2)], width=1.2)
        elif kind == "laugh":  # big open D
            h = 9 * amount
            c.chord(x, y - 3, 11, h, 0, 180, fill=MOUTH_IN)
            c.ellipse(x, y - 3 + h * 0.72, 5, h * 0.32, fill=TONGUE)
            c.rect(x - 9.5, y - 3.2, x + 9.5, y - 0.8, fill=WHITE, radius=0.6)
            c.arc(x, y - 3, 11, h, 0, 180, fill=FEATURE, width=1.2)
            c.line([(x - 11, y - 3), (x + 11, y - 3)], width=1.2)
        elif kind == "o":
            c.ellipse(x, y + 1, 3.6 * amount, 4.4 * amount, fill=MOUTH_IN, outline=FEATURE, width=1.0)
        elif kind == "frown":
            c.arc(x, y + 5, 7 * amount, 5 * amount, 205, 335, width=1.8)
        elif kind == "flat":
            c.line([(x - 6 * amount, y + 1), (x + 6 * amount, y + 1)], width=1.8)
        elif kind == "wavy":
            pts = [(x - 7 + i * 0.5, y + 1 + 1.3 * math.sin(i * 0.5 * 1.1 + amount)) for i in range(29)]
            c.line(pts, width=1.5)
        elif kind == "teeth":
            c.rect(x - 8, y - 2.5, x + 8, y + 3.5, fill=WHITE, radius=2.5, outline=FEATURE, width=1.0)
            c.line([(x - 8, y + 0.5), (x + 8, y + 0.5)], width=0.7)
            for i in (-4, 0, 4):
                c.line([(x + i, y - 2.5), (x + i, y + 3.5)], width=0.7)
        elif kind == "tongue":
            c.arc(x, y - 3, 8, 6, 25, 155, width=1.8)
            tx = x + amount
            c.rect(tx - 3, y + 1.5, tx + 3, y + 7, fill=TONGUE, radius=3, outline=(200, 60, 80, 255),
                   width=0.7)
            c.line([(tx, y + 2.5), (tx, y + 5)], fill=(200, 60, 80, 255), width=0.6)
        elif kind == "kiss":
            k = amount
            c.arc(x - 0.5, y - 1, 2.6 * k, 2.2 * k, 270, 90, width=1.6)
            c.arc(x - 0.5, y + 3.2, 2.6 * k, 2.2 * k, 270, 90, width=1.6)
        elif kind == "smirk":
            c.line([(x - 6, y + 1), (x + 2, y + 1.2)], width=1.7)
            c.arc(x + 3, y - 2, 4, 3.4, 0, 90, width=1.7)
        elif kind == "zip":
            c.line([(x - 8, y + 1), (x + 8, y + 1)], width=1.6)
            for i in range(-7, 8, 2):
                c.line([(x + i, y - 0.6), (x + i, y + 2.6)], width=0.9)
            c.rect(x + 7, y - 1.5, x + 10, y + 4, fill=(170, 170, 180, 255), radius=0.8)
        elif kind == "pout":
            c.ellipse(x, y + 1, 2.6, 1.8, fill=(220, 90, 90, 255))
        elif kind == "yawn":
            c.ellipse(x, y + 1, 4.2 * amount + 1, 5.5 * amount + 0.6, fill=MOUTH_IN, outline=FEATURE,
                      width=1.0)
        elif kind == "sad_open":
            c.chord(x, y + 4, 7, 5 * amount, 180, 360, fill=MOUTH_IN)
            c.arc(x, y + 4, 7, 5 * amount, 180, 360, width=1.2)
        elif kind == "scream":
            c.ellipse(x, y + 2, 4.5 * amount, 7 * amount, fill=MOUTH_IN, outline=FEATURE, width=1.0)
        elif kind == "cat":
            c.arc(x - 3, y - 1, 3, 3, 0, 180, width=1.5)
            c.arc(x + 3, y - 1, 3, 3, 0, 180, width=1.5)

    # --- props on the face
    def sunglasses(self, glint=None):
        c = self.face
        col = (30, 30, 40, 255)
        for s in (-1, 1):
            x, y = self.at(s * 8.5, -4)
            c.rect(x - 6, y - 3.5, x + 6, y + 3.5, fill=col, radius=3)
        c.line([self.at(-3, -5), self.at(3, -5)], fill=col, width=1.5)
        c.line([self.at(-14.5, -5), self.at(-20, -7)], fill=col, width=1.5)
        c.line([self.at(14.5, -5), self.at(20, -7)], fill=col, width=1.5)
        if glint is not None:
            gx = -14 + glint * 28
            x, y = self.at(gx, -4)
            c.line([(x - 1.5, y + 3), (x + 1.5, y - 3)], fill=(255, 255, 255, 200), width=1.3)

    def glasses(self):
        c = self.face
        col = (40, 40, 60, 255)
        for s in (-1, 1):
            x, y = self.at(s * 8.5, -4)
            c.circle(x, y, 5.5, outline=col, width=1.5)
        c.line([self.at(-3, -5), self.at(3, -5)], fill=col, width=1.3)

    def mask(self):
        c = self.face
        x, y = self.at(0, 8)
        c.rect(x - 12, y - 6, x + 12, y + 6, fill=(235, 245, 255, 255), radius=4, outline=(150, 170, 200, 255),
               width=0.9)
        for k in (-2.5, 0, 2.5):
            c.line([(x - 9, y + k), (x + 9, y + k)], fill=(190, 205, 225, 255), width=0.7)
        c.line([(x - 12, y - 4), (x - 20, y - 10)], fill=(200, 210, 230, 255), width=1.0)
        c.line([(x + 12, y - 4), (x + 20, y - 10)], fill=(200, 210, 230, 255), width=1.0)

    def tears(self, t, side_streams=True):
        c = self.face
        for s in (-1, 1):
            x, y = self.at(s * 9, -1)
            for k in range(2):
                ph = (t * 2 + k * 0.5) % 1.0
                drop(c, x + s * 0.5, y + 3 + ph * 14, 1.8, fill=TEAR[:3] + (int(235 * (1 - ph * 0.6)),))

    def stream(self):
        for s in (-1, 1):
            x, y = self.at(s * 8, -1)
            self.face.rect(x - 1.6, y, x + 1.6, y + 16, fill=(90, 170, 255, 200), radius=1.6)

    def sweat(self, t, x=14.0, y=-12.0):
        ph = t % 1.0
        drop(self.face, CX + x, CY + y + ph * 6, 2.4, fill=(120, 190, 255, int(255 * (1 - 0.5 * ph))))


# ----------------------------------------------------------------------------- world extras

def zzz(f, t):
    for i in range(3):
        ph = (t + i / 3) % 1.0
        f.front.text(44 + ph * 10, 22 - ph * 16, "z", 6 + ph * 6, (80, 110, 200, int(255 * (1 - ph) ** 0.5)))


def steam(f, t):
    for s in (-1, 1):
        ph = (t * 2) % 1.0
        puff(f.front, CX + s * (19 + ph * 6), 14 - ph * 8, 3 + ph * 3, alpha=230 * (1 - ph))


def floating_hearts(f, t, n=3):
    for i in range(n):
        ph = (t + i / n) % 1.0
        x = 50 + 4 * math.sin(ph * 6 + i)
        heart(f.front, x, 26 - ph * 22, 2.2 + ph * 1.5, fill=HEART[:3] + (int(255 * (1 - ph)),))


def circling(f, t, draw, n=3, rx=24, ry=7, y=12, speed=1):
    for i in range(n):
        a = 2 * math.pi * (speed * t + i / n)
        draw(f.front, CX + rx * math.cos(a), y + ry * math.sin(a), i)


def confetti(f, t):
    colors = [(235, 60, 90), (60, 160, 240), (80, 200, 90), (250, 180, 30), (170, 90, 220)]
    for i in range(10):
        ph = (t + i * 0.37) % 1.0
        x = 4 + (i * 13.7) % 56
        y = -2 + ph * 66
        a = ph * 12 + i
        col = colors[i % len(colors)] + (255,)
        f.front.poly([(x + 1.6 * math.cos(a), y + 1.6 * math.sin(a)),
                      (x + 1.6 * math.cos(a + 2.2), y + 1.6 * math.sin(a + 2.2)),
                      (x + 1.6 * math.cos(a + 3.6), y + 1.6 * math.sin(a + 3.6))], fill=col)


def sparkles(f, t, n=4):
    spots = [(8, 12), (55, 16), (10, 52), (54, 50), (32, 6)]
    for i in range(n):
        k = pulse(t, i / n, 0.5)
        if k > 0.05:
            sparkle(f.front, spots[i][0], spots[i][1], 1 + 3.5 * k)


def snow(f, t):
    for i in range(6):
        ph = (t + i / 6) % 1.0
        x = 6 + (i * 11.3) % 52
        y = ph * 64
        c = f.front
        col = (200, 230, 255, 255)
        for a in range(3):
            ang = math.pi * a / 3 + ph * 3
            c.line([(x - 2.2 * math.cos(ang), y - 2.2 * math.sin(ang)),
                    (x + 2.2 * math.cos(ang), y + 2.2 * math.sin(ang))], fill=col, width=0.7)


# ----------------------------------------------------------------------------- the emoticons

def blink(t, at=0.8):
    """Eyes open except for a quick blink around `at`."""
    return 1.0 - pulse(t, at, 0.12)


def e_smile(f, t):
    f.dy = 0.8 * wave(t)
    f.head(); f.eyes(open_=blink(t)); f.mouth("smile")


def e_grin(f, t):
    f.dy = -2.5 * abs(wave(t, 2))
    f.head(); f.eyes("happy"); f.mouth("grin", 0.8 + 0.2 * abs(wave(t, 2))); f.blush(0.6)


def e_lol(f, t):
    f.angle = 8 * wave(t, 2)
    f.head(); f.eyes("squeeze"); f.mouth("laugh", 0.85 + 0.15 * abs(wave(t, 4)))
    for s in (-1, 1):
        ph = (t * 3) % 1.0
        drop(f.face, CX + s * (16 + ph * 8), CY - 6 + ph * 4, 2.2, fill=TEAR[:3] + (int(255 * (1 - ph)),))


def e_wink(f, t):
    k = pulse(t, 0.85, 0.45)  # already winking on the first frame, which the picker shows
    f.head(); f.eyes(which="left")
    if k > 0.3:
        f.eyes("happy", which="right")
    else:
        f.eyes(which="right")
    f.mouth("smirk" if k > 0.3 else "smile")
    if k > 0.3:
        sparkle(f.front, 52, 22, 2 + 3 * k)


def e_blush(f, t):
    f.dy = 0.6 * wave(t)
    f.head(); f.eyes("dot", look=(0, 1.2), size=0.85); f.blush(0.5 + 0.5 * (0.5 + 0.5 * wave(t)))
    f.mouth("smile", 0.55)


def e_hearteyes(f, t):
    f.head(); f.eyes("heart", size=1.0 + 0.25 * abs(wave(t, 2))); f.mouth("grin", 0.8)


def e_angry(f, t):
    f.color = ((250, 120, 80), (225, 60, 40))
    f.dx = 0.6 * wave(t, 6)
    f.head(); f.brows("angry"); f.eyes(size=0.9); f.mouth("frown", 0.8)
    steam(f, t)


def e_sleep(f, t):
    f.dy = 0.8 * wave(t)
    f.head(); f.eyes("closed"); f.mouth("o", 0.5 + 0.15 * wave(t))
    zzz(f, t)


def e_surprise(f, t):
    k = min(1.0, t * 4) if t < 0.9 else 1.0
    f.head(); f.brows("raised", lift=2 * k); f.eyes("wide", size=0.8 + 0.25 * k); f.mouth("o", 0.8 + 0.4 * k)


def e_cool(f, t):
    f.dy = 1.0 * wave(t, 2)
    f.head(); f.sunglasses(glint=(t * 1.6) % 1.6 if (t * 1.6) % 1.6 <= 1 else None); f.mouth("smirk")


def e_kiss(f, t):
    f.head(); f.eyes("happy"); f.mouth("kiss", 1.0 + 0.2 * wave(t, 2)); f.blush(0.6)
    ph = t % 1.0
    heart(f.front, 44 + ph * 14, 42 - ph * 24, 2.5 + ph * 2, fill=HEART[:3] + (int(255 * (1 - ph * 0.7)),))


def e_sweat(f, t):
    f.head(); f.eyes("happy"); f.mouth("grin", 0.7); f.sweat(t)


def e_think(f, t):
    f.head(); f.brow(-1, "flat"); f.brow(1, "raised", lift=1 + 0.8 * wave(t))
    f.eyes(look=(1.2, -1.5), size=0.9); f.mouth("smirk")
    hand(f.front, 37, 52, 4.5)
    for i in range(3):
        k = pulse(t, i * 0.2, 0.6)
        f.front.circle(46 + i * 5, 14 - i * 4, 1.0 + i * 0.8, fill=(230, 230, 240, int(90 + 165 * k)),
                       outline=(160, 160, 180, 255), width=0.6)


def e_wave(f, t):
    f.head(); f.eyes(open_=blink(t)); f.mouth("grin", 0.7)
    a = math.radians(25 * wave(t, 2))
    hx, hy = 52 + 5 * math.sin(a), 40 - 5 * math.cos(a)
    hand(f.front, hx, hy, 5.5)
    for i in range(-1, 2):
        f.front.line([(hx + i * 2.5, hy - 3), (hx + i * 2.8 + 6 * math.sin(a), hy - 8)], fill=HAND, width=2.2)


def e_nod(f, t):
    k = max(0.0, wave(t, 2, 0.25))
    f.dy = 3 * k
    f.head(); f.eyes("happy"); f.mouth("grin", 0.6); f.blush(0.4)
    for s in (-1, 1):
        f.front.arc(CX + s * 22, CY - 14 + 2 * k, 4, 5, 200 if s < 0 else 290, 250 if s < 0 else 340,
                    fill=(150, 150, 170, 255), width=1.1)


def e_cry(f, t):
    f.head(); f.brows("sad"); f.eyes("closed"); f.stream(); f.mouth("sad_open", 0.8 + 0.3 * abs(wave(t, 3)))
    f.tears(t)


def e_sad(f, t):
    f.dy = 1 + 0.6 * wave(t)
    f.color = ((245, 220, 120), (225, 170, 60))
    f.head(); f.brows("sad"); f.eyes(look=(0, 1.2), size=0.9, open_=blink(t, 0.5)); f.mouth("frown")


def e_tongue(f, t):
    f.head(); f.eyes(which="left"); f.eyes("happy", which="right")
    f.mouth("tongue", 2.0 * wave(t, 2))


def e_dizzy(f, t):
    f.angle = 6 * wave(t)
    f.head(); f.eyes("spiral", look=(t * 2 * math.pi * 2, 0)); f.mouth("wavy", t * 2 * math.pi)
    circling(f, t, lambda c, x, y, i: star(c, x, y, 3.2, rot=t * 6))


def e_shock(f, t):
    f.tint = ((110, 140, 230, 255), 0.45)
    f.dx = 1.0 * wave(t, 8)
    f.head(); f.eyes("wide", size=1.0, look=(0, 0)); f.mouth("o", 1.1); f.sweat(t, 15, -13)


def e_yawn(f, t):
    k = pulse(t, 0.1, 0.7)
    f.head(); f.eyes("closed" if k > 0.4 else "half"); f.mouth("yawn", 0.3 + k)
    if k > 0.5:
        drop(f.face, CX + 12, CY - 1, 1.4)


def e_sneaky(f, t):
    look = 1.8 * wave(t)
    f.head(); f.eyes("half")
    for s in (-1, 1):
        x, y = f.at(s * 8 + look, -3)
        f.face.circle(x, y, 1.4, fill=FEATURE)
    f.mouth("smirk")


def e_no(f, t):
    f.dx = 4 * wave(t, 2)
    f.head(); f.brows("sad"); f.eyes("squeeze"); f.mouth("frown", 0.8)


def e_confused(f, t):
    f.angle = 8
    f.head(); f.brow(-1, "raised"); f.brow(1, "flat"); f.eyes(size=0.9); f.mouth("wavy", t * 2 * math.pi)
    f.front.text(52, 16 - 2 * abs(wave(t, 2)), "?", 14, (80, 110, 200, 255))


def e_starstruck(f, t):
    f.head(); f.eyes("star", size=0.95 + 0.2 * abs(wave(t, 2)), look=(t * 2 * math.pi / 5, 0))
    f.mouth("grin", 0.9); sparkles(f, t)


def e_money(f, t):
    f.dy = -2 * abs(wave(t, 2))
    f.head(); f.eyes("dollar", size=1 + 0.15 * wave(t, 4)); f.mouth("laugh", 0.8)


def e_sick(f, t):
    f.color = ((200, 230, 120), (140, 190, 60))
    f.angle = 4 * wave(t)
    f.head(); f.brows("sad"); f.eyes("half"); f.mouth("wavy", t * 4 * math.pi)
    f.sweat(t, -15, -12)


def e_cold(f, t):
    f.color = ((200, 230, 255), (140, 190, 240))
    f.dx = 0.8 * wave(t, 10)
    f.head(); f.eyes("squeeze"); f.mouth("teeth"); snow(f, t)


def e_hot(f, t):
    f.color = ((255, 170, 90), (240, 90, 50))
    f.head(); f.eyes("half"); f.mouth("tongue", 0.0)
    f.sweat(t, 15, -12); f.sweat((t + 0.5) % 1, -15, -10)
    sun = f.back
    for i in range(8):
        a = 2 * math.pi * i / 8 + t * math.pi / 2
        sun.line([(CX + 25 * math.cos(a), CY + 25 * math.sin(a)), (CX + 30 * math.cos(a), CY + 30 * math.sin(a))],
                 fill=(255, 150, 40, 255), width=1.5)


def e_party(f, t):
    f.dy = -2 * abs(wave(t, 2))
    f.head(); f.eyes("happy"); f.mouth("grin")
    c = f.face
    c.poly([(CX - 4, CY - 19), (CX + 8, CY - 15), (CX + 6, CY - 33)], fill=(170, 90, 220, 255))
    c.line([(CX - 1, CY - 19), (CX + 7, CY - 26)], fill=(255, 220, 60, 255), width=1.2)
    c.circle(CX + 6, CY - 33, 2.2, fill=(255, 220, 60, 255))
    confetti(f, t)


def e_hooray(f, t):
    k = abs(wave(t, 2))
    f.dy = -2 * k
    f.head(); f.eyes("happy"); f.mouth("laugh", 0.8)
    for s in (-1, 1):
        hand(f.front, CX + s * (24 + 2 * k), 18 - 6 * k - 2 * k, 5)


def e_clap(f, t):
    k = abs(wave(t, 3))
    f.head(); f.eyes("happy"); f.mouth("grin", 0.8)
    for s in (-1, 1):
        hand(f.front, CX + s * (2 + 6 * k), 52, 5.5)
    if k < 0.25:
        for a in (-0.6, 0, 0.6):
            f.front.line([(CX + 10 * math.sin(a), 40 - 10 * math.cos(a) + 8),
                          (CX + 14 * math.sin(a), 40 - 14 * math.cos(a) + 8)], fill=(250, 180, 30, 255), width=1.2)


def e_thumbsup(f, t):
    f.head(); f.eyes(open_=blink(t)); f.mouth("grin", 0.7)
    thumb(f.front, 50, 48 - 2 * abs(wave(t, 2)), True)


def e_thumbsdown(f, t):
    f.head(); f.brows("angry"); f.eyes(size=0.9); f.mouth("frown", 0.8)
    thumb(f.front, 50, 46 + 2 * abs(wave(t, 2)), False)


def e_hug(f, t):
    k = 0.5 + 0.5 * wave(t, 2)
    f.head(); f.eyes("happy"); f.mouth("smile"); f.blush(0.7)
    for s in (-1, 1):
        hand(f.front, CX + s * (12 - 3 * k), 50 - k, 5.5)
    heart(f.front, CX, 8 + 2 * wave(t, 2), 3 + k)


def e_rofl(f, t):
    f.angle = -360 * t
    f.head(); f.eyes("squeeze"); f.mouth("laugh", 0.9)
    for s in (-1, 1):
        drop(f.face, CX + s * 18, CY - 4, 2.2)


def e_upside(f, t):
    f.angle = 180 + 15 * wave(t)
    f.head(); f.eyes(open_=blink(t, 0.4)); f.mouth("smile")


def e_nerd(f, t):
    f.dy = 0.5 * wave(t)
    f.head(); f.eyes(size=0.8); f.glasses(); f.mouth("teeth")
    push = pulse(t, 0.6, 0.3)
    if push > 0.1:
        hand(f.front, CX, CY - 2 - push, 4)


def e_devil(f, t):
    f.color = ((200, 120, 230), (140, 60, 190))
    f.head(); f.brows("angry"); f.eyes(size=0.9); f.mouth("grin", 0.7)
    for s in (-1, 1):
        f.back.poly([(CX + s * 10, CY - 17), (CX + s * 17, CY - 12), (CX + s * 19, CY - 26 - wave(t, 2))],
                    fill=(120, 40, 160, 255))


def e_angel(f, t):
    f.head(); f.eyes("happy"); f.mouth("smile"); f.blush(0.5)
    y = 8 + 1.5 * wave(t)
    f.front.ellipse(CX, y, 12, 3.2, outline=(255, 210, 60, 255), width=2.0)
    sparkles(f, t, 2)


def e_grimace(f, t):
    f.dx = 0.7 * wave(t, 4)
    f.head(); f.brows("sad"); f.eyes("wide", size=0.75); f.mouth("teeth")


def e_pout(f, t):
    k = 0.5 + 0.5 * wave(t, 2)
    f.color = ((255, 200, 110), (250, 150, 60))
    f.sx = 1.0 + 0.05 * k
    f.head(); f.brows("angry"); f.eyes("half"); f.mouth("pout"); f.blush(0.8)
    if k > 0.6:
        puff(f.front, CX - 25, CY + 7, 2.5, alpha=200)


def e_eyeroll(f, t):
    a = 2 * math.pi * t
    f.head(); f.eyes("look", look=(2.0 * math.cos(a), -1.6 + 1.2 * math.sin(a))); f.mouth("flat", 0.7)


def e_zip(f, t):
    f.head(); f.eyes(open_=blink(t, 0.2), look=(0.8 * wave(t), 0)); f.mouth("zip")


def e_shush(f, t):
    f.head(); f.eyes("half"); f.mouth("pout")
    f.front.rect(CX - 1.4, CY + 1, CX + 1.4, CY + 11, fill=HAND, radius=1.4, outline=OUTLINE, width=0.8)
    hand(f.front, CX, CY + 14, 4.5)
    for i in range(2):
        ph = (t + i * 0.5) % 1
        f.front.text(CX + 16 + ph * 8, CY - 14 - ph * 8, "s", 5 + 2 * ph, (120, 120, 160, int(255 * (1 - ph))))


def e_peek(f, t):
    k = pulse(t, 0.45, 0.5)
    f.head(); f.eyes(look=(0, 0)); f.mouth("grin", 0.6); f.blush(0.7)
    for s in (-1, 1):
        x = CX + s * (8 + 9 * k)
        f.front.rect(x - 6, CY - 10, x + 6, CY + 2, fill=HAND, radius=5, outline=OUTLINE, width=0.9)


def e_bored(f, t):
    f.head(); f.eyes("half"); f.mouth("flat")
    f.dy = 0.5 * wave(t)


def e_sigh(f, t):
    f.head(); f.eyes("closed"); f.mouth("pout")
    ph = t % 1
    puff(f.front, CX + 8 + ph * 14, CY + 12 + ph * 2, 2 + ph * 3, alpha=230 * (1 - ph))


def e_relieved(f, t):
    f.head(); f.eyes("closed"); f.mouth("smile", 0.8); f.blush(0.5)
    f.sweat(t * 0.5, 15, -14)


def e_drool(f, t):
    f.head(); f.eyes("half"); f.mouth("smirk")
    ph = (t * 1.0) % 1
    f.face.rect(CX + 3.5, CY + 6, CX + 5.5, CY + 8 + ph * 9, fill=(150, 200, 255, 230), radius=1)
    f.face.circle(CX + 4.5, CY + 8 + ph * 9, 1.8, fill=(150, 200, 255, 230))


def e_yum(f, t):
    f.head(); f.eyes("happy"); f.mouth("tongue", 3 * wave(t, 2)); f.blush(0.4)


def e_sing(f, t):
    f.angle = 6 * wave(t)
    f.head(); f.eyes("closed"); f.mouth("o", 0.9 + 0.3 * abs(wave(t, 4)))
    for i in range(2):
        ph = (t + i * 0.5) % 1
        note(f.front, 48 + ph * 8 + i * 3, 30 - ph * 20, 2.2, fill=(70 + i * 120, 90, 200, int(255 * (1 - ph ** 2))))


def e_love(f, t):
    f.head(); f.eyes("happy"); f.mouth("smile"); f.blush(0.8)
    circling(f, t, lambda c, x, y, i: heart(c, x, y, 2.6), ry=8, y=14)


def e_heartbreak(f, t):
    f.head(); f.brows("sad"); f.eyes(look=(0, 1), size=0.9); f.mouth("frown")
    gap = 1 + 2.5 * (0.5 + 0.5 * wave(t))
    c = f.front
    x, y = 50, 16
    c.circle(x - 2 - gap / 2, y - 1, 2.8, fill=HEART)
    c.poly([(x - 5.5 - gap / 2, y), (x - gap / 2, y - 2), (x - 1.2 - gap / 2, y + 2), (x - gap / 2, y + 6)], fill=HEART)
    c.circle(x + 2 + gap / 2, y - 1, 2.8, fill=HEART)
    c.poly([(x + 5.5 + gap / 2, y), (x + gap / 2, y - 2), (x + 1.2 + gap / 2, y + 2), (x + gap / 2, y + 6)], fill=HEART)


def e_flushed(f, t):
    f.head(); f.eyes("wide", size=0.9, look=(0, 0.5 * wave(t, 2))); f.mouth("flat", 0.5)
    f.blush(0.7 + 0.3 * wave(t, 2))


def e_nervous(f, t):
    f.dx = 0.8 * wave(t, 8)
    f.head(); f.brows("sad"); f.eyes("look", look=(1.6 * wave(t, 2), 0)); f.mouth("teeth")
    f.sweat(t, 15, -13)


def e_scream(f, t):
    f.tint = ((120, 150, 230, 255), 0.5)
    f.sy = 1.0 + 0.05 * abs(wave(t, 4))
    f.head(); f.eyes("wide", size=0.8); f.mouth("scream", 0.9 + 0.15 * abs(wave(t, 4)))
    for s in (-1, 1):
        hand(f.front, CX + s * 19, CY + 10, 5)


def e_sleepy(f, t):
    k = 0.5 + 0.5 * wave(t)
    f.dy = 2 * (1 - k)
    f.head(); f.eyes(open_=0.25 + 0.5 * k, size=0.9); f.mouth("flat", 0.5)
    if k < 0.3:
        f.front.text(50, 16, "z", 8, (80, 110, 200, 255))


def e_sneeze(f, t):
    k = pulse(t, 0.9, 0.3)
    f.angle = -10 * k
    f.head(); f.eyes("squeeze" if k > 0.2 else "half"); f.mouth("o" if k > 0.2 else "pout", 0.7)
    if k > 0.2:
        for i in range(5):
            a = -0.6 + i * 0.3
            f.front.circle(CX + 4 + (16 + 6 * k) * math.cos(a), CY + 8 + 12 * math.sin(a), 1.0, fill=(140, 190, 240, 230))


def e_mask(f, t):
    f.head(); f.brows("sad"); f.eyes(open_=blink(t, 0.3), size=0.9); f.mask()


def e_crazy(f, t):
    f.angle = 10 * wave(t, 2)
    f.head(); f.eyes(which="left", size=1.25); f.eyes("happy", which="right")
    f.mouth("tongue", 3 * wave(t, 3))


def e_victory(f, t):
    f.head(); f.eyes("happy", which="right"); f.eyes(which="left"); f.mouth("grin", 0.8)
    a = math.radians(8 * wave(t, 2))
    x, y = 52, 44
    c = f.front
    for s in (-1, 1):
        tip = (x + s * 4 + 8 * math.sin(a + s * 0.3), y - 12 * math.cos(a))
        c.line([(x + s * 1.5, y), tip], fill=OUTLINE, width=3.6)
        c.line([(x + s * 1.5, y), tip], fill=HAND, width=2.4)
    hand(c, x, y + 2, 4.5)


def e_strong(f, t):
    k = 0.5 + 0.5 * wave(t, 2)
    f.head(); f.brows("angry"); f.eyes(size=0.9); f.mouth("grin", 0.6)
    c = f.front
    c.line([(44, 50), (54, 44), (52, 32 + 2 * (1 - k))], fill=OUTLINE, width=6)
    c.line([(44, 50), (54, 44), (52, 32 + 2 * (1 - k))], fill=HAND, width=4.5)
    c.circle(54, 42, 3.5 + 1.5 * k, fill=HAND, outline=OUTLINE, width=0.8)
    hand(c, 52, 30 + 2 * (1 - k), 3.5)


def e_flower(f, t):
    f.head(); f.eyes("happy"); f.mouth("smile"); f.blush(0.6)
    c = f.front
    a = math.radians(10 * wave(t))
    bx, by = 50, 54
    fx, fy = bx + 10 * math.sin(a), by - 14 * math.cos(a)
    c.line([(bx, by), (fx, fy)], fill=(70, 160, 60, 255), width=1.4)
    for i in range(5):
        ang = 2 * math.pi * i / 5 + t * 2
        c.circle(fx + 3 * math.cos(ang), fy + 3 * math.sin(ang), 2.4, fill=(255, 120, 170, 255))
    c.circle(fx, fy, 1.8, fill=(255, 220, 60, 255))
    hand(c, bx, by, 4)


def e_gift(f, t):
    k = abs(wave(t, 2))
    f.head(); f.eyes("happy"); f.mouth("grin", 0.7)
    c = f.front
    x, y = 50, 50 - 2 * k
    c.rect(x - 7, y - 6, x + 7, y + 6, fill=(235, 70, 90, 255), radius=1)
    c.rect(x - 1.3, y - 6, x + 1.3, y + 6, fill=(255, 215, 60, 255))
    c.rect(x - 7, y - 1.3, x + 7, y + 1.3, fill=(255, 215, 60, 255))
    c.ellipse(x - 2.5, y - 8, 2.5, 1.8, outline=(255, 215, 60, 255), width=1.2)
    c.ellipse(x + 2.5, y - 8, 2.5, 1.8, outline=(255, 215, 60, 255), width=1.2)


def e_idea(f, t):
    on = pulse(t, 0.25, 0.7)
    f.head(); f.brows("raised", lift=1.5 * on); f.eyes("wide", size=0.75, look=(0, -1)); f.mouth("smile")
    c = f.front
    x, y = CX + 18, 12
    if on > 0.2:
        for i in range(5):
            a = -math.pi + i * math.pi / 4
            c.line([(x + 7 * math.cos(a), y + 7 * math.sin(a)), (x + (9 + on) * math.cos(a), y + (9 + on) * math.sin(a))],
                   fill=(255, 200, 40, 255), width=1.0)
    c.circle(x, y, 5, fill=(255, 240, 120, 255) if on > 0.2 else (235, 235, 210, 255), outline=(200, 160, 40, 255), width=0.8)
    c.rect(x - 2.3, y + 4, x + 2.3, y + 7.5, fill=(150, 150, 160, 255), radius=0.8)


def e_question(f, t):
    f.head(); f.brows("sad"); f.eyes(look=(-1, -1), size=0.9); f.mouth("o", 0.5)
    for i, x in enumerate((50, 57)):
        f.front.text(x, 14 - 3 * abs(wave(t + i * 0.25, 2)), "?", 11 - i * 3, (80, 110, 200, 255))


def e_exclaim(f, t):
    k = pulse(t, 0.0, 0.5)
    f.head(); f.brows("raised", lift=1.5 * k); f.eyes("wide", size=0.85); f.mouth("o", 0.7)
    f.front.text(52, 14 - 2 * k, "!", 12 + 4 * k, (230, 60, 50, 255))


def e_furious(f, t):
    f.color = ((240, 90, 60), (200, 30, 30))
    k = 0.5 + 0.5 * wave(t, 3)
    f.dx = 0.8 * wave(t, 8)
    f.head(); f.brows("angry"); f.eyes(size=0.8); f.mouth("teeth")
    c = f.front
    x, y, s = CX + 14, 14, 3 + 1.5 * k
    for a in range(4):
        ang = math.pi / 4 + a * math.pi / 2
        c.arc(x + s * math.cos(ang), y + s * math.sin(ang), s * 0.8, s * 0.8, math.degrees(ang) + 90,
              math.degrees(ang) + 270, fill=(230, 30, 40, 255), width=1.5)


def e_giggle(f, t):
    f.dy = 1.2 * abs(wave(t, 4))
    f.head(); f.eyes("happy"); f.blush(0.8)
    f.front.rect(CX - 8, CY + 3, CX + 8, CY + 12, fill=HAND, radius=4, outline=OUTLINE, width=0.9)


def e_smug(f, t):
    f.head(); f.brow(-1, "flat"); f.brow(1, "raised", lift=2.5 * pulse(t, 0.2, 0.5))
    f.eyes("half"); f.mouth("smirk")


def e_worried(f, t):
    f.head(); f.brows("sad"); f.eyes(look=(1.2 * wave(t), 0), size=0.9); f.mouth("wavy", t * 4 * math.pi)


def e_plead(f, t):
    f.dy = 0.6 * wave(t, 2)
    f.head(); f.brows("sad"); f.eyes("shiny"); f.mouth("frown", 0.5)
    f.blush(0.4 + 0.2 * wave(t))


def e_blowkiss(f, t):
    f.head(); f.eyes(which="left"); f.eyes("happy", which="right"); f.mouth("kiss")
    c = f.front
    hand(c, CX + 6, CY + 9, 4)
    ph = t % 1
    heart(c, CX + 10 + ph * 18, CY + 4 - ph * 26 + 3 * math.sin(ph * 8), 2 + ph * 2.5,
          fill=HEART[:3] + (int(255 * (1 - ph ** 3)),))


def e_dance(f, t):
    f.dx = 3 * wave(t, 2)
    f.angle = -8 * wave(t, 2)
    f.head(); f.sunglasses(); f.mouth("grin", 0.8)
    note(f.front, 8, 18 + 2 * wave(t, 2), 2.2)
    note(f.front, 52, 16 - 2 * wave(t, 2), 2.2, fill=(220, 80, 140, 255))


def e_bye(f, t):
    f.head(); f.brows("sad"); f.eyes("closed"); f.mouth("smile", 0.7)
    drop(f.face, CX + 9, CY + 3, 1.6)
    for s in (-1, 1):
        a = math.radians(20 * wave(t, 2, 0.25 if s > 0 else 0))
        hand(f.front, CX + s * (24 + 3 * math.sin(a)), 30 - 3 * math.cos(a), 4.5)


def e_sweatlaugh(f, t):
    f.dy = -1.5 * abs(wave(t, 2))
    f.head(); f.eyes("squeeze"); f.mouth("laugh", 0.75); f.sweat(t, 16, -12)


def e_melt(f, t):
    f.head(); f.eyes("half"); f.mouth("wavy", t * 2 * math.pi)
    c = f.face
    col = f.skin_at(CY + R - 2)
    for i, x in enumerate((-10, -2, 7, 13)):
        ph = (t + i * 0.27) % 1
        ln = 2 + ph * 7
        c.rect(CX + x - 1.8, CY + R - 6, CX + x + 1.8, CY + R + ln, fill=col, radius=1.8)
        c.circle(CX + x, CY + R + ln, 2.1, fill=col)


def e_jump(f, t):
    h = abs(wave(t, 1))
    squash = max(0.0, 1 - h * 6)
    f.dy = -9 * h
    f.sy = 1 - 0.15 * squash
    f.sx = 1 + 0.12 * squash
    shadow = 1 - 0.5 * h
    f.back.ellipse(CX, CY + R + 3, 12 * shadow, 2 * shadow, fill=(0, 0, 0, 60))
    f.head(); f.eyes("happy"); f.mouth("laugh", 0.7)


def e_spin(f, t):
    f.angle = 30 + 360 * t
    f.head(); f.eyes("happy"); f.mouth("laugh", 0.7)


def e_sparkly(f, t):
    f.head(); f.eyes("shiny"); f.mouth("smile"); f.blush(0.5); sparkles(f, t, 5)


def e_cat(f, t):
    f.head(); f.eyes("happy"); f.mouth("cat"); f.blush(0.5)
    for s in (-1, 1):
        f.back.poly([(CX + s * 8, CY - 19), (CX + s * 20, CY - 12), (CX + s * 18, CY - 28 + wave(t, 2))], fill=(255, 200, 60, 255),
                    outline=OUTLINE, width=1.0)
        for k in (-1, 1):
            a = 0.15 * k + 0.05 * wave(t, 2)
            f.face.line([(CX + s * 12, CY + 4), (CX + s * 21, CY + 4 + s * 0 + 9 * math.sin(a) * k)], width=0.8)


def e_tired(f, t):
    f.head(); f.brows("sad"); f.eyes("half"); f.mouth("wavy", 0)
    f.face.arc(CX - 8, CY + 1, 3, 1.5, 20, 160, fill=(170, 120, 80, 255), width=1.0)
    f.face.arc(CX + 8, CY + 1, 3, 1.5, 20, 160, fill=(170, 120, 80, 255), width=1.0)
    f.dy = 1.5 * max(0.0, wave(t))


def e_phone(f, t):
    f.head(); f.eyes(look=(1, 1)); f.mouth("smile", 0.7)
    c = f.front
    c.rect(42, 38, 54, 58, fill=(60, 60, 80, 255), radius=2)
    c.rect(43.5, 40.5, 52.5, 54, fill=(140, 200, 255, 255) if wave(t, 2) > 0 else (190, 230, 255, 255))
    hand(c, 44, 56, 3.5)


def e_boxing(f, t):
    k = max(0.0, wave(t, 2))
    f.head(); f.brows("angry"); f.eyes(size=0.9); f.mouth("teeth")
    c = f.front
    c.circle(CX - 22 + 0 * k, CY + 12, 6, fill=(230, 50, 60, 255), outline=(160, 20, 30, 255), width=0.9)
    c.circle(CX + 16 + 8 * k, CY + 12 - 4 * k, 6 + 1.5 * k, fill=(230, 50, 60, 255), outline=(160, 20, 30, 255), width=0.9)


EMOTICONS = [
    e_smile, e_grin, e_lol, e_wink, e_blush, e_hearteyes, e_angry, e_sleep, e_surprise, e_cool,
    e_kiss, e_sweat, e_think, e_wave, e_nod, e_cry, e_sad, e_tongue, e_dizzy, e_shock,
    e_yawn, e_sneaky, e_no, e_confused, e_starstruck, e_money, e_sick, e_cold, e_hot, e_party,
    e_hooray, e_clap, e_thumbsup, e_thumbsdown, e_hug, e_rofl, e_upside, e_nerd, e_devil, e_angel,
    e_grimace, e_pout, e_eyeroll, e_zip, e_shush, e_tired, e_peek, e_bored, e_sigh, e_relieved,
    e_drool, e_yum, e_sing, e_love, e_heartbreak, e_flushed, e_nervous, e_scream, e_sleepy, e_sneeze,
    e_mask, e_crazy, e_victory, e_strong, e_phone, e_flower, e_gift, e_idea, e_question, e_exclaim,
    e_boxing, e_furious, e_giggle, e_smug, e_worried, e_plead, e_blowkiss, e_dance, e_bye, e_sweatlaugh,
    e_melt, e_jump, e_spin, e_sparkly, e_cat,
]


# ----------------------------------------------------------------------------- output

MATTE = (255, 255, 255)


def flatten(frame):
    """Scales a supersampled RGBA frame down and makes its alpha one bit."""
    small = frame.resize((SIZE, SIZE), Image.LANCZOS)
    px = small.load()
    for y in range(SIZE):
        for x in range(SIZE):
            r, g, b, a = px[x, y]
            if a < 110:
                px[x, y] = (0, 0, 0, 0)
            elif a < 255:
                k = a / 255
                px[x, y] = (int(r * k + MATTE[0] * (1 - k)), int(g * k + MATTE[1] * (1 - k)),
                            int(b * k + MATTE[2] * (1 - k)), 255)
    return small


def keep_every_frame():
    """PIL folds a frame that repeats the one before into it; the chat box seeks to frame 21,
    so every frame has to stay in the file even while the face holds still."""
    original = GifImagePlugin._getbbox

    def bbox(base, frame):
        return original(base, frame) or (0, 0, 1, 1)

    GifImagePlugin._getbbox = bbox


def write_gif(frames, path):
    # One palette for all frames (index 255 is transparent) keeps the file small and the
    # colours steady from frame to frame.
    strip = Image.new("RGB", (SIZE * len(frames), SIZE), MATTE)
    for i, fr in enumerate(frames):
        strip.paste(fr.convert("RGB"), (i * SIZE, 0), fr)
    pal_img = strip.quantize(colors=255, method=Image.MEDIANCUT, dither=Image.NONE)
    palette = pal_img.getpalette()[:255 * 3]
    palette += [0, 0, 0] * (256 - len(palette) // 3)
    pal_img.putpalette(palette)
    out = []
    for fr in frames:
        rgb = Image.new("RGB", fr.size, MATTE)
        rgb.paste(fr.convert("RGB"), (0, 0), fr)
        p = rgb.quantize(palette=pal_img, dither=Image.NONE)
        alpha = fr.getchannel("A")
        p.paste(255, (0, 0), Image.eval(alpha, lambda a: 255 if a == 0 else 0))
        out.append(p)
    out[0].save(path, save_all=True, append_images=out[1:], duration=FRAME_MS, loop=0, transparency=255,
                disposal=2, optimize=False)
    with Image.open(path) as check:
        if check.n_frames != len(frames):
            sys.exit("%s kept %d of %d frames" % (path, check.n_frames, len(frames)))


def render(fn):
    frames = []
    for i in range(FRAMES):
        f = Face(i / FRAMES)
        fn(f, i / FRAMES)
        frames.append(flatten(f.render()))
    return frames


def main():
    if len(EMOTICONS) != 85 or len(set(EMOTICONS)) != 85:
        sys.exit("need 85 distinct emoticons, have %d" % len(set(EMOTICONS)))
    keep_every_frame()
    root = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "assets", "emoticons")
    os.makedirs(root, exist_ok=True)
    only = {int(a) for a in sys.argv[1:]}
    for n, fn in enumerate(EMOTICONS, start=1):
        if only and n not in only:
            continue
        write_gif(render(fn), os.path.join(root, "F%03d.gif" % n))
    print("wrote %d emoticons to %s" % (len(only) or len(EMOTICONS), os.path.normpath(root)))


if __name__ == "__main__":
    main()
