{ A sheet of 3 x 7 address labels on A4, each positioned by variables. }

NEWPAGE("A4", "PORTRAIT");
VAR w = PAGEWIDTH() / 3;
VAR h = 120;
VAR x;
VAR y;
VAR n = 0;

SETSTROKECOLOR(#BBB);
SETLINESTYLE(0.5, "round", "round");

{ seven rows: the three labels in a row use the same y }
EACH(7, "shared/label-row.qs", "row");
