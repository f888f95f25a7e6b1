{ One label with its lower-left corner at (x, y). }
n = n + 1;
RECTANGLE(x + 6, y + 6, w - 12, h - 12, FALSE);
SETFONT("Helvetica-Bold", 10);
TEXT(x + 18, y + h - 30, "LEFT", "Customer " + n);
SETFONT("Helvetica", 9);
TEXT(x + 18, y + h - 46, "LEFT", "Harbour Street " + (n * 3) + "\nPort Ellen\nPA42 7XX");
