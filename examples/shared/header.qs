{ Starts a new page with the report header; uses the variables page and title. }
NEWPAGE("A5", "PORTRAIT");
page = page + 1;
SETFILLCOLOR(#EEF2F7);
SETSTROKECOLOR(#9AA9BC);
RECTANGLE(0, PAGEHEIGHT() - 60, PAGEWIDTH(), 60, TRUE);
SETFILLCOLOR(#1F3B57);
SETFONT("Helvetica-Bold", 16);
TEXT(30, PAGEHEIGHT() - 38, "LEFT", title);
SETFONT("Helvetica", 9);
TEXT(PAGEWIDTH() - 30, PAGEHEIGHT() - 38, "RIGHT", "Page " + page);
SETFILLCOLOR(#000);
