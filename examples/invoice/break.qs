{ A new page for the rest of the invoice, under a "continued" line and the column header. }
NEWPAGE("A4", "PORTRAIT");
SETFONT("Helvetica-Oblique", 9);
TEXT(left, top, "LEFT", "Invoice " + number + " to " + customer + ", continued");
row = top - 30;
INCLUDE("columns.qs");
