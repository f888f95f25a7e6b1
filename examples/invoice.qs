{ An invoice: a table of items whose amounts and totals the script computes.
  Money is kept in whole cents, where sums and products are exact, and
  written with AMOUNT (12470 cents print as 124.70).
  Compile: quorlin examples/invoice.qs invoice.pdf }

NEWPAGE("A4", "PORTRAIT");
VAR left = 60;
VAR right = PAGEWIDTH() - 60;
VAR top = PAGEHEIGHT() - 60;

SETFONT("Helvetica-Bold", 22);
TEXT(left, top, "LEFT", "INVOICE");
SETFONT("Helvetica", 10);
TEXT(right, top, "RIGHT", "No. 2026-0417");
TEXT(right, top - 14, "RIGHT", "Date: 15 December 2026");
TEXT(left, top - 40, "LEFT", "Bill to:\nNorthwind Paper Co.\n12 Mill Lane\nRiverside");

{ column positions }
VAR qtyX = right - 200;
VAR priceX = right - 110;
VAR row = top - 130;

SETFILLCOLOR(#1F4E79);
RECTANGLE(left, row - 6, right - left, 20, TRUE);
SETFILLCOLOR(#FFF);
SETFONT("Helvetica-Bold", 10);
TEXT(left + 6, row, "LEFT", "Description");
TEXT(qtyX, row, "RIGHT", "Qty");
TEXT(priceX, row, "RIGHT", "Unit price");
TEXT(right - 6, row, "RIGHT", "Amount");
SETFILLCOLOR(#000);
SETFONT("Helvetica", 10);

VAR total = 0;  { cents }
VAR cost;

row = row - 22;
cost = 12 * 450;
total = total + cost;
TEXT(left + 6, row, "LEFT", "Recycled A4 paper, box of 500");
TEXT(qtyX, row, "RIGHT", "12");
TEXT(priceX, row, "RIGHT", AMOUNT(450, 2));
TEXT(right - 6, row, "RIGHT", AMOUNT(cost, 2));

row = row - 18;
cost = 3 * 1890;
total = total + cost;
TEXT(left + 6, row, "LEFT", "Toner cartridge, black");
TEXT(qtyX, row, "RIGHT", "3");
TEXT(priceX, row, "RIGHT", AMOUNT(1890, 2));
TEXT(right - 6, row, "RIGHT", AMOUNT(cost, 2));

row = row - 18;
cost = 40 * 35;
total = total + cost;
TEXT(left + 6, row, "LEFT", "Envelopes C5");
TEXT(qtyX, row, "RIGHT", "40");
TEXT(priceX, row, "RIGHT", AMOUNT(35, 2));
TEXT(right - 6, row, "RIGHT", AMOUNT(cost, 2));

SETSTROKECOLOR(#1F4E79);
LINE(left, row - 10, right, row - 10);
row = row - 28;
{ 20 % of the net, rounded to the cent }
VAR tax = ROUND(total * 20 / 100, 0);
TEXT(priceX, row, "RIGHT", "Net");
TEXT(right - 6, row, "RIGHT", AMOUNT(total, 2));
row = row - 16;
TEXT(priceX, row, "RIGHT", "Tax 20%");
TEXT(right - 6, row, "RIGHT", AMOUNT(tax, 2));
row = row - 18;
SETFONT("Helvetica-Bold", 11);
TEXT(priceX, row, "RIGHT", "Total due");
TEXT(right - 6, row, "RIGHT", AMOUNT(total + tax, 2));

SETFONT("Helvetica-Oblique", 9);
PARAGRAPH(left, 60, right - left, 40, "LEFT",
  "Payment within 30 days. Operators in scripts apply strictly from left to right, so the tax is written total * 20 / 100 and the sum uses parentheses.");
