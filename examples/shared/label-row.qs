{ Draws one row of three labels below the previous row (EACH runs it once a
  row); uses x, y, w, h and n. }
y = PAGEHEIGHT() - 20 - h - ((n / 3) * h);
x = 0;
INCLUDE("label.qs");
x = w;
INCLUDE("label.qs");
x = w * 2;
INCLUDE("label.qs");
