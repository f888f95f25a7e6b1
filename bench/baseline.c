/* The baseline: draws the "mixed" benchmark document by calling libharu
 * directly, with the same calls, in the same order and with the same values
 * as quorlin makes for the script that gen_scripts.py writes. Its output is
 * byte-identical to quorlin's, and its time and memory are what libharu
 * itself costs.
 *
 *     baseline PAGES OUT.pdf [--durable]
 *
 * With --durable it saves the way every quorlin run must: into a temporary
 * file beside the output, flushed to disk before it is renamed over the
 * output name, and the folder flushed after the rename.
 */
#include <fcntl.h>
#include <hpdf.h>
#include <libgen.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

static const char* PARAGRAPH_1 =
    "Scripts that other programs write describe each page as statements: pages, fonts, "
    "text, paragraphs, lines and shapes. This paragraph is set justified inside its box.";
static const char* PARAGRAPH_2 =
    "The second paragraph repeats the idea with other words so that the line breaks fall "
    "elsewhere, which exercises the layout of text in rectangles on every page.";

static HPDF_Doc doc;
static HPDF_Page page;
static HPDF_Font font;

static void setFont(const char* name, double size) {
    font = HPDF_GetFont(doc, name, "WinAnsiEncoding");
    HPDF_Page_SetFontAndSize(page, font, (float)size);
}

/* TEXT(x, y, alignment, text) for one line: 0 left, 1 centre, 2 right. */
static void text(double x, double y, int alignment, const char* s) {
    (void)HPDF_Font_GetCapHeight(font);
    HPDF_Page_BeginText(page);
    if (alignment == 1) x -= (double)HPDF_Page_TextWidth(page, s) * 0.5;
    if (alignment == 2) x -= (double)HPDF_Page_TextWidth(page, s);
    HPDF_Page_TextOut(page, (float)x, (float)y, s);
    HPDF_Page_EndText(page);
}

static void paragraph(double x, double y, double w, double h, const char* s) {
    HPDF_Page_BeginText(page);
    HPDF_Page_TextRect(page, (float)x, (float)(y + h), (float)(x + w), (float)y, s, HPDF_TALIGN_JUSTIFY, NULL);
    HPDF_Page_EndText(page);
}

static void line(double x1, double y1, double x2, double y2) {
    HPDF_Page_MoveTo(page, (float)x1, (float)y1);
    HPDF_Page_LineTo(page, (float)x2, (float)y2);
    HPDF_Page_Stroke(page);
}

static void rectangle(double x, double y, double w, double h, int fill) {
    HPDF_Page_MoveTo(page, (float)x, (float)y);
    HPDF_Page_LineTo(page, (float)(x + w), (float)y);
    HPDF_Page_LineTo(page, (float)(x + w), (float)(y + h));
    HPDF_Page_LineTo(page, (float)x, (float)(y + h));
    HPDF_Page_ClosePath(page);
    if (fill)
        HPDF_Page_FillStroke(page);
    else
        HPDF_Page_Stroke(page);
}

static void circle(double x, double y, double r, int fill) {
    HPDF_Page_Circle(page, (float)x, (float)y, (float)r);
    if (fill)
        HPDF_Page_FillStroke(page);
    else
        HPDF_Page_Stroke(page);
}

static void rgb(int stroke, unsigned hex) {
    const double r = ((hex >> 16) & 0xFF) / 255.0, g = ((hex >> 8) & 0xFF) / 255.0, b = (hex & 0xFF) / 255.0;
    if (stroke)
        HPDF_Page_SetRGBStroke(page, (float)r, (float)g, (float)b);
    else
        HPDF_Page_SetRGBFill(page, (float)r, (float)g, (float)b);
}

static void lineStyle(double width, HPDF_LineJoin join, HPDF_LineCap cap) {
    HPDF_Page_SetLineWidth(page, (float)width);
    HPDF_Page_SetLineJoin(page, join);
    HPDF_Page_SetLineCap(page, cap);
}

/* Saves through a temporary file that reaches the disk before it takes the name. */
static int saveDurably(const char* path) {
    char temporary[4096];
    char folder[4096];
    snprintf(temporary, sizeof temporary, "%s.baseline-tmp", path);
    snprintf(folder, sizeof folder, "%s", path);
    if (HPDF_SaveToFile(doc, temporary) != HPDF_OK) return 0;
    const int file = open(temporary, O_RDONLY);
    if (file < 0) return 0;
    const int flushed = fsync(file) == 0;
    if (close(file) != 0 || !flushed) return 0;
    if (rename(temporary, path) != 0) return 0;
    const int directory = open(dirname(folder), O_RDONLY | O_DIRECTORY);
    if (directory < 0) return 0;
    fsync(directory);
    close(directory);
    return 1;
}

int main(int argc, char** argv) {
    const int durable = argc == 4 && strcmp(argv[3], "--durable") == 0;
    if (argc != 3 && !durable) {
        fprintf(stderr, "usage: baseline PAGES OUT.pdf [--durable]\n");
        return 2;
    }
    const int pages = atoi(argv[1]);
    doc = HPDF_New(NULL, NULL);
    HPDF_SetCompressionMode(doc, HPDF_COMP_ALL);
    HPDF_SetPagesConfiguration(doc, 8192);

    const double left = 50, right = 545, width = 495;
    const char* fontName = "Helvetica";
    double fontSize = 12;
    char buffer[128];
    for (int p = 1; p <= pages; ++p) {
        page = HPDF_AddPage(doc);
        HPDF_Page_SetSize(page, HPDF_PAGE_SIZE_A4, HPDF_PAGE_PORTRAIT);
        setFont(fontName, fontSize);
        double y = 800;
        setFont("Helvetica-Bold", 16);
        snprintf(buffer, sizeof buffer, "Monthly report, page %d", p);
        text(left, y, 0, buffer);
        setFont("Helvetica", 9);
        text(right, y, 2, "Quorlin benchmark");
        rgb(1, 0x336699);
        lineStyle(2, HPDF_ROUND_JOIN, HPDF_BUTT_END);
        line(left, y - 8, right, y - 8);
        lineStyle(1, HPDF_MITER_JOIN, HPDF_BUTT_END);
        setFont("Times-Roman", 11);
        y -= 30;
        for (int i = 1; i <= 20; ++i) {
            snprintf(buffer, sizeof buffer, "Body line %d of the page, with a few words to print", i);
            text(left, y, 0, buffer);
            y -= 13;
        }
        y -= 80;
        paragraph(left, y, width, 70, PARAGRAPH_1);
        y -= 80;
        paragraph(left, y, width, 70, PARAGRAPH_2);
        rgb(1, 0x999999);
        double gy = y - 20;
        for (int i = 0; i < 15; ++i) {
            line(left, gy, right, gy);
            gy -= 12;
        }
        double gx = left;
        for (int i = 0; i < 15; ++i) {
            line(gx, y - 20, gx, y - 188);
            gx += 32;
        }
        rgb(0, 0xF2A541);
        rectangle(left, 60, 120, 50, 1);
        rgb(0, 0x5B8E7D);
        rectangle(left + 140, 60, 120, 50, 1);
        rgb(1, 0x000000);
        rectangle(left + 280, 60, 120, 50, 0);
        rgb(0, 0xBC4B51);
        circle(right - 40, 85, 25, 1);
        circle(right - 100, 85, 20, 0);
        rgb(0, 0x000000);
        setFont("Helvetica", 8);
        fontName = "Helvetica";
        fontSize = 8;
        /* PAGE_CENTRE reaches the script as the six-digit text of the page's centre. */
        snprintf(buffer, sizeof buffer, "%g", (double)(HPDF_Page_GetWidth(page) * 0.5f));
        const double centre = strtod(buffer, NULL);
        snprintf(buffer, sizeof buffer, "Page %d", p);
        text(centre, 30, 1, buffer);
    }
    const int saved = durable ? saveDurably(argv[2]) : HPDF_SaveToFile(doc, argv[2]) == HPDF_OK;
    HPDF_Free(doc);
    return saved ? 0 : 1;
}
