{ An invoice made from the caller's data: a table with one line for each of
  its items, on as many pages as it takes (the column header repeated under
  a "continued" line), an optional discount, and totals to the cent. Money
  is kept in whole cents, where sums and products are exact, and written
  with AMOUNT (12470 cents print as 124.70).
  Compile: quorlin --data examples/invoice/three.json examples/invoice.qs invoice.pdf
           quorlin --data examples/invoice/thirty.json examples/invoice.qs invoice.pdf
  The data gives the lists items (description, qty, cents) and discount
  (none, or one record of label and cents), and the values below. }

VAR number = "2026-0417";
VAR date = "15 December 2026";
VAR customer = "Northwind Paper Co.";
VAR street = "12 Mill Lane";
VAR city = "Riverside";
VAR rate = 20;  { tax, in percent }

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

{ column positions; row is where the next line of the table goes }
VAR qtyX = right - 200;
VAR priceX = right - 110;
VAR row = top - 130;
INCLUDE("invoice/columns.qs");

{ The items: numbers in the data stay numbers. }
VAR total = 0;  { cents }
VAR item_qty = 0;
VAR item_cents = 0;
EACH("items", "invoice/row.qs", "item");

{ Room for the totals, else they go on a page of their own. }
IFBELOW(row, 150, "invoice/break.qs");
SETSTROKECOLOR(#1F4E79);
LINE(left, row + 8, right, row + 8);
row = row - 10;
TEXT(priceX, row, "RIGHT", "Net");
TEXT(right - 6, row, "RIGHT", AMOUNT(total, 2));
VAR discount_cents = 0;
EACH("discount", "invoice/discount.qs", "discount");
{ the tax, rounded to the cent: exact while the net is below 10,000.00 }
VAR tax = ROUND(total * rate / 100, 0);
row = row - 16;
TEXT(priceX, row, "RIGHT", "Tax " + FIXED(rate, 0) + "%");
TEXT(right - 6, row, "RIGHT", AMOUNT(tax, 2));
row = row - 18;
SETFONT("Helvetica-Bold", 11);
TEXT(priceX, row, "RIGHT", "Total due");
TEXT(right - 6, row, "RIGHT", AMOUNT(total + tax, 2));

SETFONT("Helvetica-Oblique", 9);
PARAGRAPH(left, 60, right - left, 40, "LEFT",
  "Payment within 30 days. Operators in scripts apply strictly from left to right, so the tax is written total * rate / 100 and the sum uses parentheses.");
