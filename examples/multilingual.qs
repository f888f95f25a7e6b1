{ Scripts are saved as UTF-8: accented letters, typographic quotes, dashes
  and the euro sign print as they are written. }
NEWPAGE("A5", "PORTRAIT");
SETFONT("Times-Roman", 14);
TEXT(40, 540, "LEFT", "Français : « Où est la gare ? » — déjà vu.");
TEXT(40, 515, "LEFT", "Deutsch: „Grüße aus Köln“ – Straße, Mädchen.");
TEXT(40, 490, "LEFT", "Español: ¿Cuánto cuesta? ¡Sólo 12 €!");
TEXT(40, 465, "LEFT", "English: ‘single’ and “double” quotes… • ™");
