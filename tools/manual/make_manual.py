#!/usr/bin/python3
"""Makes the user manual PDF from its text source.

    /usr/bin/python3 tools/manual/make_manual.py SOURCE OUTPUT.pdf [PICTURE_FOLDER]

The source is plain text with a few marks, one per line:

    @title T / @subtitle T     the title page
    # Heading                  a section
    - item                     a bullet (consecutive lines form one list)
    @table ... @end            rows of cells separated by "|", the first the header
    @image NAME                a picture from PICTURE_FOLDER, page-wide; skipped
                               (with a note on standard error) when it is missing
    anything else              paragraphs, separated by blank lines; <b>..</b>
                               and <i>..</i> mark bold and italic

Exit status 0 on success, 1 on a bad source or an unwritable output.
"""

import os
import sys

from reportlab.lib import colors
from reportlab.lib.enums import TA_CENTER
from reportlab.lib.pagesizes import A4
from reportlab.lib.styles import ParagraphStyle
from reportlab.lib.units import mm
from reportlab.pdfbase import pdfmetrics
from reportlab.pdfbase.ttfonts import TTFont
from reportlab.platypus import (Image, ListFlowable, ListItem, PageBreak, Paragraph,
                                SimpleDocTemplate, Spacer, Table, TableStyle)

FONT_DIR = "/usr/share/fonts/truetype/dejavu"
ACCENT = colors.HexColor("#2d3440")
RULE = colors.HexColor("#c3c7ce")


def register_fonts():
    pdfmetrics.registerFont(TTFont("Body", os.path.join(FONT_DIR, "DejaVuSans.ttf")))
    pdfmetrics.registerFont(TTFont("Body-Bold", os.path.join(FONT_DIR, "DejaVuSans-Bold.ttf")))
    pdfmetrics.registerFont(TTFont("Body-Oblique", os.path.join(FONT_DIR, "DejaVuSans-Oblique.ttf")))
    pdfmetrics.registerFont(TTFont("Body-BoldOblique", os.path.join(FONT_DIR, "DejaVuSans-BoldOblique.ttf")))
    pdfmetrics.registerFontFamily("Body", normal="Body", bold="Body-Bold",
                                  italic="Body-Oblique", boldItalic="Body-BoldOblique")


def styles():
    body = ParagraphStyle("body", fontName="Body", fontSize=9.5, leading=13.5, spaceAfter=6)
    return {
        "body": body,
        "cell": ParagraphStyle("cell", parent=body, fontSize=8.5, leading=11, spaceAfter=0),
        "head": ParagraphStyle("head", parent=body, fontName="Body-Bold", fontSize=8.5, leading=11,
                               spaceAfter=0, textColor=colors.white),
        "h1": ParagraphStyle("h1", parent=body, fontName="Body-Bold", fontSize=14, leading=18,
                             spaceBefore=12, spaceAfter=6, textColor=ACCENT, keepWithNext=1),
        "title": ParagraphStyle("title", parent=body, fontName="Body-Bold", fontSize=30, leading=36,
                                alignment=TA_CENTER, textColor=ACCENT, spaceAfter=12),
        "subtitle": ParagraphStyle("subtitle", parent=body, fontSize=13, leading=18,
                                   alignment=TA_CENTER, textColor=colors.HexColor("#5a6270")),
    }


def make_table(rows, st, width):
    """A page-wide table; each column's width follows its longest cell, up to a
    cap, so that long descriptions wrap and short values stay on one line."""
    data = [[Paragraph(c, st["head"]) for c in rows[0]]]
    data += [[Paragraph(c, st["cell"]) for c in row] for row in rows[1:]]
    def weight(cell):
        return max(min(len(cell), 28), max((len(w) for w in cell.split()), default=0) + 2)

    longest = [max(weight(row[i]) if i < len(row) else 0 for row in rows) for i in range(len(rows[0]))]
    col_widths = [width * n / sum(longest) for n in longest]
    table = Table(data, colWidths=col_widths, hAlign="LEFT", repeatRows=1)
    table.setStyle(TableStyle([
        ("BACKGROUND", (0, 0), (-1, 0), ACCENT),
        ("ROWBACKGROUNDS", (0, 1), (-1, -1), [colors.white, colors.HexColor("#eef0f3")]),
        ("LINEBELOW", (0, 0), (-1, -1), 0.4, RULE),
        ("VALIGN", (0, 0), (-1, -1), "TOP"),
        ("TOPPADDING", (0, 0), (-1, -1), 3),
        ("BOTTOMPADDING", (0, 0), (-1, -1), 3),
    ]))
    return table


def parse(lines, st, picture_folder, width):
    """Turns the source lines into flowables; raises ValueError on a bad mark."""
    story, paragraph, bullets, table = [], [], [], None
    title_page = []

    def flush():
        if paragraph:
            story.append(Paragraph(" ".join(paragraph), st["body"]))
            paragraph.clear()
        if bullets:
            story.append(ListFlowable([ListItem(Paragraph(b, st["body"]), leftIndent=12) for b in bullets],
                                      bulletType="bullet", start="\u2022", leftIndent=12))
            bullets.clear()

    for number, raw in enumerate(lines, 1):
        line = raw.rstrip("\n")
        if table is not None:
            if line.strip() == "@end":
                if not table:
                    raise ValueError(f"line {number}: empty table")
                story.append(make_table(table, st, width))
                story.append(Spacer(1, 8))
                table = None
            elif line.strip():
                table.append([c.strip() for c in line.split("|")])
            continue
        if line.startswith("@title "):
            title_page.append(Paragraph(line[7:], st["title"]))
        elif line.startswith("@subtitle "):
            title_page.append(Paragraph(line[10:], st["subtitle"]))
        elif line.strip() == "@table":
            flush()
            table = []
        elif line.startswith("@image "):
            flush()
            path = os.path.join(picture_folder, line[7:].strip())
            if os.path.exists(path):
                img = Image(path)
                scale = min(1.0, width / img.imageWidth)
                img.drawWidth, img.drawHeight = img.imageWidth * scale, img.imageHeight * scale
                story.append(img)
                story.append(Spacer(1, 8))
            else:
                print(f"make_manual: no picture {path}; left out", file=sys.stderr)
        elif line.startswith("@"):
            raise ValueError(f"line {number}: unknown mark {line.split()[0]}")
        elif line.startswith("# "):
            flush()
            story.append(Paragraph(line[2:], st["h1"]))
        elif line.startswith("- "):
            if paragraph:
                flush()
            bullets.append(line[2:])
        elif not line.strip():
            flush()
        else:
            paragraph.append(line.strip())
    if table is not None:
        raise ValueError("a table is not closed by @end")
    flush()
    if title_page:
        story = [Spacer(1, 70 * mm)] + title_page + [PageBreak()] + story
    return story


def footer(canvas, doc):
    canvas.saveState()
    canvas.setFont("Body", 8)
    canvas.setFillColor(colors.HexColor("#5a6270"))
    canvas.drawString(doc.leftMargin, 12 * mm, "QX Stemvolta 5.5.5")
    canvas.drawRightString(A4[0] - doc.rightMargin, 12 * mm, str(doc.page))
    canvas.restoreState()


def main(argv):
    if len(argv) not in (3, 4):
        print(__doc__.strip().splitlines()[2].strip(), file=sys.stderr)
        return 1
    source, output = argv[1], argv[2]
    picture_folder = argv[3] if len(argv) == 4 else os.path.dirname(os.path.abspath(source))
    register_fonts()
    doc = SimpleDocTemplate(output, pagesize=A4, leftMargin=20 * mm, rightMargin=20 * mm,
                            topMargin=18 * mm, bottomMargin=20 * mm,
                            title="QX Stemvolta user manual", author="Corvena")
    try:
        with open(source, encoding="utf-8") as f:
            story = parse(f.readlines(), styles(), picture_folder, doc.width)
        doc.build(story, onFirstPage=footer, onLaterPages=footer)
    except (OSError, ValueError) as e:
        print(f"make_manual: {e}", file=sys.stderr)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
