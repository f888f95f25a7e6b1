{ A bar chart drawn from variables: each bar's height and colour come from the data. }

NEWPAGE("A5", "LANDSCAPE");
VAR left = 60;
VAR base = 70;
VAR scale = 2.4;
VAR barW = 50;
VAR gap = 20;
VAR x = left + gap;
VAR v;

SETFONT("Helvetica-Bold", 14);
TEXT(PAGE_CENTRE, PAGEHEIGHT() - 40, "CENTRE", "Pages printed per month");
SETFONT("Helvetica", 9);

{ axes }
SETLINESTYLE(1, "miter", "butt");
LINE(left, base, PAGEWIDTH() - 40, base);
LINE(left, base, left, base + (110 * scale));
TEXT(left - 6, base + (100 * scale) - 3, "RIGHT", "100");
TEXT(left - 6, base + (50 * scale) - 3, "RIGHT", "50");
TEXT(left - 6, base - 3, "RIGHT", "0");

v = 42;
SETFILLCOLOR(#4E79A7);
RECTANGLE(x, base, barW, v * scale, TRUE);
SETFILLCOLOR(#333);
TEXT(x + (barW / 2), base - 14, "CENTRE", "Jan");
TEXT(x + (barW / 2), base + (v * scale) + 4, "CENTRE", "" + v);
x = x + barW + gap;

v = 67;
SETFILLCOLOR(#F28E2B);
RECTANGLE(x, base, barW, v * scale, TRUE);
SETFILLCOLOR(#333);
TEXT(x + (barW / 2), base - 14, "CENTRE", "Feb");
TEXT(x + (barW / 2), base + (v * scale) + 4, "CENTRE", "" + v);
x = x + barW + gap;

v = 88;
SETFILLCOLOR(#E15759);
RECTANGLE(x, base, barW, v * scale, TRUE);
SETFILLCOLOR(#333);
TEXT(x + (barW / 2), base - 14, "CENTRE", "Mar");
TEXT(x + (barW / 2), base + (v * scale) + 4, "CENTRE", "" + v);
x = x + barW + gap;

v = 55;
SETFILLCOLOR(#76B7B2);
RECTANGLE(x, base, barW, v * scale, TRUE);
SETFILLCOLOR(#333);
TEXT(x + (barW / 2), base - 14, "CENTRE", "Apr");
TEXT(x + (barW / 2), base + (v * scale) + 4, "CENTRE", "" + v);
x = x + barW + gap;

v = 97;
SETFILLCOLOR(#59A14F);
RECTANGLE(x, base, barW, v * scale, TRUE);
SETFILLCOLOR(#333);
TEXT(x + (barW / 2), base - 14, "CENTRE", "May");
TEXT(x + (barW / 2), base + (v * scale) + 4, "CENTRE", "" + v);
