#!/usr/bin/env python3
"""Draws the program's own icons into resources/*.png (run from the repository root).

Plain drawing on an RGBA canvas and a small PNG encoder, so that nothing but
Python's standard library is needed."""
import math
import os
import struct
import zlib

OUT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "resources")


class Canvas:
    def __init__(self, w, h):
        self.w, self.h = w, h
        self.px = [[(0, 0, 0, 0)] * w for _ in range(h)]

    def dot(self, x, y, c):
        if 0 <= x < self.w and 0 <= y < self.h:
            self.px[y][x] = c

    def fill(self, x0, y0, x1, y1, c):
        for y in range(max(0, y0), min(self.h, y1 + 1)):
            for x in range(max(0, x0), min(self.w, x1 + 1)):
                self.px[y][x] = c

    def frame(self, x0, y0, x1, y1, c):
        for x in range(x0, x1 + 1):
            self.dot(x, y0, c)
            self.dot(x, y1, c)
        for y in range(y0, y1 + 1):
            self.dot(x0, y, c)
            self.dot(x1, y, c)

    def line(self, x0, y0, x1, y1, c, width=1):
        n = max(abs(x1 - x0), abs(y1 - y0), 1) * 2
        for i in range(n + 1):
            x = x0 + (x1 - x0) * i / n
            y = y0 + (y1 - y0) * i / n
            r = (width - 1) / 2
            for dy in range(-int(r), int(r) + 1):
                for dx in range(-int(r), int(r) + 1):
                    self.dot(int(round(x + dx)), int(round(y + dy)), c)

    def disc(self, cx, cy, r, c):
        for y in range(self.h):
            for x in range(self.w):
                if (x + 0.5 - cx) ** 2 + (y + 0.5 - cy) ** 2 <= r * r:
                    self.px[y][x] = c

    def save(self, name):
        raw = b"".join(b"\0" + b"".join(struct.pack("BBBB", *p) for p in row) for row in self.px)

        def chunk(tag, data):
            return struct.pack(">I", len(data)) + tag + data + struct.pack(">I", zlib.crc32(tag + data) & 0xFFFFFFFF)

        png = b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", self.w, self.h, 8, 6, 0, 0, 0))
        png += chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b"")
        with open(os.path.join(OUT, name + ".png"), "wb") as f:
            f.write(png)


INK = (40, 52, 70, 255)
PAPER = (250, 250, 246, 255)
BLUE = (38, 110, 200, 255)
GREEN = (40, 150, 70, 255)
RED = (200, 50, 45, 255)
YELLOW = (232, 180, 60, 255)
GREY = (150, 156, 165, 255)


def document(c, s, accent):
    """A sheet with a folded corner and ruled lines; s is the side."""
    m = s // 8
    x0, x1, y0, y1 = m + s // 16, s - m - s // 16 - 1, m // 2, s - m // 2 - 1
    fold = s // 4
    c.fill(x0, y0, x1, y1, PAPER)
    c.frame(x0, y0, x1, y1, INK)
    for i in range(fold):
        for j in range(fold - i):
            c.dot(x1 - j, y0 + i, (0, 0, 0, 0))
    c.line(x1 - fold, y0, x1, y0 + fold, INK)
    c.line(x1 - fold, y0, x1 - fold, y0 + fold, INK)
    c.line(x1 - fold, y0 + fold, x1, y0 + fold, INK)
    step = max(2, s // 8)
    for y in range(y0 + fold + step // 2, y1 - step // 2, step):
        c.line(x0 + 2, y, x1 - 2 - (s // 6 if (y // step) % 2 else 0), y, accent if s >= 32 else GREY)
    return x0, y0, x1, y1


def folder(c, s, colour=YELLOW):
    t = s // 5
    c.fill(1, t, s // 2, t * 2, colour)
    c.fill(1, t * 2 - 1, s - 2, s - t // 2 - 1, colour)
    c.frame(1, t * 2 - 1, s - 2, s - t // 2 - 1, INK)
    c.line(1, t, s // 2, t, INK)
    c.line(1, t, 1, t * 2, INK)
    c.line(s // 2, t, s // 2 + t // 2, t * 2 - 1, INK)


def plus(c, cx, cy, r, colour):
    c.disc(cx, cy, r, colour)
    w = max(1, int(r / 3))
    c.fill(int(cx - r * 0.6), int(cy - w / 2), int(cx + r * 0.6), int(cy + w / 2), PAPER)
    c.fill(int(cx - w / 2), int(cy - r * 0.6), int(cx + w / 2), int(cy + r * 0.6), PAPER)


def minus(c, cx, cy, r, colour):
    c.disc(cx, cy, r, colour)
    w = max(1, int(r / 3))
    c.fill(int(cx - r * 0.6), int(cy - w / 2), int(cx + r * 0.6), int(cy + w / 2), PAPER)


def statement_icon(s):
    c = Canvas(s, s)
    x0, y0, x1, y1 = document(c, s, BLUE)
    c.fill(x0 + 2, y1 - s // 4, x0 + s // 3, y1 - 2, GREEN)
    c.save("statement_%d" % s)


def generic_file_icon(s):
    c = Canvas(s, s)
    document(c, s, GREY)
    c.save("file_%d" % s)


def placeholder():
    c = Canvas(120, 95)
    c.fill(0, 0, 119, 94, (236, 238, 242, 255))
    c.frame(0, 0, 119, 94, GREY)
    d = Canvas(48, 48)
    document(d, 48, BLUE)
    for y in range(48):
        for x in range(48):
            if d.px[y][x][3]:
                c.dot(36 + x, 23 + y, d.px[y][x])
    c.save("thumb_placeholder")


def app_icon(s):
    c = Canvas(s, s)
    c.disc(s / 2, s / 2, s / 2 - 0.5, BLUE)
    w = max(2, s // 8)
    # three bars of a report
    for i, h in enumerate((0.35, 0.55, 0.75)):
        x = int(s * (0.25 + 0.18 * i))
        c.fill(x, int(s * (0.82 - h * 0.8)), x + w, int(s * 0.78), PAPER)
    c.save("app_%d" % s)


def view_icons():
    s = 16
    c = Canvas(s, s)  # thumbnails: four squares
    for x, y in ((1, 1), (9, 1), (1, 9), (9, 9)):
        c.fill(x, y, x + 5, y + 5, BLUE)
    c.save("view_thumbs")
    c = Canvas(s, s)  # large icons: one big square
    c.fill(2, 2, 13, 13, BLUE)
    c.save("view_large")
    c = Canvas(s, s)  # small icons: six small squares
    for x in (1, 6, 11):
        for y in (3, 9):
            c.fill(x, y, x + 3, y + 3, BLUE)
    c.save("view_small")
    c = Canvas(s, s)  # list: dots and lines
    for y in (2, 7, 12):
        c.fill(1, y, 3, y + 2, BLUE)
        c.fill(5, y + 1, 14, y + 1, INK)
    c.save("view_list")
    c = Canvas(s, s)  # details: a table
    c.fill(1, 1, 14, 4, BLUE)
    for y in (7, 10, 13):
        c.fill(1, y, 14, y, INK)
    c.fill(6, 5, 6, 14, GREY)
    c.save("view_details")


def tool_icons():
    s = 16
    c = Canvas(s, s)
    document(c, s, GREY)
    plus(c, 11, 11, 4.5, GREEN)
    c.save("tool_add_files")
    c = Canvas(s, s)
    folder(c, s)
    plus(c, 11, 11, 4.5, GREEN)
    c.save("tool_add_folder")
    c = Canvas(s, s)
    document(c, s, GREY)
    minus(c, 11, 11, 4.5, RED)
    c.save("tool_remove_selected")
    c = Canvas(s, s)
    document(c, s, GREY)
    c.line(3, 3, 13, 13, RED, 2)
    c.line(13, 3, 3, 13, RED, 2)
    c.save("tool_remove_all")
    c = Canvas(s, s)
    folder(c, s)
    c.fill(4, 10, 5, 11, INK)
    c.fill(7, 10, 8, 11, INK)
    c.fill(10, 10, 11, 11, INK)
    c.save("tool_browse")
    c = Canvas(s, s)  # options: a cog
    c.disc(8, 8, 6, GREY)
    for k in range(8):
        a = k * math.pi / 4
        c.disc(8 + 6.5 * math.cos(a), 8 + 6.5 * math.sin(a), 1.6, GREY)
    c.disc(8, 8, 2.5, PAPER)
    c.save("tool_options")
    c = Canvas(s, s)  # start: a play triangle
    for y in range(2, 15):
        half = 6.5 - abs(y - 8.5)
        c.fill(4, y, 4 + int(half * 1.6), y, GREEN)
    c.save("tool_start")


def tab_convert():
    c = Canvas(32, 32)
    x0, y0, x1, y1 = document(c, 32, BLUE)
    c.fill(17, 18, 30, 30, RED)
    c.frame(17, 18, 30, 30, INK)
    for y in (21, 24, 27):
        c.line(19, y, 28, y, PAPER)
    c.save("tab_convert")


def offer_face():
    # The offer button's face: a small gift box with a ribbon.
    c = Canvas(16, 12)
    c.fill(2, 4, 13, 11, RED)
    c.frame(2, 4, 13, 11, INK)
    c.fill(1, 3, 14, 4, RED)
    c.fill(7, 1, 8, 11, YELLOW)
    c.fill(1, 6, 14, 6, YELLOW)
    c.save("offer")


if __name__ == "__main__":
    os.makedirs(OUT, exist_ok=True)
    for s in (16, 32):
        statement_icon(s)
        generic_file_icon(s)
        app_icon(s)
    app_icon(48)
    placeholder()
    view_icons()
    tool_icons()
    tab_convert()
    offer_face()
