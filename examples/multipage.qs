{ A report of several pages; each page draws the same header from shared/header.qs. }

VAR page = 0;
VAR title = "Field Notes";

INCLUDE("shared/header.qs");
SETFONT("Times-Roman", 12);
PARAGRAPH(60, 420, PAGEWIDTH() - 120, 300, "JUSTIFY",
  "The header above comes from an included file. INCLUDE puts the tokens of another script in place of the call, so the header can use and change the variables of the page that includes it: here it counts the pages and prints the number. Included files are looked for next to the file that includes them first.");

INCLUDE("shared/header.qs");
SETFONT("Times-Roman", 12);
PARAGRAPH(60, 420, PAGEWIDTH() - 120, 300, "LEFT",
  "The second page starts with the same header. Fonts carry over from page to page; colours and line styles start again as black lines one point wide.");

INCLUDE("shared/header.qs");
SETFONT("Times-Italic", 12);
TEXT(PAGE_CENTRE, 400, "CENTRE", "The end.");
