"""Small helpers shared by the art generators: SVG document wrapper, colour maths, shapes.

Every sprite is plain SVG 1.1 (paths, circles, gradients, clip paths) so librsvg draws it the
same everywhere; no filters, no text that needs a font, no external references.
"""

import math
import os

ART_ROOT = os.path.normpath(os.path.join(os.path.dirname(__file__), "..", "..", "assets", "art", "Atlas"))

_written = []


def fmt(v):
    """Short number text: at most two decimals, no trailing zeros."""
    if isinstance(v, int):
        return str(v)
    s = f"{v:.2f}".rstrip("0").rstrip(".")
    return "0" if s in ("-0", "") else s


def svg(width, height, body, defs=""):
    d = f"<defs>{defs}</defs>\n" if defs else ""
    return (
        '<?xml version="1.0" encoding="UTF-8"?>\n'
        f'<svg xmlns="http://www.w3.org/2000/svg" version="1.1" width="{width}" height="{height}" '
        f'viewBox="0 0 {width} {height}">\n{d}{body}\n</svg>\n'
    )


def write(atlas, name, text):
    folder = os.path.join(ART_ROOT, atlas)
    os.makedirs(folder, exist_ok=True)
    path = os.path.join(folder, name + ".svg")
    with open(path, "w", encoding="utf-8") as f:
        f.write(text)
    _written.append(path)
    return path


def written():
    return list(_written)


# ---- colour ----------------------------------------------------------------------------------


def _rgb(hex_colour):
    h = hex_colour.lstrip("#")
    return tuple(int(h[i : i + 2], 16) for i in (0, 2, 4))


def _hex(rgb):
    return "#" + "".join(f"{max(0, min(255, round(c))):02X}" for c in rgb)


def mix(a, b, t):
    ra, rb = _rgb(a), _rgb(b)
    return _hex(tuple(x + (y - x) * t for x, y in zip(ra, rb)))


def lighten(c, t):
    return mix(c, "#FFFFFF", t)


def darken(c, t):
    return mix(c, "#000000", t)


# ---- gradients -------------------------------------------------------------------------------


def radial(gid, stops, cx=0.38, cy=0.32, r=0.75, fx=None, fy=None):
    """Radial gradient in bounding-box units; stops = [(offset, colour[, opacity])]."""
    fx = cx if fx is None else fx
    fy = cy if fy is None else fy
    s = "".join(_stop(st) for st in stops)
    return (
        f'<radialGradient id="{gid}" cx="{fmt(cx)}" cy="{fmt(cy)}" r="{fmt(r)}" fx="{fmt(fx)}" '
        f'fy="{fmt(fy)}">{s}</radialGradient>'
    )


def linear(gid, stops, x1=0, y1=0, x2=0, y2=1, user=False):
    s = "".join(_stop(st) for st in stops)
    units = ' gradientUnits="userSpaceOnUse"' if user else ""
    return (
        f'<linearGradient id="{gid}" x1="{fmt(x1)}" y1="{fmt(y1)}" x2="{fmt(x2)}" y2="{fmt(y2)}"{units}>'
        f"{s}</linearGradient>"
    )


def _stop(st):
    off, col = st[0], st[1]
    op = f' stop-opacity="{fmt(st[2])}"' if len(st) > 2 else ""
    return f'<stop offset="{fmt(off)}" stop-color="{col}"{op}/>'


# ---- shapes ----------------------------------------------------------------------------------


def attrs(**kw):
    out = []
    for k, v in kw.items():
        if v is None:
            continue
        k = k.rstrip("_").replace("_", "-")
        out.append(f'{k}="{fmt(v) if isinstance(v, (int, float)) else v}"')
    return " ".join(out)


def circle(cx, cy, r, **kw):
    return f'<circle cx="{fmt(cx)}" cy="{fmt(cy)}" r="{fmt(r)}" {attrs(**kw)}/>'


def ellipse(cx, cy, rx, ry, **kw):
    return f'<ellipse cx="{fmt(cx)}" cy="{fmt(cy)}" rx="{fmt(rx)}" ry="{fmt(ry)}" {attrs(**kw)}/>'


def rect(x, y, w, h, rx=0, **kw):
    r = f' rx="{fmt(rx)}" ry="{fmt(rx)}"' if rx else ""
    return f'<rect x="{fmt(x)}" y="{fmt(y)}" width="{fmt(w)}" height="{fmt(h)}"{r} {attrs(**kw)}/>'


def path(d, **kw):
    return f'<path d="{d}" {attrs(**kw)}/>'


def group(content, **kw):
    a = attrs(**kw)
    return f"<g {a}>{content}</g>" if a else f"<g>{content}</g>"


def poly(points, close=True):
    d = "M " + " L ".join(f"{fmt(x)} {fmt(y)}" for x, y in points)
    return d + (" Z" if close else "")


def star_points(cx, cy, r_out, r_in, n=5, rot=-90):
    pts = []
    for i in range(n * 2):
        r = r_out if i % 2 == 0 else r_in
        a = math.radians(rot + i * 180 / n)
        pts.append((cx + r * math.cos(a), cy + r * math.sin(a)))
    return pts


def star(cx, cy, r_out, r_in=None, n=5, rot=-90, **kw):
    r_in = r_out * 0.382 if r_in is None else r_in
    return path(poly(star_points(cx, cy, r_out, r_in, n, rot)), **kw)


def rounded_star(cx, cy, r_out, r_in, n=5, rot=-90, **kw):
    """Star with softened tips: the outline drawn with round joins in the fill colour."""
    return path(poly(star_points(cx, cy, r_out, r_in, n, rot)), stroke_linejoin="round", **kw)


def blob(cx, cy, radii, rot=0.0):
    """Closed smooth curve through points at the given radii (evenly spaced angles), Catmull-Rom."""
    n = len(radii)
    pts = []
    for i, r in enumerate(radii):
        a = math.radians(rot - 90 + i * 360 / n)
        pts.append((cx + r * math.cos(a), cy + r * math.sin(a)))
    return smooth_closed(pts)


def smooth_closed(pts, tension=1.0):
    n = len(pts)
    d = f"M {fmt(pts[0][0])} {fmt(pts[0][1])}"
    for i in range(n):
        p0, p1, p2, p3 = pts[i - 1], pts[i], pts[(i + 1) % n], pts[(i + 2) % n]
        c1 = (p1[0] + (p2[0] - p0[0]) / 6 * tension, p1[1] + (p2[1] - p0[1]) / 6 * tension)
        c2 = (p2[0] - (p3[0] - p1[0]) / 6 * tension, p2[1] - (p3[1] - p1[1]) / 6 * tension)
        d += f" C {fmt(c1[0])} {fmt(c1[1])} {fmt(c2[0])} {fmt(c2[1])} {fmt(p2[0])} {fmt(p2[1])}"
    return d + " Z"


def rotate_pt(x, y, deg, ox=0.0, oy=0.0):
    a = math.radians(deg)
    dx, dy = x - ox, y - oy
    return ox + dx * math.cos(a) - dy * math.sin(a), oy + dx * math.sin(a) + dy * math.cos(a)


def embed(doc, x, y, w, h, prefix):
    """Nest another sprite's SVG at (x, y, w, h), renaming its ids so several can share a file."""
    import re

    body = doc[doc.index("<svg"):]
    body = re.sub(r'id="([^"]+)"', lambda m: f'id="{prefix}{m.group(1)}"', body)
    body = re.sub(r"url\(#([^)]+)\)", lambda m: f"url(#{prefix}{m.group(1)})", body)
    body = re.sub(r'<svg xmlns="http://www.w3.org/2000/svg" version="1.1" width="[^"]+" height="[^"]+"',
                  f'<svg x="{fmt(x)}" y="{fmt(y)}" width="{fmt(w)}" height="{fmt(h)}"', body, count=1)
    return body.strip()
