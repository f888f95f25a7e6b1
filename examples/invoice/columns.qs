{ The column header of the invoice's table at row; row moves to the first line under it. }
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
row = row - 22;
