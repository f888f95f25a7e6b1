TEXT(30, y, "LEFT", "line at y = " + y);
y = y - step;
