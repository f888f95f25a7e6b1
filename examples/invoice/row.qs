{ One item of the invoice, run by EACH for every record of the list items:
  a new page first when the line would come too close to the foot. }
IFBELOW(row, 190, "break.qs");
VAR cost = item_qty * item_cents;
total = total + cost;
TEXT(left + 6, row, "LEFT", item_description);
TEXT(qtyX, row, "RIGHT", "" + item_qty);
TEXT(priceX, row, "RIGHT", AMOUNT(item_cents, 2));
TEXT(right - 6, row, "RIGHT", AMOUNT(cost, 2));
row = row - 18;
