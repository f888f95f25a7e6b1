"""The PDF readers every written document must satisfy without a word of
warning: poppler's pdftotext and pdffonts, and MuPDF's mutool."""

import os
import subprocess

# What mutool says of itself on every run (Debian builds it without colour
# management); no word about the document.
_MUTOOL_SELF = "warning: ICC support is not available"


def warning(pdf):
    """The first reader that warns about the PDF and what it says, or None."""
    readers = (["pdftotext", "-enc", "UTF-8", pdf, os.devnull], ["pdffonts", pdf],
               ["mutool", "draw", "-q", "-F", "txt", "-o", os.devnull, pdf])
    for reader in readers:
        r = subprocess.run(reader, capture_output=True, timeout=300)
        said = r.stderr.decode("utf-8", "replace").replace(_MUTOOL_SELF, "").strip()
        if said:
            return f"{reader[0]} warns: {said[:300]}"
    return None
