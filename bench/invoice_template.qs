{ The invoice of examples/invoice.qs as a template: each VAR below is a
  default that a caller's value (-D, --data, a --batch record) replaces. }

VAR number = "2026-0417";
VAR date = "15 December 2026";
VAR customer = "Northwind Paper Co.";
VAR street = "12 Mill Lane";
VAR city = "Riverside";
VAR item1 = "Recycled A4 paper, box of 500";
VAR qty1 = 12;
VAR price1 = 4.50;
VAR item2 = "Toner cartridge, black";
VAR qty2 = 3;
VAR price2 = 18.90;

NEWPAGE("A4", "PORTRAIT");
VAR left = 60;
VAR right = PAGEWIDTH() - 60;
VAR top = PAGEHEIGHT() - 60;

SETFONT("Helvetica-Bold", 22);
TEXT(left, top, "LEFT", "INVOICE");
SETFONT("Helvetica", 10);
TEXT(right, top, "RIGHT", "No. " + number);
TEXT(right, top - 14, "RIGHT", "Date: " + date);
TEXT(left, top - 40, "LEFT", "Bill to:\n" + customer + "\n" + street + "\n" + city);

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

VAR total = 0;
VAR amount;

row = row - 22;
amount = qty1 * price1;
total = total + amount;
TEXT(left + 6, row, "LEFT", item1);
TEXT(qtyX, row, "RIGHT", "" + qty1);
TEXT(priceX, row, "RIGHT", "" + price1);
TEXT(right - 6, row, "RIGHT", "" + amount);

row = row - 18;
amount = qty2 * price2;
total = total + amount;
TEXT(left + 6, row, "LEFT", item2);
TEXT(qtyX, row, "RIGHT", "" + qty2);
TEXT(priceX, row, "RIGHT", "" + price2);
TEXT(right - 6, row, "RIGHT", "" + amount);

row = row - 18;
amount = 40 * 0.35;
total = total + amount;
TEXT(left + 6, row, "LEFT", "Envelopes C5");
TEXT(qtyX, row, "RIGHT", "40");
TEXT(priceX, row, "RIGHT", "0.35");
TEXT(right - 6, row, "RIGHT", "" + amount);

SETSTROKECOLOR(#1F4E79);
LINE(left, row - 10, right, row - 10);
row = row - 28;
VAR tax = total * 0.2;
TEXT(priceX, row, "RIGHT", "Net");
TEXT(right - 6, row, "RIGHT", "" + total);
row = row - 16;
TEXT(priceX, row, "RIGHT", "Tax 20%");
TEXT(right - 6, row, "RIGHT", "" + tax);
row = row - 18;
SETFONT("Helvetica-Bold", 11);
TEXT(priceX, row, "RIGHT", "Total due");
TEXT(right - 6, row, "RIGHT", "" + (total + tax));

SETFONT("Helvetica-Oblique", 9);
PARAGRAPH(left, 60, right - left, 40, "LEFT",
  "Payment within 30 days. Operators in scripts apply strictly from left to right, so the tax line is written total * 0.2 and the sum uses parentheses.");
