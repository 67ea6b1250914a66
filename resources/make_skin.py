#!/usr/bin/env python3
"""Draws the program's skin and writes the files the build lays out beside the program.

Run from anywhere:  python3 resources/make_skin.py

Writes (all committed, so a build never needs this script or its tools):
  resources/Themes/default.zip   every skin picture, PNG, under image/<group>/<name>.png
  resources/Themes/face.xml      the rectangles of the main window's areas
  resources/Themes/animate.gif   the busy animation of the New Task dialog
  resources/skin-contact-sheet.png  (through make_contact_sheet.py) every picture at a glance

Every picture is an SVG drawn below and rendered with rsvg-convert; the archive is
written with fixed time stamps in a fixed order, so running the script twice gives
byte-identical files. Needs: python3, rsvg-convert (librsvg2-bin), ImageMagick.
"""

import math
import os
import shutil
import subprocess
import sys
import tempfile
import zipfile

HERE = os.path.dirname(os.path.abspath(__file__))
THEMES = os.path.join(HERE, "Themes")
MAGICK = "/usr/bin/convert" if os.path.exists("/usr/bin/convert") else "convert"
FONT = "DejaVu Sans"

# --------------------------------------------------------------------------- layout
# The main frame shows the background picture minus its right-most 6 columns, so
# everything that matters lies within PANEL_W.
BG_W, BG_H = 866, 560
PANEL_W = BG_W - 6
TOOLBAR = dict(x=0, y=0, width=PANEL_W, height=64)
SIDEBAR_W = 199                      # the toolbar's first button starts at x = 199
TAB_W, TAB_H, TAB_GAP = 174, 36, 2    # the two view tabs stack with a 2 pixel gap
RADIOBAR = dict(x=12, y=TOOLBAR["height"] + 12, width=TAB_W, height=2 * TAB_H + TAB_GAP)
SELECTWIDOW = dict(x=SIDEBAR_W, y=TOOLBAR["height"], width=PANEL_W - SIDEBAR_W,
                   height=BG_H - TOOLBAR["height"])

TOOL_W, TOOL_H = 76, 56               # toolbar buttons; placed from x = 199, overlapping by 1
TOOL_FIRST_X = 199
DLG_BTN_W, DLG_BTN_H = 85, 24         # 85 wide lines the dialogs' buttons up in one column
ICON = 24                             # task grid status icons (column 45 wide, rows 50 high)
PREVIEW_W, PREVIEW_H = 60, 45         # the size of a task's preview picture
BANNER_W, BANNER_H = 448, 136         # About box: drawn 6 below the top, text starts at 150
INFO = 48
SPINNER = 32

# --------------------------------------------------------------------------- palette
HEAD_TOP, HEAD_BOTTOM, HEAD_LINE = "#243042", "#1A2230", "#0F141C"
ACCENT, ACCENT_DARK, ACCENT_LIGHT = "#2B78EE", "#2163CF", "#4A93F7"
TEAL = "#36C5E0"
SIDEBAR, DIVIDER, CARD = "#F3F5F8", "#DCE1E8", "#FFFFFF"
INK, INK_SOFT, INK_MUTED = "#1F2937", "#334155", "#6B7686"
DIALOG_BG = "#F6F5F4"                 # the toolkit's usual dialog colour, the GIF's matte
STATUS = {"download": ACCENT, "pause": "#EF9F27", "fail": "#E5484D", "finish": "#2AAA64"}

# --------------------------------------------------------------------------- icons
# Line icons on a 24 x 24 grid, drawn with round caps and joins.
ICONS = {
    "new-task": '<circle cx="12" cy="12" r="9.5"/><path d="M12 7.5v9M7.5 12h9"/>',
    "download": '<path d="M12 3.5v11.5M7 10.5l5 5 5-5"/><path d="M4 15.5v3a2 2 0 0 0 2 2h12a2 2 0 0 0 2-2v-3"/>',
    "pause": '<rect x="6.5" y="4.5" width="3.8" height="15" rx="1.2"/><rect x="13.7" y="4.5" width="3.8" height="15" rx="1.2"/>',
    "delete": '<path d="M3.5 6.5h17M9 6.5V4.8a1.3 1.3 0 0 1 1.3-1.3h3.4A1.3 1.3 0 0 1 15 4.8v1.7"/>'
              '<path d="M5.8 6.5l.9 12.6a1.6 1.6 0 0 0 1.6 1.4h7.4a1.6 1.6 0 0 0 1.6-1.4l.9-12.6"/>'
              '<path d="M10 10.5v6M14 10.5v6"/>',
    "clear-all": '<path d="M3.5 6h15M3.5 11.5h11M3.5 17h6"/><path d="M14.5 15l5 5M19.5 15l-5 5"/>',
    "downloading": '<circle cx="12" cy="12" r="9.5"/><path d="M12 7.5v8.5M8.2 12.4l3.8 3.8 3.8-3.8"/>',
    "library": '<rect x="3" y="4.5" width="18" height="15" rx="2.5"/><path d="M10 9.2v5.6l4.8-2.8z" fill="currentColor"/>',
}


def icon(name, x, y, size, colour, width):
    scale = size / 24.0
    return (f'<g transform="translate({x} {y}) scale({scale})" fill="none" stroke="{colour}" '
            f'color="{colour}" stroke-width="{width / scale:.3f}" stroke-linecap="round" '
            f'stroke-linejoin="round">{ICONS[name]}</g>')


def svg(w, h, body, defs=""):
    return (f'<svg xmlns="http://www.w3.org/2000/svg" width="{w}" height="{h}" '
            f'viewBox="0 0 {w} {h}"><defs>{defs}</defs>{body}</svg>')


def text(x, y, s, size, colour, weight="normal", anchor="start", spacing=0, opacity=1):
    extra = f' letter-spacing="{spacing}"' if spacing else ""
    op = f' fill-opacity="{opacity}"' if opacity != 1 else ""
    return (f'<text x="{x}" y="{y}" font-family="{FONT}" font-size="{size}" font-weight="{weight}" '
            f'fill="{colour}"{op} text-anchor="{anchor}"{extra}>{s}</text>')


def vgrad(gid, top, bottom):
    return (f'<linearGradient id="{gid}" x1="0" y1="0" x2="0" y2="1">'
            f'<stop offset="0" stop-color="{top}"/><stop offset="1" stop-color="{bottom}"/></linearGradient>')


def logo(x, y, s, gid):
    """The product mark: a rounded tile with a play triangle over a tray."""
    defs = (f'<linearGradient id="{gid}" x1="0" y1="0" x2="1" y2="1">'
            f'<stop offset="0" stop-color="{TEAL}"/><stop offset="1" stop-color="{ACCENT}"/></linearGradient>')
    k = s / 36.0
    body = (f'<g transform="translate({x} {y}) scale({k})">'
            f'<rect width="36" height="36" rx="9.5" fill="url(#{gid})"/>'
            f'<rect x="0.5" y="0.5" width="35" height="35" rx="9" fill="none" stroke="#FFFFFF" stroke-opacity="0.18"/>'
            f'<path d="M14 9.5v12.6l10.6-6.3z" fill="#FFFFFF" stroke="#FFFFFF" stroke-width="2.2" stroke-linejoin="round"/>'
            f'<path d="M11 27.5h14" stroke="#FFFFFF" stroke-width="2.8" stroke-linecap="round"/>'
            f'</g>')
    return defs, body


# --------------------------------------------------------------------------- pictures
def background():
    tb_h = TOOLBAR["height"]
    ldefs, lbody = logo(18, 14, 36, "logo")
    defs = vgrad("head", HEAD_TOP, HEAD_BOTTOM) + ldefs
    sx = SIDEBAR_W - 1
    body = (
        f'<rect width="{BG_W}" height="{BG_H}" fill="{CARD}"/>'
        # toolbar strip
        f'<rect width="{BG_W}" height="{tb_h}" fill="url(#head)"/>'
        f'<rect width="{BG_W}" height="1" fill="#FFFFFF" fill-opacity="0.07"/>'
        f'<rect y="{tb_h - 1}" width="{BG_W}" height="1" fill="{HEAD_LINE}"/>'
        + lbody
        + text(64, 33, "Clip Grabber", 16, "#F4F7FB", "bold")
        + text(65, 47, "CALVERIN", 8.5, "#8C9AB0", spacing=1.8)
        + f'<rect x="{sx}" y="16" width="1" height="{tb_h - 32}" fill="#FFFFFF" fill-opacity="0.10"/>'
        # side bar with the view tabs
        f'<rect y="{tb_h}" width="{sx}" height="{BG_H - tb_h}" fill="{SIDEBAR}"/>'
        f'<rect x="{sx}" y="{tb_h}" width="1" height="{BG_H - tb_h}" fill="{DIVIDER}"/>'
        # a quiet hint at the foot of the side bar
        + tip_card(12, BG_H - 12 - 64, sx - 24, 64)
        # task area: the grid covers it; its last row stays visible as the frame's bottom edge
        + f'<rect x="{SIDEBAR_W}" y="{BG_H - 1}" width="{BG_W - SIDEBAR_W}" height="1" fill="{DIVIDER}"/>'
    )
    return svg(BG_W, BG_H, body, defs)


def tip_card(x, y, w, h):
    return (f'<rect x="{x + 0.5}" y="{y + 0.5}" width="{w - 1}" height="{h - 1}" rx="8" fill="{CARD}" '
            f'stroke="{DIVIDER}"/>'
            f'<circle cx="{x + 18}" cy="{y + 20}" r="7" fill="#E3EDFD"/>'
            f'<rect x="{x + 17.1}" y="{y + 18.6}" width="1.8" height="5" rx="0.9" fill="{ACCENT_DARK}"/>'
            f'<circle cx="{x + 18}" cy="{y + 16.4}" r="1.1" fill="{ACCENT_DARK}"/>'
            + text(x + 32, y + 24, "Right-click a task to open", 10.5, INK_MUTED)
            + text(x + 32, y + 38, "its folder or move it up", 10.5, INK_MUTED)
            + text(x + 32, y + 52, "and down the list.", 10.5, INK_MUTED))


def toolbar_button(stem, label, state):
    w, h = TOOL_W, TOOL_H
    plate = ""
    if state == "current":
        plate = (f'<rect x="3" y="3" width="{w - 6}" height="{h - 6}" rx="8" fill="#FFFFFF" fill-opacity="0.09"/>'
                 f'<rect x="3.5" y="3.5" width="{w - 7}" height="{h - 7}" rx="7.5" fill="none" '
                 f'stroke="#FFFFFF" stroke-opacity="0.08"/>')
    elif state == "pressed":
        plate = (f'<rect x="3" y="3" width="{w - 6}" height="{h - 6}" rx="8" fill="url(#press)"/>'
                 f'<rect x="3.5" y="3.5" width="{w - 7}" height="{h - 7}" rx="7.5" fill="none" '
                 f'stroke="#FFFFFF" stroke-opacity="0.14"/>')
    fg = "#FFFFFF" if state != "normal" else "#DCE3EC"
    lab = "#FFFFFF" if state != "normal" else "#AEB9C8"
    body = (plate + icon(stem, (w - 22) / 2, 9, 22, fg, 1.8)
            + text(w / 2, 46, label, 11, lab, anchor="middle"))
    return svg(w, h, body, vgrad("press", ACCENT_LIGHT, ACCENT))


def view_tab(stem, label, state):
    w, h = TAB_W, TAB_H
    if state == "pressed":       # the selected tab
        body = (f'<rect x="0.5" y="0.5" width="{w - 1}" height="{h - 1}" rx="8" fill="#E3EDFD" stroke="#CFE0FB"/>'
                + icon(stem, 12, 9, 18, ACCENT_DARK, 1.9)
                + text(40, 22.5, label, 12.5, "#1C58C0", "bold"))
    else:
        body = (icon(stem, 12, 9, 18, INK_MUTED, 1.7)
                + text(40, 22.5, label, 12.5, INK_SOFT))
    return svg(w, h, body)


def dialog_button(label, primary, state):
    w, h = DLG_BTN_W, DLG_BTN_H
    if primary:
        fills = {"normal": ("#3F8CF6", "#2A74E6", "#2366D4"),
                 "current": ("#559DF9", "#3783F0", "#2A70DE"),
                 "pressed": ("#2462CB", "#2B6CD8", "#1F58BA")}
        ink = "#FFFFFF"
        weight = "bold"
    else:
        fills = {"normal": ("#FFFFFF", "#F0F3F7", "#C2CAD5"),
                 "current": ("#FFFFFF", "#E8F0FC", "#8DB0E6"),
                 "pressed": ("#DFE5EE", "#E9EEF4", "#A9B4C3")}
        ink = "#1C58C0" if state == "current" else "#263140"
        weight = "normal"
    top, bottom, edge = fills[state]
    shadow = "" if state == "pressed" else (
        f'<rect x="0.5" y="1.5" width="{w - 1}" height="{h - 2}" rx="5" fill="#0B1A33" fill-opacity="0.10"/>')
    shine = "" if state == "pressed" else (
        f'<path d="M5.5 1.5h{w - 11}" stroke="#FFFFFF" stroke-opacity="{0.28 if primary else 0.9}"/>')
    dy = 0.5 if state == "pressed" else 0
    body = (shadow
            + f'<rect x="0.5" y="0.5" width="{w - 1}" height="{h - 2}" rx="5" fill="url(#face)" stroke="{edge}"/>'
            + shine
            + text(w / 2, 15.5 + dy, label, 12, ink, weight, "middle"))
    return svg(w, h, body, vgrad("face", top, bottom))


def grid_icon(kind):
    c = ICON / 2
    glyph = {
        "download": '<path d="M12 6.6v9.2M8.4 12.4l3.6 3.6 3.6-3.6"/>',
        "pause": '<path d="M9.6 7.6v8.8M14.4 7.6v8.8"/>',
        "fail": '<path d="M12 6.8v6.2"/><circle cx="12" cy="16.8" r="1.45" fill="#FFFFFF" stroke="none"/>',
        "finish": '<path d="M7.6 12.3l3 3 5.8-6"/>',
    }[kind]
    body = (f'<circle cx="{c}" cy="{c}" r="11" fill="#FFFFFF"/>'
            f'<circle cx="{c}" cy="{c}" r="10.2" fill="url(#disc)"/>'
            f'<g fill="none" stroke="#FFFFFF" stroke-width="2.3" stroke-linecap="round" '
            f'stroke-linejoin="round">{glyph}</g>')
    return svg(ICON, ICON, body, vgrad("disc", lighten(STATUS[kind], 0.12), STATUS[kind]))


def default_preview():
    w, h = PREVIEW_W, PREVIEW_H
    body = (f'<rect x="0.5" y="0.5" width="{w - 1}" height="{h - 1}" rx="4" fill="url(#ph)" stroke="#C9D1DC"/>'
            f'<circle cx="{w / 2}" cy="{h / 2}" r="11" fill="#FFFFFF" fill-opacity="0.92"/>'
            f'<path d="M27.2 17.1v10.8l8.8-5.4z" fill="#8794A6" stroke="#8794A6" stroke-width="1.2" '
            f'stroke-linejoin="round"/>')
    return svg(w, h, body, vgrad("ph", "#EEF2F7", "#DCE3EB"))


def information():
    s = INFO
    body = (f'<circle cx="24" cy="24" r="22" fill="url(#info)"/>'
            f'<circle cx="24" cy="24" r="21.5" fill="none" stroke="#FFFFFF" stroke-opacity="0.2"/>'
            f'<circle cx="24" cy="14.6" r="3" fill="#FFFFFF"/>'
            f'<rect x="21.4" y="20.2" width="5.2" height="15.4" rx="2.6" fill="#FFFFFF"/>')
    return svg(s, s, body, vgrad("info", ACCENT_LIGHT, ACCENT_DARK))


def about_banner():
    w, h = BANNER_W, BANNER_H
    ldefs, lbody = logo(98, 36, 64, "blogo")
    defs = (ldefs
            + f'<linearGradient id="ban" x1="0" y1="0" x2="1" y2="1">'
              f'<stop offset="0" stop-color="{HEAD_TOP}"/><stop offset="1" stop-color="{HEAD_BOTTOM}"/></linearGradient>'
            + f'<radialGradient id="glow" cx="0.22" cy="0.1" r="0.75">'
              f'<stop offset="0" stop-color="{ACCENT}" stop-opacity="0.35"/>'
              f'<stop offset="1" stop-color="{ACCENT}" stop-opacity="0"/></radialGradient>')
    body = (f'<rect width="{w}" height="{h}" rx="12" fill="url(#ban)"/>'
            f'<rect width="{w}" height="{h}" rx="12" fill="url(#glow)"/>'
            f'<rect x="0.5" y="0.5" width="{w - 1}" height="{h - 1}" rx="11.5" fill="none" '
            f'stroke="#FFFFFF" stroke-opacity="0.08"/>'
            + lbody
            + text(181, 52, "CALVERIN", 9, "#8C9AB0", spacing=2)
            + text(180, 78, "Clip Grabber", 24, "#F4F7FB", "bold")
            + text(181, 98, "Save videos to watch offline.", 11.5, "#A3B3C8"))
    return svg(w, h, body, defs)


def spinner_frame(i, frames):
    s = SPINNER
    c, r = s / 2, 12
    angle = 360.0 * i / frames
    # a 100 degree arc with a round head on a faint track, turning clockwise
    a0 = math.radians(angle - 90)
    a1 = math.radians(angle + 10)
    x0, y0 = c + r * math.cos(a0), c + r * math.sin(a0)
    x1, y1 = c + r * math.cos(a1), c + r * math.sin(a1)
    body = (f'<circle cx="{c}" cy="{c}" r="{r}" fill="none" stroke="#D5DEEA" stroke-width="3.6"/>'
            f'<path d="M{x0:.3f} {y0:.3f}A{r} {r} 0 0 1 {x1:.3f} {y1:.3f}" fill="none" '
            f'stroke="{ACCENT}" stroke-width="3.6" stroke-linecap="round"/>')
    return svg(s, s, body)


def lighten(hex_colour, amount):
    r, g, b = (int(hex_colour[i:i + 2], 16) for i in (1, 3, 5))
    r, g, b = (round(v + (255 - v) * amount) for v in (r, g, b))
    return f"#{r:02X}{g:02X}{b:02X}"


# --------------------------------------------------------------------------- catalogue
TOOLBAR_BUTTONS = [("new-task", "New"), ("download", "Download"), ("pause", "Pause"),
                   ("delete", "Delete"), ("clear-all", "Clear All")]
DIALOG_BUTTONS = [("getvideo", "Get Video", True), ("folder", "Browse…", False),
                  ("download", "Download", True), ("cancel", "Cancel", False),
                  ("ok", "OK", True), ("exit", "Cancel", False)]
STATES = ["normal", "pressed", "current"]


def pictures():
    """Every archive member: name -> (svg text, expected width, expected height, opaque)."""
    out = {
        "image/base/background.png": (background(), BG_W, BG_H, True),
        "image/base/default-image.png": (default_preview(), PREVIEW_W, PREVIEW_H, False),
        "image/base/dialog_bg.png": (about_banner(), BANNER_W, BANNER_H, False),
        "image/base/information.png": (information(), INFO, INFO, False),
    }
    for stem, label, primary in DIALOG_BUTTONS:
        for st in STATES:
            out[f"image/base/{stem}-{st}.png"] = (dialog_button(label, primary, st), DLG_BTN_W, DLG_BTN_H, False)
    for kind in ("download", "pause", "fail", "finish"):
        out[f"image/grid/{kind}.png"] = (grid_icon(kind), ICON, ICON, False)
    for stem, label in (("downloading", "Downloading"), ("library", "Library")):
        for st in ("normal", "pressed"):
            out[f"image/radiobar/{stem}-{st}.png"] = (view_tab(stem, label, st), TAB_W, TAB_H, False)
    for stem, label in TOOLBAR_BUTTONS:
        for st in STATES:
            out[f"image/toolbar/{stem}-{st}.png"] = (toolbar_button(stem, label, st), TOOL_W, TOOL_H, False)
    return out


# --------------------------------------------------------------------------- output
def run(*cmd):
    subprocess.run(cmd, check=True)


def png_size(path):
    with open(path, "rb") as f:
        head = f.read(24)
    if head[:8] != b"\x89PNG\r\n\x1a\n":
        raise SystemExit(f"{path}: not a PNG")
    return int.from_bytes(head[16:20], "big"), int.from_bytes(head[20:24], "big")


def render(svg_text, work, name, opaque):
    src = os.path.join(work, name.replace("/", "_") + ".svg")
    dst = os.path.join(work, name.replace("/", "_"))
    with open(src, "w", encoding="utf-8") as f:
        f.write(svg_text)
    if opaque:
        # Pictures that are cut into pieces carry no alpha channel at all.
        raw = dst + ".rgba.png"
        run("rsvg-convert", "-o", raw, src)
        run(MAGICK, raw, "-alpha", "off", "-strip", "-define", "png:exclude-chunks=date,time",
            "-define", "png:color-type=2", "-define", "png:bit-depth=8", dst)
    else:
        run("rsvg-convert", "-o", dst, src)
    return dst


def write_zip(files, path):
    tmp = path + ".tmp"
    with zipfile.ZipFile(tmp, "w") as z:
        for name in sorted(files):
            info = zipfile.ZipInfo(name, date_time=(2014, 5, 7, 0, 0, 0))
            info.compress_type = zipfile.ZIP_DEFLATED
            info.create_system = 3
            info.external_attr = 0o644 << 16
            with open(files[name], "rb") as f:
                z.writestr(info, f.read(), compresslevel=9)
    os.replace(tmp, path)


def write_face(path):
    def rect(tag, r):
        return f'  <{tag} x="{r["x"]}" y="{r["y"]}" width="{r["width"]}" height="{r["height"]}"/>\n'
    xml = ('<?xml version="1.0" encoding="UTF-8"?>\n'
           '<!-- Areas of the main window on image/base/background.png (' + f"{BG_W} x {BG_H}" + ').\n'
           '     The task window starts right below the toolbar. -->\n'
           '<face>\n'
           + rect("toolbar", TOOLBAR) + rect("radiobar", RADIOBAR) + rect("selectwidow", SELECTWIDOW)
           + '</face>\n')
    with open(path, "w", encoding="utf-8") as f:
        f.write(xml)


def write_spinner(work, path, frames=12):
    pngs = []
    for i in range(frames):
        src = os.path.join(work, f"spin{i:02d}.svg")
        with open(src, "w", encoding="utf-8") as f:
            f.write(spinner_frame(i, frames))
        raw = os.path.join(work, f"spin{i:02d}.png")
        run("rsvg-convert", "-o", raw, src)
        # GIF knows only on/off transparency: blend the soft edges onto the usual
        # dialog colour and keep the pixels that are at least a third covered.
        flat = os.path.join(work, f"spinflat{i:02d}.png")
        run(MAGICK, raw, "(", "+clone", "-background", DIALOG_BG, "-flatten", ")",
            "(", "-clone", "0", "-alpha", "extract", "-threshold", "33%", ")",
            "-delete", "0", "-alpha", "off", "-compose", "CopyOpacity", "-composite", flat)
        pngs.append(flat)
    tmp = path + ".tmp.gif"
    run(MAGICK, "-delay", "7", "-dispose", "Background", "-loop", "0", *pngs, "-strip", tmp)
    os.replace(tmp, path)


def main():
    for tool in ("rsvg-convert", MAGICK):
        if not shutil.which(tool):
            raise SystemExit(f"missing tool: {tool}")
    os.makedirs(THEMES, exist_ok=True)
    with tempfile.TemporaryDirectory() as work:
        files = {}
        for name, (svg_text, w, h, opaque) in pictures().items():
            out = render(svg_text, work, name, opaque)
            if png_size(out) != (w, h):
                raise SystemExit(f"{name}: rendered {png_size(out)}, want {(w, h)}")
            files[name] = out
        write_zip(files, os.path.join(THEMES, "default.zip"))
        write_face(os.path.join(THEMES, "face.xml"))
        write_spinner(work, os.path.join(THEMES, "animate.gif"))
    run(sys.executable, os.path.join(HERE, "make_contact_sheet.py"))
    print(f"wrote {len(files)} pictures to Themes/default.zip, face.xml, animate.gif")


if __name__ == "__main__":
    main()
