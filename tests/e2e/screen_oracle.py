#!/usr/bin/env python3
"""What the end-to-end checks know of Velkaro's picture, and how they read it.

Shared by the Linux, Wine, web and benchmark checks so that each rule of the
picture (palette, style fills, frame, digit glyphs, panel places, where a
picture lies on a larger screen) is written once. As a command, for the
shell scripts (pictures are PNG or binary PPM; geometry is WxH+X+Y):

  screen_oracle.py screen SHOT STYLE W H [CROP]
      the shot (or the CROP of it, read back at W x H) shows style STYLE at
      W x H: top row, side columns and the panel's width and height exactly,
      the rest differing from the plain background by no more than the
      cards cover, and by something (the cards are there)
  screen_oracle.py pixels SHOT X,Y=#RRGGBB...
  screen_oracle.py diff A B [GEOMETRY]       prints how many pixels differ
  screen_oracle.py same-background A B W H   two shots of style 1 at W x H
      agree wherever no card can be and differ by no more than their cards
  screen_oracle.py expected STYLE W H OUT.png
  screen_oracle.py sample SHOT CROP W H OUT.png   the picture of W x H that
      the screen shows scaled in CROP, read back
  screen_oracle.py panel SHOT W H [CROP]     reads the counter panel of a
      picture of W x H: prints "rate R total T width X height Y"

Prints what it found; exits 1 when a check fails, 2 on a usage error.
"""
import struct
import sys
import zlib

# --- the palette --------------------------------------------------------------
# Index bits RRRGGGBB.
LEVEL8 = (0, 32, 64, 96, 128, 160, 192, 255)
LEVEL4 = (0, 64, 128, 255)


def colour(i):
    return (LEVEL8[(i >> 5) & 7], LEVEL8[(i >> 2) & 7], LEVEL4[i & 3])


BLACK, WHITE = colour(0), colour(255)
YELLOW = colour(252)
MAGENTA = colour(227)  # the cards' transparent colour, never shown
# Indices the card pictures and captions use.
ART = {colour(i) for i in (0, 3, 7, 9, 10, 16, 146, 210, 218, 219, 252, 254, 255)}
# Background styles 1-6: fill indices, with a white frame and the panel;
# style 0 is plain black, style 7 grey stripes.
STYLE_FILL = {0: 0, 1: 128, 2: 16, 3: 2, 4: 224, 5: 28, 6: 3}

# The three cards with their captions can hide at most this many pixels of
# the background: 3 x (32x16 + 64x16).
CARD_BUDGET = 4608

# --- the counter panel ----------------------------------------------------------
# Digit glyphs: five rows of three 2x2 blocks in an 8x12 cell.
DIGITS = {
    0: ("###", "#.#", "#.#", "#.#", "###"),
    1: ("..#", "..#", "..#", "..#", "..#"),
    2: ("###", "..#", "###", "#..", "###"),
    3: ("###", "..#", "###", "..#", "###"),
    4: ("#.#", "#.#", "###", "..#", "..#"),
    5: ("###", "#..", "###", "..#", "###"),
    6: ("###", "#..", "###", "#.#", "###"),
    7: ("###", "..#", "..#", "..#", "..#"),
    8: ("###", "#.#", "###", "#.#", "###"),
    9: ("###", "#.#", "###", "..#", "###"),
}


def panel_rows(mode_w, mode_h):
    """The panel's three rows as (x, y, w, h): frame rate and frame total,
    whose digits change every frame, and width and height."""
    return (mode_w - 72, mode_h - 48, 72, 24), (mode_w - 72, mode_h - 24, 72, 12)


def panel_numbers(numbers, mode_w, mode_h, behind):
    """Pixels of numbers drawn as the panel draws them, in order: each
    (value, x, y) in eight 8x12 cells from (x, y), each cell restored from
    the background (behind(x, y) is its colour there) before its digit, the
    cells at the screen's right edge and beyond refused. Returns
    {(x, y): colour}."""
    expected = {}
    for value, left, top in numbers:
        text = str(value)[:8]
        for i in range(8):
            cx = left + 8 * i
            if cx + 8 > mode_w:
                break
            for x in range(cx, cx + 8):
                for y in range(top, top + 12):
                    expected[(x, y)] = behind(x, y)
            if i >= len(text):
                continue
            for r, row in enumerate(DIGITS[int(text[i])]):
                for c, mark in enumerate(row):
                    if mark == "#":
                        for dx in (0, 1):
                            for dy in (0, 1):
                                expected[(cx + 1 + 2 * c + dx, top + 1 + 2 * r + dy)] = WHITE
    return expected


def read_number(picture, left, top, mode_w, cells=8):
    """The number the panel drew in eight cells from (left, top), read by the
    glyphs above: digits from cell 0 on, then empty cells. None when a cell
    holds no glyph or the digits do not end before the empty cells."""
    text = ""
    for i in range(cells):
        cx = left + 8 * i
        if cx + 8 > mode_w:
            break
        marks = tuple("".join("#" if picture.at(cx + 1 + 2 * c, top + 1 + 2 * r) == WHITE else "."
                              for c in range(3)) for r in range(5))
        glyph = [d for d, rows in DIGITS.items() if rows == marks]
        if marks == ("...",) * 5:
            text += " "
        elif glyph and not text.endswith(" "):
            text += str(glyph[0])
        else:
            return None
        for x in range(6):  # every pixel of the glyph's blocks as the glyph has it
            for y in range(10):
                if (picture.at(cx + 1 + x, top + 1 + y) == WHITE) != (marks[y // 2][x // 2] == "#"):
                    return None
    text = text.strip()
    return int(text) if text else None


def read_panel(picture, mode_w, mode_h):
    """(rate, total, width, height) from the counter panel of a picture of
    mode_w x mode_h; None when the panel is not there to read."""
    # The height is drawn over the width's last four cells.
    found = (read_number(picture, mode_w - 72, mode_h - 48, mode_w), read_number(picture, mode_w - 72, mode_h - 36, mode_w),
             read_number(picture, mode_w - 72, mode_h - 24, mode_w, 4), read_number(picture, mode_w - 40, mode_h - 24, mode_w))
    return None if None in found else found


def framed(fill, mode_w, mode_h):
    """The colour behind at (x, y) of a style with the white frame."""
    return lambda x, y: WHITE if x in (0, mode_w - 1) or y in (0, mode_h - 1) else fill


def panel_row(mode_w, mode_h, fill):
    """Picture pixels of the panel's bottom row: width and height, whose
    cells the cards can never cover. Returns {(x, y): colour}."""
    x, y, w, h = panel_rows(mode_w, mode_h)[1]
    behind = framed(fill, mode_w, mode_h)
    expected = {(px, py): behind(px, py) for px in range(x, x + w) for py in range(y, y + h)}
    expected.update(panel_numbers(((mode_w, mode_w - 72, y), (mode_h, mode_w - 40, y)), mode_w, mode_h, behind))
    return expected


def panel_counters(mode_w, mode_h, fill, rate, total):
    """Picture pixels of the panel's frame rate and frame total."""
    return panel_numbers(((rate, mode_w - 72, mode_h - 48), (total, mode_w - 72, mode_h - 36)), mode_w, mode_h,
                         framed(fill, mode_w, mode_h))


def background(style, mode_w, mode_h):
    """The picture of a plain style with no card on it: fill, frame and the
    panel's width and height, as an Image."""
    fill = colour(STYLE_FILL[style])
    image = Image.filled(mode_w, mode_h, fill)
    if style == 0:
        return image
    for x in range(mode_w):
        image.put(x, 0, WHITE)
        image.put(x, mode_h - 1, WHITE)
    for y in range(mode_h):
        image.put(0, y, WHITE)
        image.put(mode_w - 1, y, WHITE)
    for (x, y), c in panel_row(mode_w, mode_h, fill).items():
        image.put(x, y, c)
    return image


# --- where the picture lies on a screen -----------------------------------------

def picture_rect(w, h, sw, sh):
    """The picture of mode w x h on an sw x sh screen: as large as fits, 4:3
    for 320x200 and 640x400, its own shape otherwise, centred between black
    bars. Returns (x, y, width, height)."""
    num, den = (4, 3) if (w, h) in ((320, 200), (640, 400)) else (w, h)
    if sw * den >= sh * num:
        rh, rw = sh, (2 * sh * num + den) // (2 * den)
    else:
        rw, rh = sw, (2 * sw * den + num) // (2 * num)
    return (sw - rw) // 2, (sh - rh) // 2, rw, rh


def first_showing(p, extent, size):
    """The first screen offset that shows picture pixel p: a scaler reads,
    for each screen pixel, the picture pixel under the screen pixel's centre,
    so offset s shows (2s + 1) * size // (2 * extent)."""
    return max(0, -(-(2 * p * extent - size) // (2 * size)))


def span_middle(p, origin, extent, size):
    """The screen pixel in the middle of those that show picture pixel p,
    the picture's size pixels stretched over extent from origin."""
    lo, hi = first_showing(p, extent, size), first_showing(p + 1, extent, size)
    return origin + (lo + hi - 1) // 2


# --- pictures -----------------------------------------------------------------

class Image:
    """RGB pixels, rows top down."""

    def __init__(self, width, height, pixels):
        self.width, self.height = width, height
        self.pixels = bytearray(pixels)

    @staticmethod
    def filled(width, height, rgb):
        return Image(width, height, bytes(rgb) * (width * height))

    @staticmethod
    def read(path):
        with open(path, "rb") as f:
            magic = f.read(2)
        if magic == b"P6":
            return ppm_read(path)
        width, height, rows = png_read(path)
        return Image(width, height, b"".join(rows))

    def write(self, path):
        png_write(path, self.width, self.height, [bytes(self.row(y)) for y in range(self.height)])

    def row(self, y):
        return self.pixels[3 * y * self.width:3 * (y + 1) * self.width]

    def at(self, x, y):
        i = 3 * (y * self.width + x)
        return tuple(self.pixels[i:i + 3])

    def put(self, x, y, rgb):
        i = 3 * (y * self.width + x)
        self.pixels[i:i + 3] = bytes(rgb)

    def crop(self, x, y, w, h):
        return Image(w, h, b"".join(self.pixels[3 * ((y + r) * self.width + x):3 * ((y + r) * self.width + x + w)]
                                    for r in range(h)))

    def sampled(self, rect, w, h):
        """The picture of w x h that the screen shows in rect (x, y, width,
        height), each picture pixel read in the middle of its screen pixels."""
        rx, ry, rw, rh = rect
        sx = [span_middle(p, rx, rw, w) for p in range(w)]
        sy = [span_middle(p, ry, rh, h) for p in range(h)]
        out = bytearray()
        for y in sy:
            row = 3 * y * self.width
            for x in sx:
                out += self.pixels[row + 3 * x:row + 3 * x + 3]
        return Image(w, h, out)


def differing(a, b, region=None):
    """Pixels that differ between two pictures of one size, within region
    (x, y, w, h) when given."""
    x0, y0, w, h = region or (0, 0, a.width, a.height)
    n = 0
    for y in range(y0, y0 + h):
        ra, rb = a.row(y)[3 * x0:3 * (x0 + w)], b.row(y)[3 * x0:3 * (x0 + w)]
        if ra != rb:
            n += sum(ra[i:i + 3] != rb[i:i + 3] for i in range(0, 3 * w, 3))
    return n


def outside_counters(a, b, mode_w, mode_h):
    """Differing pixels outside the panel's changing rows."""
    x, y, w, h = panel_rows(mode_w, mode_h)[0]
    return differing(a, b) - differing(a, b, (x, y, w, h))


def fixed_regions(style, w, h):
    """Where no card or caption ever reaches: the top row and the side
    columns; on a style with the panel, its width and height, drawn over
    everything."""
    regions = [((0, 0, w, 1), "top row"), ((0, 0, 1, h), "left column"), ((w - 1, 0, 1, h), "right column")]
    if style != 0:
        regions.append((panel_rows(w, h)[1], "panel width and height"))
    return regions


def check_screen(shot, style, w, h):
    """(ok, text): a picture of w x h shows style `style` with the cards on it."""
    if (shot.width, shot.height) != (w, h):
        return False, "screen is %dx%d, not %dx%d" % (shot.width, shot.height, w, h)
    expect = background(style, w, h)
    for region, name in fixed_regions(style, w, h):
        n = differing(shot, expect, region)
        if n:
            return False, "%s: %d pixels differ" % (name, n)
    n = outside_counters(shot, expect, w, h)
    if n > CARD_BUDGET:
        return False, "%d pixels differ from the background, more than the cards can cover" % n
    if n == 0:
        return False, "no card on the screen"
    return True, "matches (cards cover %d pixels)" % n


def same_background(a, b, w, h):
    """(ok, text): two screens of style 1 at w x h agree wherever the cards
    cannot be and elsewhere differ by no more than the cards of both."""
    if (a.width, a.height) != (w, h) or (b.width, b.height) != (w, h):
        return False, "screens are %dx%d and %dx%d, not %dx%d" % (a.width, a.height, b.width, b.height, w, h)
    for region, name in fixed_regions(1, w, h):
        n = differing(a, b, region)
        if n:
            return False, "%s: %d pixels differ" % (name, n)
    n = outside_counters(a, b, w, h)
    if n > 2 * CARD_BUDGET:
        return False, "%d pixels differ, more than their cards cover" % n
    return True, "same pixels outside the cards (%d card pixels)" % n


def geometry(text):
    """WxH+X+Y as (x, y, w, h)."""
    size, x, y = text.split("+")
    w, h = size.split("x")
    return int(x), int(y), int(w), int(h)


def hex_colour(rgb):
    return "#%02X%02X%02X" % rgb


# --- image files ------------------------------------------------------------------

def ppm_read(path):
    """A binary PPM (import's .ppm) as an Image."""
    data = open(path, "rb").read()
    fields, pos = [], 0
    while len(fields) < 4:
        while data[pos:pos + 1].isspace():
            pos += 1
        if data[pos:pos + 1] == b"#":
            pos = data.index(b"\n", pos)
            continue
        end = pos
        while not data[end:end + 1].isspace():
            end += 1
        fields.append(data[pos:end])
        pos = end
    if fields[0] != b"P6" or int(fields[3]) != 255:
        raise SystemExit("%s: not an 8-bit binary PPM" % path)
    width, height = int(fields[1]), int(fields[2])
    return Image(width, height, data[pos + 1:pos + 1 + 3 * width * height])


def png_read(path):
    """(width, height, rows of RGB bytes) of an 8-bit PNG: palette, RGB or RGBA."""
    data = open(path, "rb").read()
    assert data[:8] == b"\x89PNG\r\n\x1a\n", path
    at, idat, palette = 8, b"", None
    while at < len(data):
        length, kind = struct.unpack(">I4s", data[at:at + 8])
        body = data[at + 8:at + 8 + length]
        at += 12 + length
        if kind == b"IHDR":
            width, height, depth, colour, _, _, interlace = struct.unpack(">IIBBBBB", body)
            assert depth == 8 and interlace == 0 and colour in (2, 3, 6), (path, depth, colour)
        elif kind == b"PLTE":
            palette = body
        elif kind == b"IDAT":
            idat += body
    channels = {2: 3, 3: 1, 6: 4}[colour]
    raw = zlib.decompress(idat)
    stride = width * channels
    rows, previous = [], bytearray(stride)
    for y in range(height):
        kind, line = raw[y * (stride + 1)], bytearray(raw[y * (stride + 1) + 1:(y + 1) * (stride + 1)])
        for i in range(stride):
            a = line[i - channels] if i >= channels else 0
            b = previous[i]
            c = previous[i - channels] if i >= channels else 0
            if kind == 1:
                line[i] = (line[i] + a) & 255
            elif kind == 2:
                line[i] = (line[i] + b) & 255
            elif kind == 3:
                line[i] = (line[i] + (a + b) // 2) & 255
            elif kind == 4:
                p = a + b - c
                pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
                line[i] = (line[i] + (a if pa <= pb and pa <= pc else b if pb <= pc else c)) & 255
        previous = line
        if colour == 3:
            rows.append(b"".join(palette[3 * v:3 * v + 3] for v in line))
        elif colour == 6:
            rows.append(bytes(v for i, v in enumerate(line) if i % 4 != 3))
        else:
            rows.append(bytes(line))
    return width, height, rows


def png_write(path, width, height, rgb_rows):
    def chunk(kind, body):
        return struct.pack(">I", len(body)) + kind + body + struct.pack(">I", zlib.crc32(kind + body))
    raw = b"".join(b"\0" + row for row in rgb_rows)
    with open(path, "wb") as f:
        f.write(b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 2, 0, 0, 0))
                + chunk(b"IDAT", zlib.compress(raw)) + chunk(b"IEND", b""))


def main(argv):
    if len(argv) < 2:
        print(__doc__, file=sys.stderr)
        return 2
    what, args = argv[1], argv[2:]
    try:
        if what == "screen" and len(args) in (4, 5):
            shot = Image.read(args[0])
            style, w, h = (int(v) for v in args[1:4])
            if len(args) == 5:
                shot = shot.sampled(geometry(args[4]), w, h)
            ok, text = check_screen(shot, style, w, h)
        elif what == "pixels" and len(args) >= 2:
            shot = Image.read(args[0])
            bad = []
            for check in args[1:]:
                place, want = check.split("=")
                x, y = (int(v) for v in place.split(","))
                got = hex_colour(shot.at(x, y))
                if got != want.upper():
                    bad.append("(%d,%d) is %s, not %s" % (x, y, got, want))
            ok, text = not bad, "; ".join(bad) or "all as given"
        elif what == "diff" and len(args) in (2, 3):
            a, b = Image.read(args[0]), Image.read(args[1])
            if (a.width, a.height) != (b.width, b.height):
                print("error")
                return 1
            print(differing(a, b, geometry(args[2]) if len(args) == 3 else None))
            return 0
        elif what == "same-background" and len(args) == 4:
            ok, text = same_background(Image.read(args[0]), Image.read(args[1]), int(args[2]), int(args[3]))
        elif what == "sample" and len(args) == 5:
            Image.read(args[0]).sampled(geometry(args[1]), int(args[2]), int(args[3])).write(args[4])
            return 0
        elif what == "panel" and len(args) in (3, 4):
            shot = Image.read(args[0])
            w, h = int(args[1]), int(args[2])
            if len(args) == 4:
                shot = shot.sampled(geometry(args[3]), w, h)
            found = read_panel(shot, w, h)
            ok = found is not None
            text = "rate %d total %d width %d height %d" % found if ok else "no panel to read"
        elif what == "expected" and len(args) == 4:
            background(*(int(v) for v in args[:3])).write(args[3])
            return 0
        else:
            print(__doc__, file=sys.stderr)
            return 2
    except (OSError, ValueError, IndexError, AssertionError, KeyError) as e:
        print("cannot read: %s" % e)
        return 1
    print(text)
    return 0 if ok else 1


if __name__ == "__main__":
    sys.exit(main(sys.argv))
