"""The Burst item's hammer: a squeaky toy mallet with a face, in the frames of its swing.

Every frame is a 960 x 960 square whose centre is the point being hit (the effect sits on the
fruit's centre), so the animation only swaps sprites: hm01 ready, hm02 wind-up, hm03 swing,
hm04 impact (squashed head and a burst behind it), hm05 rebound. burst01/burst02 are the
star bursts on their own (256 x 256) for a separate layer.
"""

import math

from svgkit import circle, darken, ellipse, fmt, group, lighten, linear, path, poly, rect, star_points, svg, write

ATLAS = "ItemBurstAtlas"
FRAME = 960
TARGET = (480, 480)
HANDLE = 180
K = 1.35  # drawing scale of the hammer
GRIP = (TARGET[0] + K * HANDLE, TARGET[1] - K * 78)  # at -90 degrees the head's lower cap lands on the target

HEAD = "#FF5C7A"
CAP = "#FFD23F"
EDGE = "#6A2A2A"
INK = "#3A2430"


def hammer_defs(prefix="h"):
    return (linear(f"{prefix}head", [(0, lighten(HEAD, 0.35)), (0.5, HEAD), (1, darken(HEAD, 0.18))])
            + linear(f"{prefix}cap", [(0, lighten(CAP, 0.4)), (1, darken(CAP, 0.12))])
            + linear(f"{prefix}wood", [(0, "#F2C28A"), (1, "#C98B4E")], 0, 0, 1, 0))


def hammer(angle, grip, squash=1.0, prefix="h", face="happy"):
    """The hammer with its grip at `grip`, turned `angle` degrees (0 = head straight up)."""
    L = HANDLE
    g = ""
    # handle, with a striped grip wrap at the end
    g += rect(-14, -L + 20, 28, L + 14, 14, fill=f"url(#{prefix}wood)", stroke=EDGE, stroke_width=6)
    g += rect(-17, -14, 34, 52, 14, fill="#4F8DF5", stroke=EDGE, stroke_width=6)
    for y in (-2, 14):
        g += rect(-15, y, 30, 7, 3, fill="#FFFFFF", opacity=0.7)
    head = ""
    head += rect(-64, -44, 128, 88, 30, fill=f"url(#{prefix}head)", stroke=EDGE, stroke_width=7)
    for sx in (-1, 1):
        head += rect(sx * 66 - 14, -52, 28, 104, 14, fill=f"url(#{prefix}cap)", stroke=EDGE, stroke_width=7)
    head += rect(-46, -34, 70, 14, 7, fill="#FFFFFF", opacity=0.45)
    # face on the barrel, readable whichever way the hammer turns
    if face == "happy":
        for sx in (-1, 1):
            head += ellipse(sx * 20, 2, 7, 10, fill=INK) + circle(sx * 20 - 2, -2, 3, fill="#FFFFFF")
        head += path("M -10 18 Q 0 27 10 18", fill="none", stroke=INK, stroke_width=5, stroke_linecap="round")
    else:  # squeezed shut at the moment of impact
        for sx in (-1, 1):
            head += path(f"M {sx * 28} -6 L {sx * 14} 2 L {sx * 28} 10", fill="none", stroke=INK, stroke_width=5,
                         stroke_linecap="round", stroke_linejoin="round")
        head += ellipse(0, 20, 8, 7, fill="#6A1C2C")
    head += ellipse(-40, 18, 9, 5, fill="#FFB0C0", opacity=0.8) + ellipse(40, 18, 9, 5, fill="#FFB0C0", opacity=0.8)
    sq = f" scale({fmt(squash)} {fmt(2 - squash)})" if squash != 1.0 else ""
    g += group(head, transform=f"translate(0 {-L}){sq}")
    return group(g, transform=f"translate({fmt(grip[0])} {fmt(grip[1])}) rotate({fmt(angle)}) scale({fmt(K)})")


def head_centre(angle):
    a = math.radians(angle)
    return GRIP[0] + K * HANDLE * math.sin(a), GRIP[1] - K * HANDLE * math.cos(a)


def swoosh(a0, a1, radius, width, opacity):
    """An arc of motion behind the head, around the grip."""
    radius *= K
    p0 = (GRIP[0] + radius * math.sin(math.radians(a0)), GRIP[1] - radius * math.cos(math.radians(a0)))
    p1 = (GRIP[0] + radius * math.sin(math.radians(a1)), GRIP[1] - radius * math.cos(math.radians(a1)))
    sweep = 1 if a1 > a0 else 0
    return path(f"M {fmt(p0[0])} {fmt(p0[1])} A {fmt(radius)} {fmt(radius)} 0 0 {sweep} {fmt(p1[0])} {fmt(p1[1])}", fill="none",
                stroke="#FFFFFF", stroke_width=width, stroke_linecap="round", opacity=opacity)


def burst_shape(cx, cy, r_out, r_in, n=10, rot=-90, fill="#FFE14D", edge="#FF9F1C", core="#FFFFFF"):
    pts = star_points(cx, cy, r_out, r_in, n, rot)
    out = path(poly(pts), fill=fill, stroke=edge, stroke_width=max(3, r_out * 0.06), stroke_linejoin="round")
    out += path(poly(star_points(cx, cy, r_out * 0.6, r_in * 0.62, n, rot + 180 / n)), fill=core, opacity=0.9)
    return out


def tiny_star(cx, cy, r, fill="#FFE14D"):
    return path(poly(star_points(cx, cy, r, r * 0.45, 4, -90)), fill=fill, stroke="#FF9F1C", stroke_width=3,
                stroke_linejoin="round")


def frame(angle, extra_back="", extra_front="", squash=1.0, face="happy"):
    return svg(FRAME, FRAME, extra_back + hammer(angle, GRIP, squash, face=face) + extra_front, hammer_defs())


def build():
    write(ATLAS, "hm01", frame(-38))
    wind = swoosh(-30, -14, HANDLE + 70, 10, 0.5) + swoosh(-30, -16, HANDLE - 30, 8, 0.35)
    write(ATLAS, "hm02", frame(-14, wind, tiny_star(*[c + d for c, d in zip(head_centre(-14), (96, -54))], 22)))
    swing = swoosh(-18, -56, HANDLE + 72, 16, 0.6) + swoosh(-22, -56, HANDLE + 20, 12, 0.45)
    swing += swoosh(-26, -56, HANDLE - 34, 9, 0.3)
    write(ATLAS, "hm03", frame(-62, swing))
    tx, ty = TARGET
    impact = burst_shape(tx, ty + 8, 200, 115, 12)
    stars = tiny_star(tx - 230, ty - 80, 28) + tiny_star(tx + 60, ty + 200, 22) + tiny_star(tx - 160, ty + 160, 18)
    write(ATLAS, "hm04", frame(-90, impact, stars, squash=0.86, face="squeeze"))
    ring = ""
    for k in range(3):
        a = math.radians(-150 + k * 60)
        hx, hy = head_centre(-78)
        ring += tiny_star(hx + 150 * math.cos(a), hy + 60 * math.sin(a) - 116, 18 + 4 * k)
    write(ATLAS, "hm05", frame(-78, "", ring))
    write(ATLAS, "burst01", svg(256, 256, burst_shape(128, 128, 124, 70, 12)))
    b2 = burst_shape(128, 128, 104, 60, 12, rot=-75, fill="#FFF1A0", edge="#FFB52E")
    for k in range(8):
        a = math.radians(k * 45)
        b2 += circle(128 + 118 * math.cos(a), 128 + 118 * math.sin(a), 7, fill="#FFE14D", stroke="#FF9F1C", stroke_width=3)
    write(ATLAS, "burst02", svg(256, 256, b2))


if __name__ == "__main__":
    build()
