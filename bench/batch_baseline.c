/* The batch baseline: the invoices of a jobs file (bench/batch_jobs.py)
   made with libharu in one process, the way a hand-written generator would,
   with the allocator setting quorlin uses and the same durable save: each
   document written to an unnamed file beside its output, a group of 64
   flushed with fsync, then each linked in place and the folder synced.
   It measures what the library itself costs; the layout is that of
   bench/invoice_template.qs.

   Usage: batch_baseline JOBS.csv FOLDER   (outputs FOLDER/<basename of output>) */

#define _GNU_SOURCE
#include <csv.h>
#include <fcntl.h>
#include <hpdf.h>
#include <malloc.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

/* Turns the rows of a CSV file into one-page PDF invoices and puts them into the output folder a
   group at a time. libcsv calls on_field for each field, which collects them in `current`; on_row
   then passes a full row to make. make saves the drawing to a file without a name and leaves its
   descriptor in `group`, and flush_group syncs the group and names its files. The shared state is
   static and has no locking, so the callbacks must run on one thread. main opens the folder before
   parsing and flushes once more after csv_fini, which can still deliver a last row. */
enum { FIELDS = 12, GROUP = 64 };

/* The strings are heap copies owned by the row; on_row frees them and sets count back to 0 once
   the row is used. */
struct row {
    char *field[FIELDS];
    int count;
};

static struct row current;
/* Stays 0 until the first row ends, so that row is never drawn. */
static int header_done;
static const char *folder;
static int folder_fd;

/* A saved document that has no name yet: its open descriptor is all that keeps the file in
   existence until flush_group links it. */
struct kept {
    int fd;
    char name[256];
};
static struct kept group[GROUP];
static int kept_count;

/* Every file's data is synced before the first name appears, so a crash cannot leave a name on
   data that was never flushed. With nothing kept, only the folder is synced. */
static void flush_group(void) {
    for (int i = 0; i < kept_count; ++i) fsync(group[i].fd);
    for (int i = 0; i < kept_count; ++i) {
        char proc[64];
        char temp[300];
        snprintf(proc, sizeof proc, "/proc/self/fd/%d", group[i].fd);
        snprintf(temp, sizeof temp, ".tmp-%d", i);
        /* linkat fails when the target exists, so a leftover temporary name goes first. For the
           same reason the link takes a temporary name and renameat then replaces any older output
           in one step. */
        unlinkat(folder_fd, temp, 0);
        if (linkat(AT_FDCWD, proc, folder_fd, temp, AT_SYMLINK_FOLLOW) == 0)
            renameat(folder_fd, temp, folder_fd, group[i].name);
        close(group[i].fd);
    }
    fsync(folder_fd);
    kept_count = 0;
}

/* x is the right edge of the text for "RIGHT" and its left edge for any other align. */
static void text(HPDF_Page page, HPDF_Font font, float size, float x, float y, const char *align, const char *s) {
    HPDF_Page_SetFontAndSize(page, font, size);
    /* The width comes from the page's current font and size, so these must be set before
       measuring. */
    float w = HPDF_Page_TextWidth(page, s);
    if (strcmp(align, "RIGHT") == 0) x -= w;
    HPDF_Page_BeginText(page);
    HPDF_Page_TextOut(page, x, y, s);
    HPDF_Page_EndText(page);
}

static void make(struct row *r) {
    HPDF_Doc doc = HPDF_New(NULL, NULL);
    HPDF_SetCompressionMode(doc, HPDF_COMP_ALL);
    HPDF_Page page = HPDF_AddPage(doc);
    HPDF_Page_SetSize(page, HPDF_PAGE_SIZE_A4, HPDF_PAGE_PORTRAIT);
    HPDF_Font regular = HPDF_GetFont(doc, "Helvetica", "WinAnsiEncoding");
    HPDF_Font bold = HPDF_GetFont(doc, "Helvetica-Bold", "WinAnsiEncoding");
    HPDF_Font oblique = HPDF_GetFont(doc, "Helvetica-Oblique", "WinAnsiEncoding");
    float left = 60, right = HPDF_Page_GetWidth(page) - 60, top = HPDF_Page_GetHeight(page) - 60;
    char buffer[512];
    text(page, bold, 22, left, top, "LEFT", "INVOICE");
    snprintf(buffer, sizeof buffer, "No. %s", r->field[1]);
    text(page, regular, 10, right, top, "RIGHT", buffer);
    snprintf(buffer, sizeof buffer, "Date: %s", r->field[2]);
    text(page, regular, 10, right, top - 14, "RIGHT", buffer);
    text(page, regular, 10, left, top - 40, "LEFT", "Bill to:");
    text(page, regular, 10, left, top - 52, "LEFT", r->field[3]);
    text(page, regular, 10, left, top - 64, "LEFT", r->field[4]);
    text(page, regular, 10, left, top - 76, "LEFT", r->field[5]);
    /* qtyX and priceX are right edges of their columns, and row is the baseline that moves down
       the page. */
    float qtyX = right - 200, priceX = right - 110, row = top - 130;
    HPDF_Page_SetRGBFill(page, 0.12f, 0.31f, 0.47f);
    HPDF_Page_Rectangle(page, left, row - 6, right - left, 20);
    HPDF_Page_Fill(page);
    HPDF_Page_SetRGBFill(page, 1, 1, 1);
    text(page, bold, 10, left + 6, row, "LEFT", "Description");
    text(page, bold, 10, qtyX, row, "RIGHT", "Qty");
    text(page, bold, 10, priceX, row, "RIGHT", "Unit price");
    text(page, bold, 10, right - 6, row, "RIGHT", "Amount");
    /* The fill colour also paints text and stays set on the page; without this the items would be
       white like the headings. */
    HPDF_Page_SetRGBFill(page, 0, 0, 0);
    double total = 0;
    for (int item = 0; item < 3; ++item) {
        /* The third item is the same on every invoice: 40 at 0.35, which adds 14 to the total. */
        const char *name = item == 0 ? r->field[6] : item == 1 ? r->field[9] : "Envelopes C5";
        double qty = item == 0 ? atof(r->field[7]) : item == 1 ? atof(r->field[10]) : 40;
        double price = item == 0 ? atof(r->field[8]) : item == 1 ? atof(r->field[11]) : 0.35;
        /* The first step is larger to clear the heading bar; the three steps of 22, 18 and 18
           leave row 58 below the headings. */
        row -= item == 0 ? 22 : 18;
        total += qty * price;
        text(page, regular, 10, left + 6, row, "LEFT", name);
        snprintf(buffer, sizeof buffer, "%g", qty);
        text(page, regular, 10, qtyX, row, "RIGHT", buffer);
        snprintf(buffer, sizeof buffer, "%.2f", price);
        text(page, regular, 10, priceX, row, "RIGHT", buffer);
        snprintf(buffer, sizeof buffer, "%g", qty * price);
        text(page, regular, 10, right - 6, row, "RIGHT", buffer);
    }
    HPDF_Page_SetRGBStroke(page, 0.12f, 0.31f, 0.47f);
    HPDF_Page_MoveTo(page, left, row - 10);
    HPDF_Page_LineTo(page, right, row - 10);
    HPDF_Page_Stroke(page);
    row -= 28;
    snprintf(buffer, sizeof buffer, "%g", total);
    text(page, regular, 10, priceX, row, "RIGHT", "Net");
    text(page, regular, 10, right - 6, row, "RIGHT", buffer);
    row -= 16;
    /* Tax and total due are both taken from the unrounded net: 100 gives 20 and 120. */
    snprintf(buffer, sizeof buffer, "%g", total * 0.2);
    text(page, regular, 10, priceX, row, "RIGHT", "Tax 20%");
    text(page, regular, 10, right - 6, row, "RIGHT", buffer);
    row -= 18;
    snprintf(buffer, sizeof buffer, "%g", total * 1.2);
    text(page, bold, 11, priceX, row, "RIGHT", "Total due");
    text(page, bold, 11, right - 6, row, "RIGHT", buffer);
    HPDF_Page_SetFontAndSize(page, oblique, 9);
    HPDF_Page_BeginText(page);
    HPDF_Page_TextRect(page, left, 100, right, 60, "Payment within 30 days.", HPDF_TALIGN_LEFT, NULL);
    HPDF_Page_EndText(page);

    /* Keeps what follows the last slash: "out/a/1.pdf" becomes "1.pdf", and a name without a slash
       is used whole. */
    const char *output = strrchr(r->field[0], '/') ? strrchr(r->field[0], '/') + 1 : r->field[0];
    /* Created in the output folder because a link cannot cross file systems. */
    int fd = openat(folder_fd, ".", O_TMPFILE | O_RDWR, 0644);
    char proc[64];
    /* libharu saves to a path, so the unnamed file is reached through its descriptor's entry in
       /proc. */
    snprintf(proc, sizeof proc, "/proc/self/fd/%d", fd);
    HPDF_SaveToFile(doc, proc);
    HPDF_Free(doc);
    group[kept_count].fd = fd;
    snprintf(group[kept_count].name, sizeof group[kept_count].name, "%s", output);
    /* Flushing at 64 keeps the next index inside the array. */
    if (++kept_count == GROUP) flush_group();
}

static void on_field(void *s, size_t len, void *data) {
    (void)data;
    /* Copied because libcsv reuses its buffer. Fields after the twelfth are dropped, so a longer
       row still counts as full. */
    if (current.count < FIELDS) current.field[current.count++] = strndup(s ? s : "", len);
}

static void on_row(int c, void *data) {
    (void)c;
    (void)data;
    /* A row of fewer than 12 fields makes no document. */
    if (header_done && current.count == FIELDS) make(&current);
    header_done = 1;
    for (int i = 0; i < current.count; ++i) free(current.field[i]);
    current.count = 0;
}

int main(int argc, char **argv) {
    if (argc != 3) {
        fprintf(stderr, "usage: batch_baseline JOBS.csv FOLDER\n");
        return 2;
    }
    /* High thresholds keep freed memory in the heap for the next document instead of returning it
       to the system each time. */
    mallopt(M_TRIM_THRESHOLD, 64 << 20);
    mallopt(M_MMAP_THRESHOLD, 32 << 20);
    folder = argv[2];
    folder_fd = open(folder, O_RDONLY | O_DIRECTORY);
    FILE *jobs = fopen(argv[1], "rb");
    if (!jobs || folder_fd < 0) return 1;
    struct csv_parser parser;
    csv_init(&parser, CSV_APPEND_NULL);
    char chunk[65536];
    size_t n;
    while ((n = fread(chunk, 1, sizeof chunk, jobs)) > 0) csv_parse(&parser, chunk, n, on_field, on_row, NULL);
    csv_fini(&parser, on_field, on_row, NULL);
    csv_free(&parser);
    /* Places the last partial group: of 130 documents, two groups of 64 are already done and 2
       remain. */
    flush_group();
    fclose(jobs);
    return 0;
}
