{ A certificate of attendance filled in from data. Each VAR below is a
  default that the caller's data replaces, so one script makes every
  certificate:

    quorlin --data examples/attendance/malgorzata.json examples/attendance.qs malgorzata.pdf

  DejaVu Sans prints the names in Latin, Greek and Cyrillic letters; a data
  file may give another font for the name (IPAGothic for Japanese). }

VAR name = "Alex Example";
VAR namefont = "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf";
VAR course = "Typesetting with Scripts";
VAR hours = 16;
VAR place = "Lisbon";
VAR date = "12 March 2027";

NEWPAGE("A4", "LANDSCAPE");
VAR sans = LOADFONT("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf");
VAR bold = LOADFONT("/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf");
VAR big = LOADFONT(namefont);

{ A double border and a band behind the title. }
SETSTROKECOLOR(#1F4E79);
SETLINESTYLE(5, "miter", "butt");
RECTANGLE(28, 28, PAGEWIDTH() - 56, PAGEHEIGHT() - 56);
SETLINESTYLE(1, "miter", "butt");
RECTANGLE(40, 40, PAGEWIDTH() - 80, PAGEHEIGHT() - 80);
SETFILLCOLOR(#1F4E79);
RECTANGLE(40, PAGEHEIGHT() - 120, PAGEWIDTH() - 80, 80, TRUE);

SETFILLCOLOR(#FFFFFF);
SETFONT(bold, 34);
TEXT(PAGE_CENTRE, PAGEHEIGHT() - 92, "CENTRE", "Certificate of Attendance");

SETFILLCOLOR(#333333);
SETFONT(sans, 16);
TEXT(PAGE_CENTRE, PAGEHEIGHT() - 190, "CENTRE", "This certifies that");

SETFILLCOLOR(#1F4E79);
SETFONT(big, 42);
TEXT(PAGE_CENTRE, PAGEHEIGHT() - 255, "CENTRE", name);
SETSTROKECOLOR(#B08D3C);
SETLINESTYLE(1.5, "miter", "butt");
LINE(PAGE_CENTRE - 220, PAGEHEIGHT() - 275, PAGE_CENTRE + 220, PAGEHEIGHT() - 275);

SETFILLCOLOR(#333333);
SETFONT(sans, 16);
TEXT(PAGE_CENTRE, PAGEHEIGHT() - 315, "CENTRE", "attended the " + hours + "-hour course");
TEXT(PAGE_CENTRE, PAGEHEIGHT() - 340, "CENTRE", "“" + course + "” in " + place + ".");

{ A seal between the signature lines. }
SETFILLCOLOR(#B08D3C);
CIRCLE(PAGE_CENTRE, 125, 42, TRUE);
SETSTROKECOLOR(#FFFFFF);
SETLINESTYLE(1.5, "miter", "butt");
CIRCLE(PAGE_CENTRE, 125, 34);
SETFILLCOLOR(#FFFFFF);
SETFONT(bold, 9);
TEXT(PAGE_CENTRE, 122, "CENTRE", "ATTENDED");

SETFILLCOLOR(#333333);
SETSTROKECOLOR(#333333);
SETLINESTYLE(0.8, "miter", "butt");
SETFONT(sans, 12);
LINE(130, 120, 330, 120);
LINE(PAGEWIDTH() - 330, 120, PAGEWIDTH() - 130, 120);
TEXT(230, 128, "CENTRE", date);
TEXT(230, 104, "CENTRE", "Date");
TEXT(PAGEWIDTH() - 230, 104, "CENTRE", "Course director");
