#!/usr/bin/env python3
"""Builds resources/skin-contact-sheet.png from the shipped skin files.

Reads Themes/default.zip, Themes/face.xml and Themes/animate.gif (never the drawing
sources), so the sheet shows exactly what the program loads: every archive member at
its own size on the colour it is drawn over, labelled with its name and size, plus
mock-ups of the main window and the three dialogs put together from those pictures.
The grid, text fields, menus and status bar of the mock-ups only stand in for the
toolkit's own controls.

    python3 resources/make_contact_sheet.py [OUTPUT.png]
"""

import base64
import glob
import html
import os
import subprocess
import sys
import tempfile
import xml.etree.ElementTree as ET
import zipfile

HERE = os.path.dirname(os.path.abspath(__file__))
THEMES = os.path.join(HERE, "Themes")
MAGICK = "/usr/bin/convert" if os.path.exists("/usr/bin/convert") else "convert"
FONT = "DejaVu Sans"
DIALOG_BG = "#F6F5F4"
SHEET_W = 1480
PAD = 40


def png_size(data):
    return int.from_bytes(data[16:20], "big"), int.from_bytes(data[20:24], "big")


def uri(data):
    return "data:image/png;base64," + base64.b64encode(data).decode("ascii")


class Sheet:
    def __init__(self, members):
        self.m = members
        self.parts = []
        self.y = PAD

    def add(self, s):
        self.parts.append(s)

    def img(self, name, x, y, w=None, h=None):
        data = self.m[name]
        iw, ih = png_size(data)
        w, h = w or iw, h or ih
        self.add(f'<image x="{x}" y="{y}" width="{w}" height="{h}" xlink:href="{uri(data)}"/>')
        return iw, ih

    def text(self, x, y, s, size=12, colour="#1F2937", weight="normal", anchor="start", family=FONT):
        self.add(f'<text x="{x}" y="{y}" font-family="{family}" font-size="{size}" font-weight="{weight}" '
                 f'fill="{colour}" text-anchor="{anchor}">{html.escape(s)}</text>')

    def rect(self, x, y, w, h, fill="none", stroke="none", rx=0, extra=""):
        self.add(f'<rect x="{x}" y="{y}" width="{w}" height="{h}" rx="{rx}" fill="{fill}" stroke="{stroke}" {extra}/>')

    def heading(self, title, note=""):
        self.y += 16
        self.text(PAD, self.y + 18, title, 19, "#111827", "bold")
        if note:
            self.text(PAD, self.y + 40, note, 12, "#6B7686")
        self.add(f'<rect x="{PAD}" y="{self.y + 50}" width="{SHEET_W - 2 * PAD}" height="1" fill="#E2E6EC"/>')
        self.y += 68

    def caption(self, x, y, name, anchor="start"):
        w, h = png_size(self.m[name])
        self.text(x, y, name, 11, "#374151", anchor=anchor, family="DejaVu Sans Mono")
        self.text(x, y + 14, f"{w} × {h}", 11, "#8A94A3", anchor=anchor)

    def svg(self):
        return (f'<svg xmlns="http://www.w3.org/2000/svg" xmlns:xlink="http://www.w3.org/1999/xlink" '
                f'width="{SHEET_W}" height="{self.y + PAD}" viewBox="0 0 {SHEET_W} {self.y + PAD}">'
                f'<rect width="100%" height="100%" fill="#FFFFFF"/>' + "".join(self.parts) + "</svg>")


def read_face(path):
    root = ET.parse(path).getroot()
    return {e.tag: {k: int(e.get(k, "0")) for k in ("x", "y", "width", "height")} for e in root}


def field(sh, x, y, w, h=20, value=""):
    sh.rect(x + 0.5, y + 0.5, w - 1, h - 1, "#FFFFFF", "#C4CBD4", 3)
    if value:
        sh.text(x + 5, y + h - 6, value, 11, "#1F2937")


def main_window(sh, face):
    tb, rb, sw = face["toolbar"], face["radiobar"], face["selectwidow"]
    bw, bh = png_size(sh.m["image/base/background.png"])
    ox, oy = PAD, sh.y
    panel_w = bw - 6
    # the frame shows the background panel only (W - 6 wide)
    sh.add(f'<svg x="{ox}" y="{oy}" width="{panel_w}" height="{bh}" viewBox="0 0 {panel_w} {bh}">')
    sh.img("image/base/background.png", 0, 0)
    # toolbar buttons from x = 199, neighbours overlapping by one pixel, centred vertically
    x = 199
    for i, stem in enumerate(["new-task", "download", "pause", "delete", "clear-all"]):
        state = "current" if i == 1 else "normal"
        w, h = png_size(sh.m[f"image/toolbar/{stem}-normal.png"])
        sh.img(f"image/toolbar/{stem}-{state}.png", x, (tb["height"] - h) // 2)
        x += w - 1
    # view bar: the downloading tab is the selected one; the library tab stays hidden
    sh.img("image/radiobar/downloading-pressed.png", rb["x"], rb["y"])
    # task window: right below the toolbar, one pixel shorter than its rectangle
    gx, gy, gw, gh = sw["x"], tb["height"], sw["width"], sw["height"] - 1
    sh.rect(gx, gy, gw, gh, "#FFFFFF")
    sh.rect(gx, gy, gw, 20, "#FCFCFC")
    sh.rect(gx, gy + 19.5, gw, 0.5, "#E3E6EA")
    cols = [("Status", 45), ("Preview", 65), ("Name", 180), ("Process", 318)]
    cx = gx + 20
    for title, w in cols:
        sh.text(cx + 4, gy + 14, title, 11, "#374151")
        sh.rect(cx + w - 0.5, gy + 3, 0.5, 14, "#D9DDE3")
        cx += w
    rows = [("finish", "Harbour at dawn", "MP4 720p", 100, "Finished"),
            ("download", "Cast iron cooking", "MP4 360p", 62, "12.4 MB/20.0 MB  1.2 MB/s  7 seconds"),
            ("pause", "Lecture 3 Fourier", "FLV 480p", 37, "Pause"),
            ("fail", "Old cartoon reel", "3GP 240p", 0, "Fail")]
    for i, (kind, name, kind_text, pct, what) in enumerate(rows):
        ry = gy + 20 + i * 50
        if i == 1:
            sh.rect(gx + 20, ry, gw - 20, 50, "#E6EEF9")
        sh.text(gx + 10, ry + 29, str(i + 1), 10, "#9AA3AF", anchor="middle")
        sh.img(f"image/grid/{kind}.png", gx + 20 + (45 - 24) // 2, ry + 13)
        sh.img("image/base/default-image.png", gx + 65 + (65 - 60) // 2, ry + 2)
        sh.text(gx + 134, ry + 29, f"{name} {kind_text}", 11, "#1F2937")
        px = gx + 310
        sh.rect(px, ry + 12, 300, 12, "#E5E9EF", rx=3)
        sh.rect(px, ry + 12, 300 * pct / 100, 12, "#5B9CF5" if kind != "fail" else "#E5484D", rx=3)
        sh.text(px + 150, ry + 22, f"{pct}%", 9, "#111827", anchor="middle")
        sh.text(px, ry + 40, what, 10, "#4B5563")
        sh.rect(gx + 20, ry + 49.5, gw - 20, 0.5, "#FCFCFC")
    sh.add("</svg>")
    sh.rect(ox - 0.5, oy - 0.5, panel_w + 1, bh + 1, "none", "#9CA3AF")
    sh.text(ox, oy + bh + 18, f"Main window, {panel_w} × {bh} (the background minus its right-most 6 columns); "
            "toolbar 'Download' shown in its hover state.", 11, "#6B7686")

    # the background alone with the layout rectangles over it, half size
    sx, k = ox + panel_w + 34, 0.5
    sh.img("image/base/background.png", sx, oy, bw * k, bh * k)
    colours = {"toolbar": "#F59E0B", "radiobar": "#10B981", "selectwidow": "#EF4444"}
    for tag, r in face.items():
        c = colours.get(tag, "#8B5CF6")
        sh.rect(sx + r["x"] * k, oy + r["y"] * k, r["width"] * k, r["height"] * k, "none", c,
                extra='stroke-width="2" stroke-dasharray="5 3"')
    sh.rect(sx - 0.5, oy - 0.5, bw * k + 1, bh * k + 1, "none", "#9CA3AF")
    ty = oy + bh * k + 26
    sh.caption(sx, ty, "image/base/background.png")
    ty += 40
    sh.text(sx, ty, "Themes/face.xml", 12, "#111827", "bold")
    for tag, r in face.items():
        ty += 20
        sh.rect(sx, ty - 9, 10, 10, colours.get(tag, "#8B5CF6"), rx=2)
        sh.text(sx + 16, ty, f'{tag}  x {r["x"]}  y {r["y"]}  width {r["width"]}  height {r["height"]}',
                11, "#374151", family="DejaVu Sans Mono")
    sh.y = oy + bh + 34


def state_table(sh, stems, states, backdrop, label_w=150):
    """One row per picture stem, one column per state, each on its own backdrop."""
    sizes = [png_size(sh.m[f"{stems[0]}-{states[0]}.png"])]
    w, h = sizes[0]
    col_w = max(w + 60, 300)
    x0 = PAD + label_w
    for j, st in enumerate(states):
        sh.text(x0 + j * col_w, sh.y, {"normal": "normal", "pressed": "pressed", "current": "current (hover)"}[st],
                12, "#111827", "bold")
    sh.y += 14
    for stem in stems:
        sh.text(PAD, sh.y + h / 2 + 4, stem.split("/")[-1], 12, "#374151", family="DejaVu Sans Mono")
        for j, st in enumerate(states):
            name = f"{stem}-{st}.png"
            x = x0 + j * col_w
            backdrop(x - 12, sh.y - 8, w + 24, h + 16)
            sh.img(name, x, sh.y)
            sh.caption(x, sh.y + h + 22, name)
        sh.y += h + 56


def contact_sheet(out):
    with zipfile.ZipFile(os.path.join(THEMES, "default.zip")) as z:
        members = {n: z.read(n) for n in z.namelist() if not n.endswith("/")}
    face = read_face(os.path.join(THEMES, "face.xml"))
    bg = members["image/base/background.png"]
    bw, bh = png_size(bg)
    sh = Sheet(members)

    sh.text(PAD, sh.y + 24, "Clip Grabber skin", 28, "#111827", "bold")
    sh.text(PAD, sh.y + 48, f"Themes/default.zip: {len(members)} pictures.  Themes/face.xml, Themes/animate.gif.",
            13, "#6B7686")
    sh.y += 64

    sh.heading("Main window", "Put together from the archive and face.xml; the grid contents are a mock-up "
               "of the toolkit's grid.")
    main_window(sh, face)

    def on_piece(x0, y0):
        # the part of the background that lies under a control at (x0, y0)
        def draw(x, y, w, h):
            sh.add(f'<svg x="{x}" y="{y}" width="{w}" height="{h}" viewBox="{x0 - 12} {y0 - 8} {w} {h}">'
                   f'<image width="{bw}" height="{bh}" xlink:href="{uri(bg)}"/></svg>')
        return draw

    def on_colour(colour, stroke="#E5E7EB"):
        return lambda x, y, w, h: sh.rect(x, y, w, h, colour, stroke, 6)

    sh.heading("Toolbar buttons", "image/toolbar/*: shown on the toolbar piece under the first button; "
               "a disabled button shows its pressed picture.")
    tb_h = face["toolbar"]["height"]
    tw, th = png_size(members["image/toolbar/new-task-normal.png"])
    state_table(sh, [f"image/toolbar/{s}" for s in ["new-task", "download", "pause", "delete", "clear-all"]],
                ["normal", "current", "pressed"], on_piece(360, (tb_h - th) // 2))

    sh.heading("View switch bar", "image/radiobar/*: two states only; pressed is the selected tab. "
               "The library tab exists but the program keeps it hidden.")
    rb = face["radiobar"]
    state_table(sh, ["image/radiobar/downloading", "image/radiobar/library"], ["normal", "pressed"],
                on_piece(rb["x"], rb["y"]))

    sh.heading("Dialog buttons", "image/base/*: New Task (getvideo, folder, download, cancel) and "
               "System Settings (ok, exit), on the usual dialog colour.")
    state_table(sh, [f"image/base/{s}" for s in ["getvideo", "folder", "download", "cancel", "ok", "exit"]],
                ["normal", "current", "pressed"], on_colour(DIALOG_BG))

    sh.heading("Grid icons, preview placeholder, message icon",
               "Status icons on a plain and on a selected row; default-image.png stands in for a missing preview.")
    x = PAD
    for kind in ["download", "pause", "fail", "finish"]:
        name = f"image/grid/{kind}.png"
        sh.rect(x, sh.y, 45, 50, "#FFFFFF", "#E5E7EB")
        sh.img(name, x + 10, sh.y + 13)
        sh.rect(x + 50, sh.y, 45, 50, "#3584E4", "none")
        sh.img(name, x + 60, sh.y + 13)
        sh.caption(x, sh.y + 68, name)
        x += 190
    sh.rect(x, sh.y, 65, 50, "#FFFFFF", "#E5E7EB")
    sh.img("image/base/default-image.png", x + 2, sh.y + 2)
    sh.caption(x, sh.y + 68, "image/base/default-image.png")
    x += 260
    sh.rect(x - 12, sh.y - 4, 72, 72, DIALOG_BG, "#E5E7EB", 6)
    sh.img("image/base/information.png", x, sh.y + 8)
    sh.caption(x - 12, sh.y + 90, "image/base/information.png")
    sh.y += 120

    sh.heading("Dialogs", "Mock-ups at 1:1 of the client areas: the About box, New Task and System Settings. "
               "Text fields, choices and the spin control are the toolkit's own.")
    dy = sh.y + 16
    about(sh, PAD, dy)
    new_task(sh, PAD + 460 + 20, dy)
    settings(sh, PAD + 2 * (460 + 20), dy)
    sh.y = dy + 300 + 14
    sh.caption(PAD, sh.y, "image/base/dialog_bg.png")
    sh.y += 40

    sh.heading("Busy animation", "Themes/animate.gif, every frame, shown on the dialog colour it was matted against.")
    with tempfile.TemporaryDirectory() as work:
        subprocess.run([MAGICK, os.path.join(THEMES, "animate.gif"), "-coalesce",
                        os.path.join(work, "f%02d.png")], check=True)
        frames = sorted(glob.glob(os.path.join(work, "f*.png")))
        x = PAD
        for f in frames:
            data = open(f, "rb").read()
            w, h = png_size(data)
            sh.rect(x - 6, sh.y - 6, w + 12, h + 12, DIALOG_BG, "#E5E7EB", 4)
            sh.add(f'<image x="{x}" y="{sh.y}" width="{w}" height="{h}" xlink:href="{uri(data)}"/>')
            x += w + 24
        sh.text(PAD, sh.y + h + 28, f"{len(frames)} frames, {w} × {h}", 11, "#8A94A3")
        sh.y += h + 40

    with tempfile.TemporaryDirectory() as work:
        src = os.path.join(work, "sheet.svg")
        with open(src, "w", encoding="utf-8") as f:
            f.write(sh.svg())
        subprocess.run(["rsvg-convert", "-o", out, src], check=True)


def dialog_frame(sh, x, y, w, h, title):
    sh.text(x, y - 8, title, 12, "#374151", "bold")
    sh.rect(x - 0.5, y - 0.5, w + 1, h + 1, DIALOG_BG, "#9CA3AF", 2)


def about(sh, x, y):
    w, h = 460, 300
    dialog_frame(sh, x, y, w, h, "About")
    bw, _ = sh.img("image/base/dialog_bg.png", x + (w - png_size(sh.m["image/base/dialog_bg.png"])[0]) // 2, y + 6)
    sh.text(x + w / 2, y + 164, "Calverin Clip Grabber", 12, "#1F2937", anchor="middle")
    sh.text(x + w / 2, y + 192, "Version: 2.1.12", 14, "#1F2937", anchor="middle")
    sh.text(x + w / 2, y + 220, "http://www.calverin.example/clipgrabber/support/", 13, "#1A5FD0", anchor="middle")
    sh.text(x + w / 2, y + 248, "Copyright © 2014 Calverin. All rights reserved.", 13, "#1F2937", anchor="middle")


def new_task(sh, x, y):
    dialog_frame(sh, x, y, 450, 300, "New Task")
    t = lambda dx, dy, s, bold=False: sh.text(x + dx, y + dy + 14, s, 11, "#1F2937", "bold" if bold else "normal")
    t(20, 5, "Video URL", True)
    field(sh, x + 20, y + 30, 300, value="http://www.example-video.test/watch?v=...")
    sh.img("image/base/getvideo-normal.png", x + 325, y + 30)
    t(20, 55, "Copy and paste video URL into field above,")
    t(20, 70, "and click GetVideo button to get video information.")
    sh.add(f'<image x="{x + 40}" y="{y + 115}" width="32" height="32" xlink:href="{uri(spinner_still())}"/>')
    t(92, 115, "Video Name:")
    field(sh, x + 177, y + 115, 150, value="Harbour at dawn")
    t(92, 137, "Video Quality:")
    field(sh, x + 177, y + 137, 110, 22, "MP4 720p")
    t(20, 177, "Output Folder", True)
    field(sh, x + 20, y + 202, 300, value="/home/user/Videos")
    sh.img("image/base/folder-normal.png", x + 325, y + 202)
    d = png_size(sh.m["image/base/download-normal.png"])[0]
    sh.img("image/base/download-normal.png", x + 450 - 2 * d - 60, y + 242)
    sh.img("image/base/cancel-normal.png", x + 450 - d - 40, y + 242)


def settings(sh, x, y):
    dialog_frame(sh, x, y, 450, 300, "System Settings")
    t = lambda dx, dy, s, bold=False, size=11: sh.text(x + dx, y + dy + 14, s, size, "#1F2937",
                                                        "bold" if bold else "normal")
    t(30, 18, "Task Manager", True, 12)
    t(160, 20, "Maximum number of tasks")
    field(sh, x + 315, y + 15, 60, 24, "5")
    t(30, 48, "Proxy Setting", True, 12)
    t(160, 50, "Proxy type:")
    field(sh, x + 245, y + 50, 80, 22, "HTTP")
    for i, (label, value) in enumerate([("Proxy Address:", "127.0.0.1"), ("Proxy Port:", "3128"),
                                        ("User Name:", ""), ("Password:", "••••••")]):
        t(160, 90 + 40 * i, label)
        field(sh, x + 245, y + 90 + 40 * i, 150, value=value)
    k = png_size(sh.m["image/base/ok-normal.png"])[0]
    sh.img("image/base/ok-normal.png", x + 450 - 2 * k - 60, y + 240)
    sh.img("image/base/exit-normal.png", x + 450 - k - 40, y + 240)


_still = None


def spinner_still():
    global _still
    if _still is None:
        with tempfile.TemporaryDirectory() as work:
            out = os.path.join(work, "still.png")
            subprocess.run([MAGICK, os.path.join(THEMES, "animate.gif") + "[2]", out], check=True)
            _still = open(out, "rb").read()
    return _still


if __name__ == "__main__":
    contact_sheet(sys.argv[1] if len(sys.argv) > 1 else os.path.join(HERE, "skin-contact-sheet.png"))
