{ A one-page report: headings, computed positions, a table, shapes and a paragraph.
  Compile it with:  quorlin examples/report.qs report.pdf }

NEWPAGE("A4", "PORTRAIT");

VAR left = 72;
VAR top = PAGEHEIGHT() - 72;
VAR right = PAGEWIDTH() - 72;

SETFONT("Helvetica-Bold", 20);
TEXT(left, top, "LEFT", "Quarterly Report");
SETFONT("Helvetica", 10);
TEXT(right, top, "RIGHT", "Page 1");

SETSTROKECOLOR(#336699);
SETLINESTYLE(2, "round", "round");
LINE(left, top - 10, right, top - 10);

SETFONT("Times-Roman", 12);
PARAGRAPH(left, top - 130, right - left, 100, "JUSTIFY",
  "This report was written by a script. Every position on this page is computed from the page size, so the same script lays out a letter page just as well. Texts, lines, rectangles and circles take their colours from the current stroke and fill colours.");

{ a small table }
VAR row = top - 170;
VAR amount = 1250;
SETLINESTYLE(0.5, "miter", "butt");
SETSTROKECOLOR(#999);
RECTANGLE(left, row - 64, right - left, 80);
SETFONT("Helvetica-Bold", 11);
TEXT(left + 8, row, "LEFT", "Item");
TEXT(right - 8, row, "RIGHT", "Amount");
SETFONT("Helvetica", 11);
row = row - 20;
TEXT(left + 8, row, "LEFT", "Paper");
TEXT(right - 8, row, "RIGHT", "" + amount);
row = row - 20;
TEXT(left + 8, row, "LEFT", "Ink");
TEXT(right - 8, row, "RIGHT", "" + (amount / 4));
row = row - 20;
SETFONT("Helvetica-Bold", 11);
TEXT(left + 8, row, "LEFT", "Total");
TEXT(right - 8, row, "RIGHT", "" + (amount + (amount / 4)));

SETFILLCOLOR(#F80);
SETSTROKECOLOR(#000);
CIRCLE(PAGE_CENTRE, 200, 40, TRUE);
SETFILLCOLOR(#000);
TEXT(PAGE_CENTRE, 140, "CENTRE", "Centred under the circle");
TEXT(PAGE_CENTRE + 60, 200, 30, "LEFT", "and rotated");
