{ A certificate set in an embedded TrueType font with a picture.
  The font comes from Debian's fonts-dejavu-core package. }

NEWPAGE("A4", "LANDSCAPE");
VAR serif = LOADFONT("/usr/share/fonts/truetype/dejavu/DejaVuSerif.ttf");
VAR bold = LOADFONT("/usr/share/fonts/truetype/dejavu/DejaVuSerif-Bold.ttf");

SETSTROKECOLOR(#8B6B23);
SETLINESTYLE(6, "miter", "butt");
RECTANGLE(30, 30, PAGEWIDTH() - 60, PAGEHEIGHT() - 60);
SETLINESTYLE(1.5, "miter", "butt");
RECTANGLE(44, 44, PAGEWIDTH() - 88, PAGEHEIGHT() - 88);

PICTURE(PAGE_CENTRE - 40, PAGEHEIGHT() - 170, "seal.png");

SETFONT(bold, 40);
SETFILLCOLOR(#3B2F0B);
TEXT(PAGE_CENTRE, PAGEHEIGHT() - 220, "CENTRE", "Certificate of Completion");
SETFONT(serif, 16);
TEXT(PAGE_CENTRE, PAGEHEIGHT() - 265, "CENTRE", "This certifies that");
SETFONT(bold, 30);
TEXT(PAGE_CENTRE, PAGEHEIGHT() - 310, "CENTRE", "Ada Quill");
SETFONT(serif, 16);
TEXT(PAGE_CENTRE, PAGEHEIGHT() - 350, "CENTRE", "has completed the course “Typesetting with Scripts”\nwith distinction.");

SETFONT(serif, 12);
LINE(140, 110, 320, 110);
LINE(PAGEWIDTH() - 320, 110, PAGEWIDTH() - 140, 110);
TEXT(230, 94, "CENTRE", "Course director");
TEXT(PAGEWIDTH() - 230, 94, "CENTRE", "15 December 2026");
