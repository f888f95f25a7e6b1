"""The faces pdftoppm draws the standard fonts with, for the tests that render
pages and compare pixels (and for the previews they compare with).

The standard fonts are not embedded, so the renderer asks fontconfig for a
face. With the system's configuration the answer depends on what else is
installed: Ghostscript brings the URW faces, and Helvetica and Times then
come out in those. A configuration of the tests' own names the DejaVu files
one by one and maps each standard family onto them, so that no other
installed font can change a rendering.

    env = render_fonts.environment(folder)   # os.environ plus FONTCONFIG_FILE
    subprocess.run(["pdftoppm", ...], env=env)
"""

import os
from xml.sax.saxutils import escape

DEJAVU = "/usr/share/fonts/truetype/dejavu"

# (the families a PDF may name, the DejaVu family drawn instead, its files).
# The upright faces come with fonts-dejavu-core, the oblique and italic ones
# with fonts-dejavu-extra. Symbol and ZapfDingbats have no face of their
# own here: they are drawn with DejaVu Sans, as any other family is.
FACES = (
    (("Helvetica", "Arial"), "DejaVu Sans",
     ("DejaVuSans.ttf", "DejaVuSans-Bold.ttf", "DejaVuSans-Oblique.ttf", "DejaVuSans-BoldOblique.ttf")),
    (("Times", "Times-Roman", "Times New Roman"), "DejaVu Serif",
     ("DejaVuSerif.ttf", "DejaVuSerif-Bold.ttf", "DejaVuSerif-Italic.ttf", "DejaVuSerif-BoldItalic.ttf")),
    (("Courier", "Courier New"), "DejaVu Sans Mono",
     ("DejaVuSansMono.ttf", "DejaVuSansMono-Bold.ttf", "DejaVuSansMono-Oblique.ttf",
      "DejaVuSansMono-BoldOblique.ttf")),
    (("Symbol", "ZapfDingbats"), "DejaVu Sans", ()),
)
FALLBACK = "DejaVu Sans"


def font_files():
    """The paths of every face the configuration offers."""
    return [os.path.join(DEJAVU, name) for _, _, files in FACES for name in files]


def configuration(cache):
    """The text of a fonts.conf that offers only font_files(), with its cache in folder cache."""
    accepted = "".join(f"      <glob>{escape(path)}</glob>\n" for path in font_files())
    aliases = "".join(
        f'  <alias binding="same"><family>{escape(name)}</family>'
        f"<prefer><family>{escape(face)}</family></prefer></alias>\n"
        for names, face, _ in FACES for name in names)
    return (
        '<?xml version="1.0"?>\n<!DOCTYPE fontconfig SYSTEM "urn:fontconfig:fonts.dtd">\n<fontconfig>\n'
        f"  <dir>{escape(DEJAVU)}</dir>\n  <cachedir>{escape(cache)}</cachedir>\n"
        f"  <selectfont>\n    <acceptfont>\n{accepted}    </acceptfont>\n"
        "    <rejectfont><glob>*</glob></rejectfont>\n  </selectfont>\n"
        f"{aliases}"
        '  <match target="pattern"><edit name="family" mode="append_last">'
        f"<string>{escape(FALLBACK)}</string></edit></match>\n"
        "</fontconfig>\n")


def environment(folder):
    """os.environ with FONTCONFIG_FILE naming a configuration written into
    folder; raises OSError naming the package when a face is missing."""
    for path in font_files():
        if not os.path.exists(path):
            raise OSError(f"{path} is missing (fonts-dejavu-core and fonts-dejavu-extra; bash tools/setup test)")
    path = os.path.join(folder, "fonts.conf")
    with open(path, "w", encoding="utf-8") as f:
        f.write(configuration(os.path.join(folder, "fontconfig-cache")))
    env = dict(os.environ)
    env["FONTCONFIG_FILE"] = path
    return env
