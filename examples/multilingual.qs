{ One page, many languages. Scripts are saved as UTF-8. The standard fonts
  print Western, Central European, Turkish and Baltic letters; a TrueType
  font prints every script it has glyphs for: here DejaVu Sans for Greek,
  Cyrillic and Vietnamese, and IPAGothic for Japanese (Debian packages
  fonts-dejavu-core and fonts-ipafont-gothic).
  Compile: quorlin examples/multilingual.qs multilingual.pdf }
NEWPAGE("A5", "PORTRAIT");
SETFONT("Times-Roman", 13);
TEXT(40, 550, "LEFT", "Français : « Où est la gare ? » — déjà vu.");
TEXT(40, 530, "LEFT", "Deutsch: „Grüße aus Köln“ – Straße, Mädchen.");
TEXT(40, 510, "LEFT", "Español: ¿Cuánto cuesta? ¡Sólo 12 €!");
TEXT(40, 490, "LEFT", "English: ‘single’ and “double” quotes… • ™");

SETFONT("Helvetica", 13);
TEXT(40, 460, "LEFT", "Polski: Zażółć gęślą jaźń.");
TEXT(40, 440, "LEFT", "Türkçe: Pijamalı hasta yağız şoföre çabucak güvendi.");

VAR sans = LOADFONT("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf");
SETFONT(sans, 13);
TEXT(40, 410, "LEFT", "Ελληνικά: Καλημέρα κόσμε!");
TEXT(40, 390, "LEFT", "Русский: Съешь же ещё этих мягких булок.");
TEXT(40, 370, "LEFT", "Tiếng Việt: Xin chào thế giới!");

VAR gothic = LOADFONT("/usr/share/fonts/opentype/ipafont-gothic/ipag.ttf");
SETFONT(gothic, 13);
TEXT(40, 340, "LEFT", "日本語: こんにちは、世界！");
SETFILLCOLOR(#EEF3F8);
RECTANGLE(40, 150, 340, 160, TRUE);
SETFILLCOLOR(#000);
PARAGRAPH(50, 160, 150, 140, "LEFT", "吾輩は猫である。名前はまだ無い。どこで生れたかとんと見当がつかぬ。何でも薄暗いじめじめした所でニャーニャー泣いていた事だけは記憶している。");
PARAGRAPH(220, 160, 150, 140, "JUSTIFY", "吾輩は猫である。名前はまだ無い。どこで生れたかとんと見当がつかぬ。何でも薄暗いじめじめした所でニャーニャー泣いていた事だけは記憶している。");
SETFONT(sans, 9);
TEXT(210, 120, "CENTRE", "Chinese and Japanese paragraphs wrap between characters.");
