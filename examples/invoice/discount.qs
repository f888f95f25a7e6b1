{ The discount line, when the list discount has its one record. }
row = row - 16;
TEXT(priceX, row, "RIGHT", discount_label);
TEXT(right - 6, row, "RIGHT", "-" + AMOUNT(discount_cents, 2));
total = total - discount_cents;
