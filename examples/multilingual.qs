{ One page, many languages. Scripts are saved as UTF-8. The standard fonts
  print Western, Central European, Turkish and Baltic letters; a TrueType
  font prints every script it has glyphs for, shaped by the font's own
  rules and in the order the text reads: here DejaVu Sans for Greek,
  Cyrillic, Vietnamese, Hebrew and Arabic, IPAGothic for Japanese, Lohit
  Devanagari for Hindi, Loma for Thai and WenQuanYi Zen Hei for Chinese
  (Debian packages fonts-dejavu-core, fonts-ipafont-gothic,
  fonts-lohit-deva, fonts-tlwg-loma-ttf and fonts-wqy-zenhei).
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

SETFONT(sans, 13);
TEXT(40, 95, "LEFT", "עברית: שלום עולם");
TEXT(380, 95, "RIGHT", "العربية: مرحبا بالعالم 2026");
VAR hindi = LOADFONT("/usr/share/fonts/truetype/lohit-devanagari/Lohit-Devanagari.ttf");
SETFONT(hindi, 13);
TEXT(40, 72, "LEFT", "हिन्दी: नमस्ते दुनिया, क्षत्रिय");
VAR thai = LOADFONT("/usr/share/fonts/truetype/tlwg/Loma.ttf");
SETFONT(thai, 13);
TEXT(380, 72, "RIGHT", "ไทย: สวัสดีชาวโลก");
VAR chinese = LOADFONT("/usr/share/fonts/truetype/wqy/wqy-zenhei.ttc");
SETFONT(chinese, 13);
TEXT(40, 49, "LEFT", "中文：你好，世界！简体中文");
