#!/usr/bin/python3
"""Draws the editor's pictures into a folder (default plugin/resources).

Every picture is drawn from the geometry below, so a change of colour or size
is made here and the pictures are drawn again:

    /usr/bin/python3 tools/art/draw_pictures.py [OUTPUT_FOLDER]

The editor is 536 x 315 pixels. Its layout (where the knobs, text fields,
captions and the bottom row sit) is fixed by the plug-in's construction code;
the numbers here follow it:

- large level knobs at x 34, 134, 234, 334, y 54, 72 x 72 pixels a frame;
- small knobs (sensitivities at x 52 .. 352, y 200; soft/hard at x 450, y 126),
  36 x 36 pixels a frame, so both rows share the centres 70, 170, 270, 370;
- a knob's text field starts at y + frame height + field height - 1 and its
  value read-out at y + frame height + 14, so a 15-pixel field sits exactly
  behind the 14-pixel read-out;
- along the bottom: the name picture at x 5, 13 pixels above the bottom edge;
  the logo animation in the bottom right corner, 1 pixel above the edge; the
  help button 44 pixels left of the right edge, 4 pixels above the bottom.

Knob strips and the logo animation are vertical strips of frames (frame k at
y = k x frame height). Knob frame k of 180 shows the value k / 179.
"""

import math
import os
import sys

import cairo

WIDTH, HEIGHT = 536, 315
KNOB_FRAMES = 180
LOGO_FRAMES = 31

LARGE_KNOB = 72
SMALL_KNOB = 36
FIELD_W, FIELD_H = 80, 15
LOGO_SIZE = 36
HELP_SIZE = 24
NAME_W, NAME_H = 150, 20

# Knob travel: from 135 degrees left of the top to 135 degrees right of it.
START_ANGLE = math.radians(-135.0)
END_ANGLE = math.radians(135.0)

BOTTOM_BAR_TOP = HEIGHT - LOGO_SIZE - 1

# Stem accents, in stem order: vocals, bass, drums, other.
STEM_COLOURS = [(0.87, 0.27, 0.48), (0.94, 0.54, 0.14), (0.17, 0.71, 0.45), (0.55, 0.36, 0.96)]
SLATE = (0.18, 0.20, 0.25)
BLUE_LIGHT = (0.35, 0.64, 0.93)
BLUE_DARK = (0.10, 0.33, 0.62)
RING_LIT = (0.27, 0.60, 0.95)
RING_UNLIT = (0.76, 0.79, 0.83)


def hex_rgb(r, g, b):
    return (r / 255.0, g / 255.0, b / 255.0)


def rounded_rect(cr, x, y, w, h, r):
    cr.new_sub_path()
    cr.arc(x + w - r, y + r, r, -math.pi / 2, 0)
    cr.arc(x + w - r, y + h - r, r, 0, math.pi / 2)
    cr.arc(x + r, y + h - r, r, math.pi / 2, math.pi)
    cr.arc(x + r, y + r, r, math.pi, 3 * math.pi / 2)
    cr.close_path()


def vertical_gradient(y0, y1, top, bottom):
    g = cairo.LinearGradient(0, y0, 0, y1)
    g.add_color_stop_rgb(0, *top)
    g.add_color_stop_rgb(1, *bottom)
    return g


def panel(cr, x, y, w, h, accent=None):
    """A raised section panel with an optional accent bar along its top."""
    # soft shadow under the panel
    for i, a in enumerate((0.06, 0.04, 0.02)):
        rounded_rect(cr, x - i, y + 1 - i, w + 2 * i, h + 2 + 2 * i, 8 + i)
        cr.set_source_rgba(0, 0, 0, a)
        cr.fill()
    rounded_rect(cr, x, y, w, h, 8)
    cr.set_source(vertical_gradient(y, y + h, hex_rgb(0xf8, 0xf9, 0xfb), hex_rgb(0xe7, 0xe9, 0xed)))
    cr.fill_preserve()
    cr.set_line_width(1)
    cr.set_source_rgb(*hex_rgb(0xc3, 0xc7, 0xce))
    cr.stroke()
    if accent:
        cr.save()
        rounded_rect(cr, x, y, w, h, 8)
        cr.clip()
        cr.rectangle(x, y, w, 4)
        cr.set_source_rgb(*accent)
        cr.fill()
        cr.restore()


def draw_background(path):
    surface = cairo.ImageSurface(cairo.FORMAT_RGB24, WIDTH, HEIGHT)
    cr = cairo.Context(surface)
    cr.set_source(vertical_gradient(0, HEIGHT, hex_rgb(0xe6, 0xe8, 0xec), hex_rgb(0xd3, 0xd6, 0xdc)))
    cr.paint()

    # four stem sections, centred on the knob columns 70, 170, 270, 370
    for i, accent in enumerate(STEM_COLOURS):
        x = 22 + 100 * i
        panel(cr, x, 8, 96, BOTTOM_BAR_TOP - 16, accent)
        # a hairline between the level row and the sensitivity row
        cr.set_line_width(1)
        cr.set_source_rgb(*hex_rgb(0xd0, 0xd3, 0xd9))
        cr.move_to(x + 12, 168.5)
        cr.line_to(x + 96 - 12, 168.5)
        cr.stroke()

    # the soft/hard section around the small knob centred on x 468
    panel(cr, 422, 94, 92, 106, hex_rgb(0x6b, 0x7a, 0x8f))

    # bottom bar holding the name, version, help button and logo
    cr.rectangle(0, BOTTOM_BAR_TOP, WIDTH, HEIGHT - BOTTOM_BAR_TOP)
    cr.set_source(vertical_gradient(BOTTOM_BAR_TOP, HEIGHT, hex_rgb(0xdc, 0xdf, 0xe4), hex_rgb(0xca, 0xce, 0xd4)))
    cr.fill()
    cr.set_line_width(1)
    cr.set_source_rgb(*hex_rgb(0xb8, 0xbd, 0xc5))
    cr.move_to(0, BOTTOM_BAR_TOP + 0.5)
    cr.line_to(WIDTH, BOTTOM_BAR_TOP + 0.5)
    cr.stroke()
    surface.write_to_png(path)


def knob_frame(cr, size, value):
    """One knob frame of size x size pixels at the origin, value in 0..1."""
    s = size / 72.0
    c = size / 2.0
    angle = START_ANGLE + (END_ANGLE - START_ANGLE) * value

    def polar(r, a):
        # a = 0 points up, positive clockwise
        return c + r * math.sin(a), c - r * math.cos(a)

    # value ring: unlit track, then the lit part from the start to the value
    ring_r, ring_w = 33.0 * s, max(2.0, 3.0 * s)
    cr.set_line_cap(cairo.LINE_CAP_ROUND)
    cr.set_line_width(ring_w)
    cr.set_source_rgb(*RING_UNLIT)
    cr.arc(c, c, ring_r, START_ANGLE - math.pi / 2, END_ANGLE - math.pi / 2)
    cr.stroke()
    if value > 0:
        cr.set_source_rgb(*RING_LIT)
        cr.arc(c, c, ring_r, START_ANGLE - math.pi / 2, angle - math.pi / 2)
        cr.stroke()

    # drop shadow
    body_r = 26.0 * s
    shadow = cairo.RadialGradient(c, c + 2.5 * s, body_r * 0.8, c, c + 2.5 * s, body_r + 3.5 * s)
    shadow.add_color_stop_rgba(0, 0, 0, 0, 0.35)
    shadow.add_color_stop_rgba(1, 0, 0, 0, 0)
    cr.arc(c, c + 2.5 * s, body_r + 3.5 * s, 0, 2 * math.pi)
    cr.set_source(shadow)
    cr.fill()

    # body: a blue dome lit from above
    body = cairo.LinearGradient(0, c - body_r, 0, c + body_r)
    body.add_color_stop_rgb(0, *BLUE_LIGHT)
    body.add_color_stop_rgb(1, *BLUE_DARK)
    cr.arc(c, c, body_r, 0, 2 * math.pi)
    cr.set_source(body)
    cr.fill()
    # rim highlight
    cr.set_line_width(max(1.0, 1.2 * s))
    rim = cairo.LinearGradient(0, c - body_r, 0, c + body_r)
    rim.add_color_stop_rgba(0, 1, 1, 1, 0.55)
    rim.add_color_stop_rgba(0.5, 1, 1, 1, 0.0)
    rim.add_color_stop_rgba(1, 0, 0, 0, 0.25)
    cr.arc(c, c, body_r - 0.6 * s, 0, 2 * math.pi)
    cr.set_source(rim)
    cr.stroke()
    # cap: a slightly darker dish
    cap_r = 19.0 * s
    cap = cairo.LinearGradient(0, c - cap_r, 0, c + cap_r)
    cap.add_color_stop_rgb(0, 0.16, 0.43, 0.76)
    cap.add_color_stop_rgb(1, 0.24, 0.55, 0.88)
    cr.arc(c, c, cap_r, 0, 2 * math.pi)
    cr.set_source(cap)
    cr.fill()

    # pointer
    cr.set_line_cap(cairo.LINE_CAP_ROUND)
    cr.set_line_width(max(1.6, 3.0 * s))
    cr.set_source_rgb(1, 1, 1)
    x0, y0 = polar(9.0 * s, angle)
    x1, y1 = polar(22.0 * s, angle)
    cr.move_to(x0, y0)
    cr.line_to(x1, y1)
    cr.stroke()


def draw_knob_strip(path, size):
    surface = cairo.ImageSurface(cairo.FORMAT_ARGB32, size, size * KNOB_FRAMES)
    cr = cairo.Context(surface)
    for k in range(KNOB_FRAMES):
        cr.save()
        cr.translate(0, k * size)
        cr.rectangle(0, 0, size, size)
        cr.clip()
        knob_frame(cr, size, k / (KNOB_FRAMES - 1))
        cr.restore()
    surface.write_to_png(path)


def draw_textfield(path):
    surface = cairo.ImageSurface(cairo.FORMAT_ARGB32, FIELD_W, FIELD_H)
    cr = cairo.Context(surface)
    rounded_rect(cr, 0.5, 0.5, FIELD_W - 1, FIELD_H - 1, 3)
    cr.set_source(vertical_gradient(0, FIELD_H, hex_rgb(0x12, 0x16, 0x1c), hex_rgb(0x24, 0x2a, 0x33)))
    cr.fill_preserve()
    cr.set_line_width(1)
    cr.set_source_rgb(*hex_rgb(0x9a, 0xa1, 0xab))
    cr.stroke()
    surface.write_to_png(path)


def stem_bars(cr, x, y, w, h, heights):
    """Four rounded bars in the stem colours standing on y + h."""
    gap = w / 13.0
    bar = (w - 5 * gap) / 4.0
    for i, (colour, level) in enumerate(zip(STEM_COLOURS, heights)):
        bh = max(bar, h * level)
        rounded_rect(cr, x + gap + i * (bar + gap), y + h - bh, bar, bh, bar / 2)
        cr.set_source_rgb(*colour)
        cr.fill()


def draw_logo_anim(path):
    surface = cairo.ImageSurface(cairo.FORMAT_ARGB32, LOGO_SIZE, LOGO_SIZE * LOGO_FRAMES)
    cr = cairo.Context(surface)
    phases = (0.0, 1.9, 3.7, 5.1)
    for k in range(LOGO_FRAMES):
        t = 2 * math.pi * k / (LOGO_FRAMES - 1)
        heights = [0.35 + 0.55 * (0.5 + 0.5 * math.sin(t + p)) for p in phases]
        cr.save()
        cr.translate(0, k * LOGO_SIZE)
        rounded_rect(cr, 2, 2, LOGO_SIZE - 4, LOGO_SIZE - 4, 7)
        cr.set_source_rgb(*SLATE)
        cr.fill()
        stem_bars(cr, 5, 6, LOGO_SIZE - 10, LOGO_SIZE - 12, heights)
        cr.restore()
    surface.write_to_png(path)


def draw_plugname(path):
    surface = cairo.ImageSurface(cairo.FORMAT_ARGB32, NAME_W, NAME_H)
    cr = cairo.Context(surface)
    stem_bars(cr, 0, 2, 20, NAME_H - 4, (0.55, 0.9, 0.7, 1.0))
    cr.select_font_face("DejaVu Sans", cairo.FONT_SLANT_NORMAL, cairo.FONT_WEIGHT_BOLD)
    cr.set_font_size(15)
    cr.set_source_rgb(*SLATE)
    x = 26.0
    for ch in "STEMVOLTA":
        cr.move_to(x, NAME_H - 4)
        cr.show_text(ch)
        x += cr.text_extents(ch).x_advance + 1.2
    surface.write_to_png(path)


def draw_help_button(path):
    surface = cairo.ImageSurface(cairo.FORMAT_ARGB32, HELP_SIZE, HELP_SIZE)
    cr = cairo.Context(surface)
    c = HELP_SIZE / 2.0
    cr.arc(c, c, c - 1, 0, 2 * math.pi)
    cr.set_source(vertical_gradient(0, HELP_SIZE, hex_rgb(0x3a, 0x42, 0x4f), SLATE))
    cr.fill()
    cr.select_font_face("DejaVu Sans", cairo.FONT_SLANT_NORMAL, cairo.FONT_WEIGHT_BOLD)
    cr.set_font_size(15)
    ext = cr.text_extents("?")
    cr.move_to(c - ext.x_bearing - ext.width / 2, c - ext.y_bearing - ext.height / 2)
    cr.set_source_rgb(1, 1, 1)
    cr.show_text("?")
    surface.write_to_png(path)


def draw_placeholder(path):
    """Pictures the layout names but never draws: one transparent pixel."""
    cairo.ImageSurface(cairo.FORMAT_ARGB32, 1, 1).write_to_png(path)


def main(argv):
    out = argv[1] if len(argv) > 1 else os.path.join(os.path.dirname(__file__), "..", "..", "plugin", "resources")
    os.makedirs(out, exist_ok=True)
    draw_background(os.path.join(out, "background.png"))
    draw_knob_strip(os.path.join(out, "blue-knob.png"), LARGE_KNOB)
    draw_knob_strip(os.path.join(out, "blue-knob-small.png"), SMALL_KNOB)
    draw_textfield(os.path.join(out, "textfield.png"))
    draw_logo_anim(os.path.join(out, "logo-anim.png"))
    draw_plugname(os.path.join(out, "plugname.png"))
    draw_help_button(os.path.join(out, "help-button.png"))
    for name in ("knob-shadow", "knob-shadow-small", "blue-knob-diffuse", "blue-knob-diffuse-small", "shadows"):
        draw_placeholder(os.path.join(out, name + ".png"))
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
