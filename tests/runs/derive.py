#!/usr/bin/env python3
"""Writes the expected outcome of every case in tests/runs from the tool's
documented behaviour, independently of its C++ code: the option words, the
scan, the box set-up, both shadow forms, the frame styles, the traces and the
attribute restore are modelled here from their formulas and record texts, in
double precision with the operations in the documented order, and formatted
with Python's own printf-style formatting.

This is the hand check behind the case files, kept so that a reviewer can
repeat it; no stage runs it. Write a case's input below, run

    python3 tests/runs/derive.py NAME...      (no name: every case)

and review the case file it writes; where the tool disagrees, the case
stays as derived and the difference is investigated.
"""
import math
import os
import sys

HERE = os.path.dirname(os.path.abspath(__file__))

PAI = math.pi
R_MEN = 4.0
GRAY = [0xF8F8F8] + [0x111111 * (15 - i) for i in range(1, 16)]
LIMIT = 50000
ENLARGED = ("h# \u6307\u5b9a\u306e\u67a0\u3088\u308a\u5927\u304d\u304f\u3057\u307e\u3057\u305f\u3002"
            "\u3082\u3063\u3068\u5927\u304d\u306a\u67a0\u306a\u3089\u3044\u3044\u306e\u3060\u3051\u3069"
            "\u3002\u3002\u3002").encode("cp932")
OVER_LIMIT = "he  \u8981\u7d20\u6570\u30aa\u30fc\u30d0\u30fc    MAX=50000".encode("cp932")


def c_int(text):
    """strtol-like: leading blanks, a sign, digits; no digits reads 0."""
    t = text.lstrip(" \t\n\r\f\v")
    sign, k = 1, 0
    if k < len(t) and t[k] in "+-":
        sign = -1 if t[k] == "-" else 1
        k += 1
    digits = ""
    while k < len(t) and t[k].isdigit():
        digits += t[k]
        k += 1
    return sign * int(digits) if digits else 0


class Settings:
    def __init__(self):
        self.gray, self.back, self.boke, self.offset, self.deco = 3, 3, 3, 2, 0
        self.pen1, self.pen2, self.test, self.sclr = 3, 1, 0, 0


RANGES = {"b": ("boke", 1, 6), "c": ("gray", 0, 5), "d": ("back", 1, 5), "f": ("deco", 0, 6),
          "g": ("pen1", 0, 10), "h": ("pen2", 0, 10), "o": ("offset", 0, 5)}
# The settings as the option table of README.md names them.
MEANINGS = {"b": "blur", "c": "grey level of the shadow", "d": "shadow depth",
            "o": "gap between box and shadow", "f": "frame style",
            "g": "pen of the outer frame lines", "h": "pen of the inner frame lines"}


def second_word(rest):
    """A second option word written onto the first without a space: from the
    first / or - followed by a letter after the number, or None."""
    for k in range(len(rest) - 1):
        if rest[k] in "/-" and rest[k + 1].isascii() and rest[k + 1].isalpha():
            return rest[k:]
    return None


def ranged_advice(word, letter, arg, in_range, value):
    """The line that README.md promises for a ranged word that did not simply
    store its number: it names the word, gives the range and the value in
    force (the phrases are the tool's). Two words run together keep the
    reading of the first and name the second as lost; where the word holds a
    blank, as only quoting makes a word do ("/f2 /c3"), the two arrived as one
    word and each must stand alone. A number after other text ("/f:2") and
    the inner pen's bare letter get a hint."""
    body = arg.lstrip(" \t\n\r\f\v")
    body = body[1:] if body[:1] in "+-" else body
    digits = len(body) - len(body.lstrip("0123456789"))
    whole = digits > 0 and digits == len(body) and arg[:1] not in " \t"
    rest = body[digits:] if digits else arg
    second = second_word(rest)
    out_of_range = "" if in_range else ", out of range"
    if not arg:
        trouble = "no number"
    elif second:
        quoted = " " in word or "\t" in word
        trouble = ("two words arrived as one word" if quoted else "two words run together") + \
            ("" if digits else ", read as 0") + out_of_range
    elif whole:
        if in_range:
            return None
        trouble = "out of range"
    elif digits == 0:
        trouble = "not a number, read as 0" + out_of_range
    else:
        trouble = "not a whole number, read as its first digits" + out_of_range
    trailing = len(rest) - len(rest.rstrip("0123456789"))
    if second and (" " in word or "\t" in word):
        hint = ("; %s is lost: quoting on a command line or in the host's settings makes one "
                "word of them, and each option word must stand alone" % second)
    elif second:
        hint = "; %s is lost: option words are separated by spaces" % second
    elif not digits and 0 < trailing < len(rest):
        hint = "; the number goes right after the letter, as in %s%s" % (word[:2], rest[-trailing:])
    elif not arg and letter == "h":
        hint = "; /? or /help prints the help"
    else:
        hint = ""
    _, lo, hi = RANGES[letter]
    return ("%s: %s; the %s (%d to %d) %s %d%s.\n" % (word, trouble, MEANINGS[letter], lo, hi,
                                                      "is now" if in_range else "stays", value,
                                                      hint)).encode()


def apply_words(words, s, out, err):
    for w in words:
        if not w or w[0] not in "-/":
            if w:
                # named on standard error; the phrases are the tool's
                err.append(w.encode() + b": ignored; option words begin with / or -; shadowbox "
                           b"--help lists them.\n")
            continue
        letter = w[1].lower() if len(w) > 1 else ""
        arg = w[2:]
        if letter in RANGES:
            name, lo, hi = RANGES[letter]
            in_range = False
            if arg:
                n = c_int(arg)
                in_range = lo <= n <= hi
                if in_range:
                    setattr(s, name, n)
            advice = ranged_advice(w, letter, arg, in_range, getattr(s, name))
            if advice:
                err.append(advice)
        elif letter == "a":
            s.sclr = 7
            if arg:
                n = c_int(arg)
                s.sclr = int(math.fmod(n, 9))
        elif letter == "t":
            s.test = int(arg[0]) if arg and arg[0] in "123456" else 0
        elif letter and letter in "emnsuw":
            pass
        else:
            err.append(b"\n illegal Option.\n")
            err.append(w.encode() + b": no option has this letter; shadowbox --help lists the"
                       b" option words.\n")
        if s.test > 2:
            out.append(b"# --- command line option ---------------\n")
            out.append(b"# --- wSCLR=(%d)\n" % s.sclr)


def pieces(data):
    """The lines as the tool reads them: CR LF as one newline, at most 254
    characters a read."""
    text = data.replace(b"\r\n", b"\n")
    out, pos = [], 0
    while pos < len(text):
        end = text.find(b"\n", pos)
        end = len(text) if end < 0 else end + 1
        if end - pos > 254:
            end = pos + 254
        out.append(text[pos:end])
        pos = end
    return out


def floats(text, count, finite=False):
    vals = []
    for tok in text.split()[:count]:
        try:
            v = float(tok)
        except ValueError:
            break
        if finite and not math.isfinite(v):
            break  # a corner that is not finite stops the record as no number does
        vals.append(v)
    return vals


class Scan:
    def __init__(self):
        self.pn = [0.0] * 4
        self.range_picked = False  # an hn record gave a corner
        self.px, self.py = [0.0] * 4, [0.0] * 4
        self.point, self.pointcnt, self.stepcnt = 0, 0, 0
        self.snap = dict(COLOR=20, TYPE=20, LAYER=20, GROUP=20, TENS=20, MOJIS=20)
        self.cur = dict(COLOR=1, TYPE=1, LAYER=0, GROUP=0, TENS=1, MOJIS=1)
        self.moji = [-20.0, 20.0, 20.0, 20]


def scan(lines, s, jd_xmax, out, echo):
    st = Scan()
    for jd_x, buf in enumerate(lines[:LIMIT]):
        if s.test == 3:
            out.append(b"## ---- VX_PATTERN()  vxk_temp.txt processing --------\n")
            out.append(b"##  jd_x=%d/%d : jd_x/jd_xmax  jd_limit=%d\n" % (jd_x, jd_xmax, LIMIT))
            out.append(b"##  buf=(" + buf + b")\n")
        t = buf.decode("latin-1")
        c0, c1 = t[:1], t[1:2]
        if c0 == "#" or t[:2] == "bz":
            echo.append(buf)
        elif c0 == " ":
            v = floats(t[1:], 4)
            if len(v) == 4 and (v[0] != v[2] or v[1] != v[3]):
                st.stepcnt = 3
        elif c0 == "l" and c1 in "gytc":
            key = {"g": "GROUP", "y": "LAYER", "t": "TYPE", "c": "COLOR"}[c1]
            body = t[2:].strip()
            try:
                st.cur[key] = int(body.split()[0], 16 if c1 in "gy" else 10)
            except (ValueError, IndexError):
                pass
            if st.snap[key] == 20:
                st.snap[key] = st.cur[key]
        elif t[:2] == "pn":
            try:
                st.cur["TENS"] = int(t[2:].split()[0], 16)
            except (ValueError, IndexError):
                pass
            if st.snap["TENS"] == 20:
                st.snap["TENS"] = st.cur["TENS"]
        elif t[:2] == "cn":
            c2 = t[2:3]
            if c2 == "0":
                st.cur["MOJIS"] = 0
                v = t[3:].split()
                w = [float(x) for x in v[:3]] + [int(v[3])]
                if st.snap["MOJIS"] == 20:
                    st.moji = w
                    st.snap["MOJIS"] = 0
            elif c2 != '"':
                st.cur["MOJIS"] = c_int(t[2:])
                if st.snap["MOJIS"] == 20:
                    st.snap["MOJIS"] = st.cur["MOJIS"]
        elif t[:2] == "hn":
            v = floats(t[2:], 4, finite=True)
            st.pn[:len(v)] = v
            st.range_picked = st.range_picked or len(v) > 0
        elif t[:2] == "hp" and t[3:4] in (" ", "+", "/", "-"):
            st.pointcnt += 1
            st.point = c_int(t[2:])
            if 0 <= st.point <= 3:
                x, y = floats(t[3:] if t[3] == " " else t[4:], 2)
                st.px[st.point], st.py[st.point] = x, y
                if s.test == 3 and t[3] != "+":
                    form = {" ": "   ", "/": "/  ", "-": "-  "}[t[3]]
                    out.append(("##  hp%d%s%.2f %.2f \n" % (st.point, form, x, y)).encode())
        elif t[:2] == "hq":
            st.stepcnt = 1
        elif t[:2] == "hh" and t[3:4] == "1":
            st.stepcnt = 2
    return st


def f12(*v):
    return " ".join("%.12f" % x for x in v)


def sen(w, x1, y1, x2, y2):
    w.append(" %s " % f12(x1, y1, x2, y2))


def ten(w, x, y):
    w.append("pt %s " % f12(x, y))


def sl4(w, s, *v):
    w.append("sl " + " ".join(("%.2f" if s.test == 1 else "%.12f") % x for x in v))


def so(w, cx, cy, r, start, f8):
    w.append("so " + " ".join("%.10f" % x for x in (cx, cy, r, 1.0, 0.0, start, PAI * 0.5))
             + " %.2f" % f8)


def rgb(w, c):
    w.append("lc10 #%06x" % c)


def shadow(st, s, w, out):
    """The box set-up and the shadow; returns the corners for the frame and
    whether the box was enlarged."""
    px, py = st.px[:], st.py[:]
    if st.pointcnt > 2 or st.point > 2:
        return (px[1], py[1], px[2], py[2]), False
    if s.test > 0:
        out.append("# ZUNDRA_KEL1 ---- SHADED_SQ1() --- POINTcnt<%d>----- \n" % st.pointcnt)
        for k in range(4):
            out.append("#     PX[%d]=%.1f PY[%d]=%.1f \n" % (k, px[k], k, py[k]))
        out.append("#     PNX1[%.1f] PNY1[%.1f]   PNX2[%.1f] PNY2[%.1f] \n" % tuple(st.pn))
        line = "#     COMMAND-Option /c(%d)  /d(%d) /f(%d) /b(%d)" % (s.gray, s.back, s.deco, s.boke)
        out.append(line + "\n")
        w.append(line)
    x1, y1, x2, y2 = st.pn
    if x1 > x2:
        x1, x2 = x2, x1
    if y1 > y2:
        y1, y2 = y2, y1
    box_w, box_h = x2 - x1, y2 - y1
    if s.test == 2:
        out.append("#   box-size=( %.2f  x  %.2f)\n" % (box_w, box_h))
    shadow_x = 0.8 * s.back
    enlarged = False
    if box_w < 26:
        x2, enlarged = x1 + 26, True
    if box_h < 18:
        y2, enlarged = y1 + 18, True
    offset_x = 0.2 * s.offset
    if s.test > 1:
        out.append("#   shadow_x=%.2f   offset_x=%.2f \n" % (shadow_x, offset_x))
        for _ in range(4):
            sen(w, 0, 0, 0, 0)
        ten(w, 0, 0)
        for _ in range(4):
            sen(w, 0, 0, 0, 0)
    if s.test == 2:
        out.append("#   Solid(%d)  color-hex(#%x)\n" % (s.gray, GRAY[s.gray]))
    gray = s.gray + 10
    left = (x1 + shadow_x) + offset_x
    inner_x = x2 + offset_x
    top = (y2 - shadow_x) - offset_x
    inner_y = y1 - offset_x
    right = (x2 + offset_x) + shadow_x
    bottom = (y1 - offset_x) - shadow_x
    boke = max(s.boke - 1, 0)
    g = dict(shadow_x=shadow_x, left=left, right=right, bottom=bottom, top=top,
             inner_x=inner_x, inner_y=inner_y)
    if s.deco in (2, 5):
        round_shadow(g, gray, boke, s, w)
    else:
        square_shadow(g, gray, boke, s, w, out)
    return (x1, y1, x2, y2), enlarged


def square_shadow(g, gray, boke, s, w, out):
    left, right, bottom, top = g["left"], g["right"], g["bottom"], g["top"]
    inner_x, inner_y = g["inner_x"], g["inner_y"]
    if boke == 0:
        rgb(w, GRAY[gray])
        sl4(w, s, left, inner_y, left, bottom, right, bottom, right, inner_y)
        sl4(w, s, inner_x, top, inner_x, inner_y, right, inner_y, right, top)
        return
    bx = {1: 0.17, 2: 0.19, 3: 0.21, 4: 0.23, 5: 0.25}.get(boke, 0.15)
    i, half, ax, ay = 0, 0.0, 0.0, 0.0
    while i < gray:
        inset = bx * half
        ax = (right - inset) - (left + inset)
        if ax < 0:
            break
        ay = inner_y - (bottom + inset)
        if ay < 0:
            break
        ax = (right - inset) - inner_x
        if ax < 0:
            break
        ay = (top - inset) - inner_y
        if ay < 0:
            break
        rgb(w, GRAY[i])
        sl4(w, s, left + inset, inner_y, left + inset, bottom + inset, right - inset,
            bottom + inset, right - inset, inner_y)
        sl4(w, s, inner_x, top - inset, inner_x, inner_y, right - inset, inner_y,
            right - inset, top - inset)
        if s.test == 1:
            w.append("h#  i=%d iGRAY=%d bx=%.2f ax=%.2f ay=%.2f" % (i, gray, bx, ax, ay))
        half += 0.5
        i += 1
    if s.test > 0:
        out.append("#    iGRAY(%d)  Box-over-check(ax=%.1f ay=%.1f)\n" % (gray, ax, ay))
        w.append("#    iGRAY(%d)  Box-over-check(ax=%.1f ay=%.1f i(%d))" % (gray, ax, ay, i))


def round_shadow(g, gray, boke, s, w):
    shadow_x, left, right, bottom, top = g["shadow_x"], g["left"], g["right"], g["bottom"], g["top"]
    inner_x, inner_y = g["inner_x"], g["inner_y"]
    if s.test > 1:
        ten(w, right, bottom)
    bx = {0: 0.15, 1: 0.17, 2: 0.19, 3: 0.21, 4: 0.23, 5: 0.25}.get(boke, 0.2)
    full = bx * gray
    i, half = 0, 0.0
    while i < gray:
        inset = bx * half
        thickness = shadow_x - inset
        rgb(w, GRAY[i])
        if boke == 0:
            rgb(w, GRAY[gray])
        if inner_y - (bottom + inset) > 0:
            sl4(w, s, left + full, inner_y, left + full, bottom + inset, inner_x - R_MEN,
                bottom + inset, inner_x - R_MEN, inner_y)
        if (right - inset) - inner_x > 0:
            sl4(w, s, inner_x, top - full, inner_x, inner_y + R_MEN, right - inset,
                inner_y + R_MEN, right - inset, top - full)
        if shadow_x - inset > 0:
            so(w, left + full, inner_y, thickness, PAI, 0.01)
            so(w, inner_x - R_MEN, inner_y + R_MEN, (shadow_x + R_MEN) - inset, PAI * 1.5, R_MEN)
            so(w, inner_x, top - full, thickness, 0, 0.01)
        if s.test == 1:
            ten(w, (left + full) + R_MEN, (bottom + full) + R_MEN)
            ten(w, (right - full) - R_MEN, (top - full) - R_MEN)
        half += 0.5
        if boke == 0:
            break
        i += 1


def outline(w, x1, y1, x2, y2, k):
    if k == 0:
        a, b, c, d = x1, y1, x2, y2
    else:
        a, b, c, d = x1 + k, y1 + k, x2 - k, y2 - k
    sen(w, a, b, c, b)
    sen(w, c, b, c, d)
    sen(w, c, d, a, d)
    sen(w, a, d, a, b)


def arcs(w, x1, y1, x2, y2, r, radius):
    for cx, cy, a0, a1 in ((x1 + r, y1 + r, 180, 270), (x2 - r, y1 + r, 270, 360),
                           (x2 - r, y2 - r, 0, 90), (x1 + r, y2 - r, 90, 180)):
        w.append("ci %s " % f12(cx, cy, radius, a0, a1, 1, 0))


def frame(corners, s, w):
    x1, y1, x2, y2 = corners
    r, q = R_MEN, R_MEN - 0.8
    d = s.deco
    w.append("lt1 ")
    w.append("lc%d " % s.pen1)
    if d in (1, 3, 4, 6):
        outline(w, x1, y1, x2, y2, 0)
    if d in (2, 5):
        sen(w, x1 + r, y1, x2 - r, y1)
        sen(w, x2, y1 + r, x2, y2 - r)
        sen(w, x2 - r, y2, x1 + r, y2)
        sen(w, x1, y2 - r, x1, y1 + r)
        arcs(w, x1, y1, x2, y2, r, r)
    if d in (3, 4):
        w.append("lc%d " % s.pen2)
        outline(w, x1, y1, x2, y2, 0.8)
    if d in (4, 6):
        outline(w, x1, y1, x2, y2, 1.6)
    if d == 5:
        w.append("lc%d " % s.pen2)
        sen(w, (x1 + q) + 0.8, y1 + 0.8, (x2 - q) - 0.8, y1 + 0.8)
        sen(w, x2 - 0.8, (y1 + q) + 0.8, x2 - 0.8, (y2 - q) - 0.8)
        sen(w, (x2 - q) - 0.8, y2 - 0.8, (x1 + q) + 0.8, y2 - 0.8)
        sen(w, x1 + 0.8, (y2 - q) - 0.8, x1 + 0.8, (y1 + q) + 0.8)
        arcs(w, x1, y1, x2, y2, r, q)
    if d == 6:
        k = 1.6
        sen(w, x1 + k, y1 + k, x1, y1)
        sen(w, x2, y1, x2 - k, y1 + k)
        sen(w, x2 - k, y2 - k, x2, y2)
        sen(w, x1, y2, x1 + k, y2 - k)


def restore(st, w):
    if st.moji[0] > 0:
        w.append("cn0 %.2f %.2f %.2f %d" % tuple(st.moji))
    if st.snap["MOJIS"] != 0 and st.snap["MOJIS"] <= 10:
        w.append("cn%d" % st.snap["MOJIS"])
    w.append("lg%x" % st.snap["GROUP"])
    w.append("ly%x" % st.snap["LAYER"])
    w.append("lt%d" % st.snap["TYPE"])
    w.append("lc%d" % st.snap["COLOR"])
    if st.snap["TENS"] <= 9:
        w.append("pn%d" % st.snap["TENS"])


def run(words, data):
    """One run on the exchange file `data`: (status, stdout, stderr, result,
    test level); the result's lines end in CR LF."""
    s = Settings()
    out, err = [], []
    apply_words(words, s, out, err)
    if s.test == 2:
        out.append(b"\n\n#### debug #### Cmd-Option read\n")
    lines = pieces(data)
    jd_xmax = min(len(lines), LIMIT + 1)
    if s.test == 2:
        out.append(b"#  copyed to VXK_TEMP.$$$ \n")
    if jd_xmax > LIMIT:
        err.append(b"Refused file: VXK_TEMP.TXT has more than 50000 lines \n")
        err.append(b"The exchange file is left as it was: the tool takes at most 50000 lines, and "
                   b"a line longer than 254 characters counts as several. Pick a smaller part of "
                   b"the drawing and start the command again.\n")
        return 1, b"".join(out), b"".join(err), OVER_LIMIT + b"\r\n", s.test
    echo = []
    st = scan(lines, s, jd_xmax, out, echo)
    w = []
    text_out = []
    corners, enlarged = shadow(st, s, w, text_out)
    frame(corners, s, w)
    out.extend(x.encode() for x in text_out)
    tail = [x.encode() for x in w]
    if enlarged:
        tail.append(ENLARGED)
    if s.test == 3:
        out.append(b"# ------------------ main() Pattern1 end file closing ------------------ \n")
        out.append(b"# jd_xmax= %d stepcnt= %d Error(0)\n" % (jd_xmax, st.stepcnt))
    if s.test == 1:
        tail.append(b"# ------------------ main() Pattern1 end file closing ------------------ ")
        tail.append(b"#    jd_xmax= %d stepcnt= %d KYlengTotal= 0.00000000" % (jd_xmax, st.stepcnt))
    if not st.range_picked:
        # where the frame went: the box's corners, as a person reads them
        err.append(("No range picked: no hn record of the exchange file gives a corner, so the box "
                    "was drawn at (%s, %s) to (%s, %s). A result of the tool holds none: was the "
                    "tool run again on its own result?\n" % tuple(
                        ("%.6f" % c).rstrip("0").rstrip(".") for c in corners)).encode())
    r = []
    restore(st, r)
    tail.extend(x.encode() for x in r)
    result = b"".join(e if e.endswith(b"\n") else e + b"\n" for e in echo).replace(b"\n", b"\r\n")
    result += b"".join(x + b"\r\n" for x in tail)
    return 0, b"".join(out), b"".join(err), result, s.test


# ---- the hand-over of the exchange file ----
#
# Which file a run works on, what it says when there is none it may work on,
# and what is left in the folder afterwards, as the README's messages and the
# hand-over's description in docs/DEVELOPING.md give it, on a folder where
# letter cases count (a case that holds two spellings of one name says it
# needs one).

HOST = "vxk_temp.txt"           # the host's own spelling of the exchange file
TAKEN_OVER = "VXK_TEMP.TXT"     # the name a run takes the host's file over to
WORK = "VXK_TEMP.$$$"           # the work file
TRANSIT = ("VXK_x2x2.$$", "VXK_x2x2.$$$")  # the take-over's names on the way
ANY_TEXT = b"\x01"              # the console wildcard: the folder differs from face to face

CANNOT_OPEN = b"Cannot open file: VXK_TEMP.TXT \n"


def no_exchange_file_hint(folder):
    """The second line when the host's file is missing: it names the file
    that an interrupted take-over left under a transit name (the first such
    name, matched in any letter case), if there is one."""
    interrupted = [name for transit in TRANSIT for name in sorted(folder)
                   if name.lower() == transit.lower()]
    where = b"No exchange file vxk_temp.txt in " + ANY_TEXT
    if interrupted:
        # The lock every face holds may not keep out a run on another machine.
        return where + (b" as the tool looked, but %s there held a file: one that an interrupted "
                        b"run left, or one that another run was at work on, which the folder's "
                        b"lock may not keep out (a run on another machine, say); when no run is "
                        b"at work, rename it to vxk_temp.txt if it is still there, and start the "
                        b"command again.\n" % interrupted[0].encode())
    return where + (b"; the host writes it there before it starts the tool (see shadowbox "
                    b"--help).\n")


def left_in_transit(folder, named=()):
    """The line for each file under a transit name, spelled as the tool spells
    it, that the run did not claim and no line above names."""
    return b"".join(
        b"Left over: %s in " % name.encode() + ANY_TEXT +
        b" held a file that this run did not take, most likely the exchange file of an earlier "
        b"run that was stopped, or one that another run was at work on; when no run is at work, "
        b"keep what you need of it and remove it.\n"
        for name in TRANSIT if name in folder and name not in named)


def taken_over(folder, read_only):
    """Whether the take-over goes through: the host's file is there and may
    be worked on, and no transit name is taken. Only then can the file's name
    change (on the host's platform it stays VXK_TEMP.TXT); otherwise every
    file keeps exactly its name on every platform."""
    return HOST in folder and HOST not in read_only and not both_transit_names_taken(folder)


def both_transit_names_taken(folder):
    """Whether files stand under both transit names (in any letter case): the
    host's file then has no name to be claimed under, and stays as it is."""
    return all(any(name.lower() == t.lower() for name in folder) for t in TRANSIT)


def hand_over(words, folder, read_only):
    """One run in a folder holding `folder` (name: bytes), the files named in
    `read_only` marked so: (status, stdout, stderr, files left, files left
    read-only)."""
    left = dict(folder)
    if HOST in folder:
        host = HOST
    elif TAKEN_OVER in folder:
        host = TAKEN_OVER  # left there by a run stopped after its take-over
    else:
        hint = no_exchange_file_hint(folder)
        return 255, b"", CANNOT_OPEN + hint + left_in_transit(
            folder, [n for n in TRANSIT if n.encode() + b" there held" in hint]), left, set(
                read_only)
    if host in read_only:
        return 255, b"", CANNOT_OPEN + (
            b"Read-only file: %s is marked read-only, so the tool did not open it, and leaves it "
            b"as it is; clear the mark and start the command again.\n"
            % host.encode()) + left_in_transit(folder), left, set(read_only)
    if both_transit_names_taken(folder):
        return 255, b"", (b"Cannot rename file: %s \n" % host.encode()) + (
            b"Transit names taken: VXK_x2x2.$$ and VXK_x2x2.$$$ in " + ANY_TEXT +
            b" both hold files that interrupted runs left, so the tool leaves %s as it is; keep "
            b"what you need of them, remove both, and start the command again.\n"
            % host.encode()), left, set(read_only)
    status, out, err, result, level = run(words, folder[host])
    left.pop(WORK, None)  # a work file of an earlier run is replaced
    if status == 0 and level == 0:
        left[host] = result  # delivered under the name the host's file had
    else:
        left[WORK] = result
    if host == TAKEN_OVER and status == 0:
        err += (b"No vxk_temp.txt here: the run worked on VXK_TEMP.TXT, the name the tool gives "
                b"the exchange file on Windows (as in a folder copied from there), and left its "
                b"result there; rename it to vxk_temp.txt if the host looks for that name.\n")
    err += left_in_transit(folder)
    return status, out, err, left, set(read_only) - {WORK}


def line_end_of(data):
    return b"\r\n" if b"\r\n" in data or not data else b"\n"


def write_hand_over_case(name, note, words, folder, read_only=(), needs=None):
    status, out, err, left, left_read_only = hand_over(words, folder, set(read_only))
    lines = ["# " + x for x in note.strip().split("\n")]
    lines.append("words " + " ".join(escaped(w.encode(), words=True) for w in words))
    if needs:
        lines.append("needs " + needs)
    elif not taken_over(folder, read_only):
        lines.append("names exact")
    for fname, fdata in sorted(folder.items()):
        lines += section("file " + fname, fdata, line_end_of(fdata),
                         " read-only" if fname in read_only else "")
    lines.append("== status %d" % status)
    lines += section("stdout", out)
    lines += section("stderr", err)
    for fname, fdata in sorted(left.items()):
        lines += section("left " + fname, fdata, line_end_of(fdata),
                         " read-only" if fname in left_read_only else "")
    with open(os.path.join(HERE, name + ".run"), "w", newline="\n") as f:
        f.write("\n".join(lines) + "\n")


# ---- writing a case file ----

def escaped(line, wildcards=False, words=False):
    out = ""
    for b in line:
        ch = chr(b)
        if wildcards and bytes([b]) == ANY_TEXT:
            out += "\\*"
        elif ch == "\\":
            out += "\\\\"
        elif 0x20 < b < 0x7F or (b == 0x20 and not words):
            out += ch
        elif ch == "\r":
            out += "\\r"
        elif ch == "\t":
            out += "\\t"
        else:
            out += "\\x%02x" % b
    return out


def section(header, data, end=b"\n", mark=""):
    """A section whose lines end in `end` (CR LF or LF), or raw lines; `mark`
    (" read-only") follows the line end. The console sections may hold the
    wildcard."""
    wildcards = header in ("stdout", "stderr")
    text = ["== " + header + (" crlf" if end == b"\r\n" else " lf") + mark]
    if data:
        body = data.split(end)
        last = body.pop()
        text += ["|%s|" % escaped(line, wildcards) for line in body]
        if last:
            text[0] = "== " + header + " raw" + mark
            text = [text[0]] + ["|%s|" % escaped(line + end, wildcards) for line in body] + \
                   ["|%s|" % escaped(last, wildcards)]
    return text


def write_case(name, note, words, exchange, generator=None, extra_files=None, expect=None):
    status, out, err, result, level = run(words, exchange)
    if expect:
        status, out, err, result, level = expect(status, out, err, result, level)
    lines = ["# " + x for x in note.strip().split("\n")]
    lines.append("words " + " ".join(escaped(w.encode(), words=True) for w in words))
    if generator:
        lines += generator
    else:
        lines += section("file vxk_temp.txt", exchange, b"\r\n" if b"\r\n" in exchange else b"\n")
    for fname, fdata in (extra_files or {}).items():
        lines += section("file " + fname, fdata, b"\r\n")
    lines.append("== status %d" % status)
    lines += section("stdout", out)
    lines += section("stderr", err)
    left = {}
    if status == 0 and level == 0:
        left["vxk_temp.txt"] = result
    else:
        left["vxk_temp.txt"] = exchange
        left["VXK_TEMP.$$$"] = result
    for fname, fdata in sorted(left.items()):
        if fname == "vxk_temp.txt" and generator and fdata == exchange:
            lines.append("== left vxk_temp.txt as given")
        else:
            lines += section("left " + fname, fdata, b"\r\n" if b"\r\n" in fdata or not fdata else b"\n")
    with open(os.path.join(HERE, name + ".run"), "w", newline="\n") as f:
        f.write("\n".join(lines) + "\n")


def crlf(*lines):
    return b"".join(x.encode("latin-1") + b"\r\n" for x in lines)


ATTRS = ("lc3", "lt1", "ly0", "lg0", "pn1", "cn3")

DERIVED = "derived by derive.py from the documented formulas and record texts"


def box_case(name, words, rng="0 0 26 18", attrs=ATTRS, note=""):
    return dict(name=name, words=words, note=note + "\nChecked: " + DERIVED + ".",
                exchange=crlf(*attrs, "hn " + rng))


def generated(count, line, tail=b""):
    return (line.encode() + b"\r\n") * count + tail


CASES = [
    # Each frame style on the smallest box that is not enlarged, with the
    # default square or round shadow under it.
    box_case("frame-0-none", ["/f0"], note="Style 0: only lt1 and lc3 after the square shadow."),
    box_case("frame-1-single", ["/f1"], note="Style 1: the rectangle along the box edges."),
    box_case("frame-2-rounded", ["/f2"], note="Style 2: four shortened edges and four quarter arcs of\n"
             "radius 4, over the round-cornered shadow."),
    box_case("frame-3-double", ["/f3"], note="Style 3: the outer rectangle in pen 3, lc1, the one 0.8\n"
             "inside it."),
    box_case("frame-4-triple", ["/f4"], note="Style 4: two pen records only; the 1.6 outline follows\n"
             "the 0.8 one in pen 1."),
    box_case("frame-5-double-rounded", ["/f5"], note="Style 5: style 2's ten records, lc1, the inner\n"
             "rounded rectangle of radius 3.2 about the same corner centres."),
    box_case("frame-6-mitred", ["/f6"], note="Style 6: no lc1; the outer and the 1.6 rectangle, then\n"
             "the four corner diagonals."),
    box_case("frame-pens-equal", ["/f4", "/g7", "/h7"],
             note="Styles with inner lines write their second pen record even when both pens\n"
             "are the same."),
    # Both shadow forms at the defaults on a larger box: every step's records.
    box_case("square-steps", [], rng="0 0 100 50",
             note="The square shadow at the defaults: 13 steps of colour and two bands,\n"
             "insets 0 to 1.14 in steps of 0.095; the last bottom band is 1.26 high."),
    box_case("round-steps", ["/f5"], rng="0 0 100 50",
             note="The round shadow at the defaults: 13 steps, both ends set back by\n"
             "0.19 x 13 = 2.47, thickness 2.4 down to 1.26, corner radius 6.4 down to 5.26."),
    # The shadow at its edges.
    box_case("enlarged-box", ["/f1"], rng="50 40 45 38",
             note="A range smaller than 26 by 18, its corners in reverse order: the box\n"
             "(45, 38)-(71, 56), the message record after the frame."),
    box_case("enlarged-x-only", ["/f2", "/o0"], rng="0 0 25.9 20",
             note="25.9 wide and 20 high: enlarged in x only; with no gap the corner sector\n"
             "is centred on the frame's lower-right arc centre (22, 4) with its radius 4."),
    box_case("square-solid-darkest", ["/f1", "/b1", "/c5"], rng="0 0 40 26",
             note="No blur: one colour and the two strips, in the darkest grey 000000."),
    box_case("square-solid-lightest", ["/b1", "/c0"], rng="0 0 40 26",
             note="No blur at the lightest grey level: 555555."),
    box_case("round-solid", ["/f2", "/b1"], rng="0 0 100 50",
             note="Round, no blur: one step, f8f8f8 then 222222, the band at its full\n"
             "thickness 2.4, both ends set back by 0.15 x 13 = 1.95."),
    box_case("square-box-over", ["/f1", "/d1", "/b6", "/c5"], rng="0 0 40 26",
             note="Shallow shadow, widest steps, darkest grey: the box-over check stops\n"
             "the 15 steps after step 6 (at step 7 the bottom band's height is -0.075)."),
    box_case("round-colour-only", ["/f2", "/d1", "/b6", "/c5"], rng="0 0 40 26",
             note="The same settings round: steps 7 to 14 have no thickness left and write\n"
             "their colour record only."),
    box_case("depth-gap-widest", ["/f3", "/d5", "/o5", "/b2", "/c1"], rng="-10 -5 -40 -30",
             note="The deepest shadow and the widest gap on a box with negative corners\n"
             "given in reverse order."),
    # Test levels: traces on standard output and in the result.
    box_case("level-1-square", ["/t1", "/f1"], rng="10 20 40.5 60.3",
             note="Level 1: the set-up's traces, the option comment, two-decimal fills, one\n"
             "h# line per step, the closing check, main's two lines before the restore;\n"
             "the input kept, the result in the work file."),
    box_case("level-1-round", ["/t1", "/f2", "/b1"], rng="0 0 26 18",
             note="Level 1, round and solid: two point records after the step."),
    box_case("level-2-round", ["/t2", "/f5", "/c1"], rng="0 0 30 20",
             note="Level 2: main's two progress lines, the box size and Solid lines, the nine\n"
             "markers, the round shadow's own point first."),
    dict(name="level-3-scan", words=["/t3", "/f6", "/a20"],
         note="Level 3: the option trace after each word from /t3 on, three trace lines\n"
         "per line read and one per picked point of the blank, / and - forms, main's\n"
         "end trace on standard output.\nChecked: " + DERIVED + ".",
         exchange=crlf("# picked", "hp1 10 20", "hn 10 20 50 44", "hq", " 1 2 3 4")),
    dict(name="level-3-point-forms", words=["-T3", "/f1"],
         note="Level 3 with the /, - and + forms of the picked point: all three count, the\n"
         "+ form prints no trace line; with three points the shadow stage stops at once,\n"
         "so the set-up's traces are missing and the frame is drawn on points 1 and 2.\n"
         "Checked: " + DERIVED + ".",
         exchange=crlf("hp1/ 10 20", "hp2- 50 44", "hp0+ 3 4", "hn 10 20 50 44")),
    box_case("level-4-dropped", ["/t4", "/f0", "/t5", "/b1"], rng="0 0 40 26",
             note="Levels 4 and 5: the option trace for the words after /t4 and the\n"
             "markers; a later /t word replaces the earlier one."),
    box_case("level-6-then-0", ["/t6", "/f1", "/t0"], rng="0 0 40 26",
             note="/t0 after /t6: the option trace ends with the /f1 word, the run is normal."),
    # The attribute restore.
    dict(name="restore-nothing", words=["/f1"], exchange=b"",
         note="An empty exchange file: no range, so the enlarged box at the origin, a\n"
         "line on standard error that says where it went, and the restore of nothing\n"
         "captured: lg14 ly14 lt20 lc20.\nChecked: " + DERIVED + "."),
    dict(name="restore-explicit-size", words=["/f2"],
         note="The first cn record is an explicit size; the first lc is 20, which leaves\n"
         "the snapshot open for lc7; lg1f and lya in hexadecimal; pn9; later records of\n"
         "each kind change nothing that is written back.\nChecked: " + DERIVED + ".",
         exchange=crlf("lc20", "lc7", "lc4", "lt2", "lt5", "lg1f", "lya", "ly3", "pn9", "pn2",
                       "cn0 2.5 2.5 0.5 1", "cn4", "hn 0 0 40 26")),
    dict(name="restore-class", words=["/f3"],
         note="The first cn record gives a class (3) and a later cn0 nothing; lc without a\n"
         "number takes the start value 1; pn10 is not written back.\nChecked: " + DERIVED + ".",
         exchange=crlf("cn3", "cn0 2 2 1 1", "lc", "lc5", "pn10", "hn 0 0 40 26")),
    dict(name="range-not-a-number", words=["/f1", "/b1"],
         note="Corners that are no finite number (nan, inf, and 1e999 beyond the largest\n"
         "double) give no corner: each hn record stops there as at a field that is no\n"
         "number, so the file picks no range and the run says so, as for a file without\n"
         "an hn record; the box goes to the origin, never to NaN.\nChecked: " + DERIVED + ".",
         exchange=crlf("lc3", "hn nan inf 10 10", "hn 1e999 0 40 26")),
    # Picked points that stop the shadow.
    dict(name="three-points", words=["/f1", "/t1"],
         note="Three picked points: no set-up and no shadow, not even its traces; the frame\n"
         "is drawn on the points with index 1 and 2 as they are, unordered and small.\n"
         "Checked: " + DERIVED + ".",
         exchange=crlf("lc2", "hp1 30 40", "hp2 10 5", "hp0 1 1", "hn 0 0 100 50")),
    dict(name="point-index-3", words=["/f3"],
         note="One picked point with index 3: no shadow; the frame on points 1 and 2, both\n"
         "(0, 0).\nChecked: " + DERIVED + ".",
         exchange=crlf("hp3 7 8", "hn 0 0 100 50")),
    # The input's own records: comments and bz echoed first, code page 932 kept,
    # a last line without a line end.
    dict(name="echo-comments", words=["/f1"],
         note="Comment and bz lines reach the result first, byte for byte (code page 932\n"
         "text included), in input order; a last line without a line end still counts.\n"
         "Checked: " + DERIVED + "; the echoed bytes compared with the input by eye.",
         exchange=crlf("# \x93\xfa\x96\x7b\x8c\xea", "lc3", "bz 1 2", "hn 0 0 40 26") + b"# last"),
    dict(name="long-line-pieces", words=["/f2"],
         note="A line of 266 characters is read as two records: its first 254 characters,\n"
         "then the rest, which is an hn record of its own and gives the range.\n"
         "Checked: " + DERIVED + ".",
         exchange=crlf("lc4", "x" * 254 + "hn 0 0 40 26")),
    # Option words on standard error.
    box_case("illegal-options", ["/x", "-", "--c3", "/u5", "/F1", "plain"], rng="0 0 40 26",
             note="Unknown letters, a lone dash and --c3 write the illegal-option line and a\n"
             "second line naming the word; /u5 passes silently; a word without / or -\n"
             "changes nothing and gets a line naming it;\n"
             "/F1 sets style 1.\n"
             "The second line of each illegal word: its phrase is the tool's, checked against\n"
             "the README's description (names the word, points to shadowbox --help)."),
    box_case("out-of-range-options", ["/f9", "-c", "/cx", "/b0", "/c3.7", "-g11", "-bx", "/d9x",
                                      "/o3x", "/c4,/f2", "/g:5", "/h"], rng="0 0 40 26",
             note="Ranged words without a number, out of range or with other text: one line\n"
             "each naming the word and the value in force; /cx sets grey 0, /c3.7 grey 3,\n"
             "/o3x the gap 3; -bx and /d9x leave blur and depth. /c4,/f2 sets grey 4 and\n"
             "names /f2 as lost (the frame stays none); /g:5 reads 0 with the hint /g5;\n"
             "/h keeps the inner pen and names the help words.\n"
             "The lines: which words get one, the range and the value in force derived; the\n"
             "phrases are the tool's, checked against the README's description."),
    box_case("quoted-options", ["/f2 /c3", "/c9 /f2", "/bx /d2", "/g1/h2"], rng="0 0 40 26",
             note="Option words quoted as one word, as a command line with quotes or the host's\n"
             "settings give them (\\x20 is the blank inside a word): the first word's reading\n"
             "stands, /f2 /c3 sets style 2 and /c9 /f2 leaves the grey, /bx /d2 reads 0\n"
             "and leaves the blur; each line says that two words arrived as one and names\n"
             "the second as lost, which must stand alone. /g1/h2, without a blank, keeps\n"
             "the line of two words run together and sets the outer pen 1.\n"
             "The lines: which words get one and the value in force derived; the phrases\n"
             "are the tool's, checked against the README's description."),
    # The line limit.
    dict(name="limit-exactly", words=["/f1"],
         generator=["== file vxk_temp.txt crlf", "repeat 49999 |hq|", "|hn 0 0 40 26|"],
         exchange=generated(49999, "hq", b"hn 0 0 40 26\r\n"),
         note="50000 lines are accepted.\nChecked: " + DERIVED + "."),
    dict(name="limit-exceeded", words=["/f1"],
         generator=["== file vxk_temp.txt crlf", "repeat 50001 |hq|"],
         exchange=generated(50001, "hq"),
         note="50001 lines are refused: status 1, the over-limit line alone in the work\n"
         "file, the exchange file as it was.\nChecked: " + DERIVED + "."),
    dict(name="limit-long-line", words=["/f1"],
         generator=["== file vxk_temp.txt crlf", "repeat 49999 |hq|", "|" + "x" * 254 + "|"],
         exchange=generated(49999, "hq", b"x" * 254 + b"\r\n"),
         note="A line of 254 characters counts as two, its line end read alone: 49999 + 2\n"
         "lines are refused.\nChecked: " + DERIVED + "."),
]

# The hand-over's situations, grouped by the behaviour in each name: a run
# interrupted in its take-over (under each transit name, with the host's file
# gone or back), a work file of an earlier run, two spellings of the host's
# name, a read-only exchange file, and none at all. A solid square shadow
# keeps the results short.
HAND_OVER_INPUT = crlf("lc3", "hn 0 0 40 26")
EARLIER = crlf("# left by an earlier run", "he  old")
HAND_OVER = "Checked: " + DERIVED + ",\nthe hand-over from its description in the README and docs/DEVELOPING.md."

HAND_OVER_CASES = [
    dict(name="handover-interrupted-first-transit-hint", words=["/f1", "/b1"],
         folder={"VXK_x2x2.$$": HAND_OVER_INPUT},
         note="Interrupted take-over: a run stopped after the first rename left the host's\n"
         "file under VXK_x2x2.$$ and nothing under vxk_temp.txt. The run touches nothing\n"
         "and its second line names the transit file, as an interrupted run's or one that\n"
         "a run the lock does not reach is at work on.\n" + HAND_OVER),
    dict(name="handover-interrupted-second-transit-hint", words=["/f1", "/b1"],
         folder={"VXK_x2x2.$$$": HAND_OVER_INPUT},
         note="Interrupted take-over: the same, stopped after the second rename\n"
         "(VXK_x2x2.$$$).\n" + HAND_OVER),
    dict(name="handover-interrupted-both-transit-hint", words=["/f1", "/b1"],
         folder={"VXK_x2x2.$$": HAND_OVER_INPUT, "VXK_x2x2.$$$": EARLIER},
         note="Interrupted take-overs under both transit names and nothing under\n"
         "vxk_temp.txt: the second line names the first transit file, and a line after it\n"
         "the other; the run touches nothing.\n" + HAND_OVER),
    dict(name="handover-interrupted-first-transit-beside-host", words=["/f1", "/b1"],
         folder={"vxk_temp.txt": HAND_OVER_INPUT, "VXK_x2x2.$$": EARLIER},
         note="Interrupted take-over: the host has written vxk_temp.txt again since. The\n"
         "run claims it under the free transit name, delivers its result as any run\n"
         "does, leaves VXK_x2x2.$$ as it was and names it, status 0 all the same.\n"
         + HAND_OVER),
    dict(name="handover-interrupted-second-transit-beside-host", words=["/f1", "/b1"],
         folder={"vxk_temp.txt": HAND_OVER_INPUT, "vxk_X2X2.$$$": EARLIER},
         note="Beside the host's file, a file under the second transit name in another\n"
         "letter case, which the tool never makes: the run delivers as beside none, leaves\n"
         "it as it was and says nothing of it, on every face.\n" + HAND_OVER),
    dict(name="handover-interrupted-every-name-beside-host", words=["/f1", "/b1"],
         folder={"vxk_temp.txt": HAND_OVER_INPUT, "VXK_x2x2.$$": EARLIER,
                 "VXK_x2x2.$$$": EARLIER, "VXK_TEMP.$$$": EARLIER},
         note="Interrupted take-over: files under both transit names and the work name\n"
         "beside the host's fresh vxk_temp.txt. No transit name is free to claim the\n"
         "host's file under, so the run leaves every file as it is and names both.\n"
         + HAND_OVER),
    dict(name="handover-interrupted-under-taken-over-name", words=["/f1", "/b1"],
         folder={"VXK_TEMP.TXT": HAND_OVER_INPUT}, needs="case-sensitive-names",
         note="The file found only under the tool's upper-case name VXK_TEMP.TXT, where\n"
         "letter cases count (where they do not, it is the host's file itself), as in a\n"
         "folder copied from Windows. The run works on it there and its line says where\n"
         "the result is.\n"
         + HAND_OVER),
    dict(name="handover-stale-work-file", words=["/f1"],
         folder={"vxk_temp.txt": HAND_OVER_INPUT, "VXK_TEMP.$$$": EARLIER},
         note="Stale work file: a work file left by an earlier run is replaced, and gone\n"
         "after the delivery: only the exchange file is left, with the result.\n" + HAND_OVER),
    dict(name="handover-two-spellings", words=["/f1", "/b1"],
         folder={"vxk_temp.txt": HAND_OVER_INPUT, "VXK_TEMP.TXT": EARLIER},
         needs="case-sensitive-names",
         note="Two spellings: where letter cases count, VXK_TEMP.TXT beside vxk_temp.txt is\n"
         "another file. The run works on vxk_temp.txt where it stands and leaves the\n"
         "other as it was.\n" + HAND_OVER),
    dict(name="handover-two-spellings-of-the-work-file", words=["/f1", "/b1"],
         folder={"vxk_temp.txt": HAND_OVER_INPUT, "vxk_temp.$$$": EARLIER},
         needs="case-sensitive-names",
         note="Two spellings: where letter cases count, vxk_temp.$$$ is no work file of\n"
         "the tool's (VXK_TEMP.$$$) and is left as it was.\n" + HAND_OVER),
    dict(name="handover-read-only-exchange-file", words=["/f1", "/b1"],
         folder={"vxk_temp.txt": HAND_OVER_INPUT}, read_only=["vxk_temp.txt"],
         note="Read-only exchange file: the run leaves it as it is, mark and all, and says\n"
         "why.\n" + HAND_OVER),
    dict(name="handover-no-exchange-file", words=["/f2"], folder={},
         note="No exchange file at all: the copy cannot open VXK_TEMP.TXT, status -1 (255),\n"
         "no file created; the second line says where the file was looked for (the\n"
         "folder differs from face to face, hence the wildcard).\n" + HAND_OVER),
]

if __name__ == "__main__":
    wanted = set(sys.argv[1:])
    for case in CASES:
        if not wanted or case["name"] in wanted:
            write_case(**case)
    for case in HAND_OVER_CASES:
        if not wanted or case["name"] in wanted:
            write_hand_over_case(**case)
