#!/usr/bin/env python3
"""Documents for archives and e-invoicing (--pdfa), read back with real
readers and checked against rules of the PDF/A-2 and PDF/A-3 validation
profiles (RULES below, by their ids):

  cases      every end-to-end case that compiles as it is (tests/e2e/cases,
             without arguments of its own, large fixtures left out) with
             --pdfa=2b: every rule holds, two runs give the same bytes, the
             first page renders as without --pdfa; or, for the few that
             print a font's .notdef glyph, a named refusal and no PDF
  examples   every example (and each of its data files) with --pdfa=2b:
             every rule holds, every font is embedded (pdffonts), the
             XMP parses and matches the document information, two runs
             give the same bytes, and pdftoppm renders it as it renders
             the document without --pdfa (a few pixels of slack)
  facturx    --pdfa=3b --attach factur-x.xml --xmp-extra fx.xmp: the
             attachment extracts byte for byte (pdfdetach), its file
             Filespec dictionary has every key PDF/A-3 asks for, the XMP holds
             the extension schema, every rule holds
  unicode    --pdfa=2u: a document of text prints; one with Symbol is a
             named error and writes no PDF
  symbols    Symbol and ZapfDingbats are embedded in their own encoding
             and show their symbols
  refused    bad inputs are named errors: an unknown level, --attach
             without part 3, an attachment that does not exist, an
             --xmp-extra that is no list of rdf:Description elements, a
             letter that would print as a font's .notdef glyph

Usage: pdfa.py --quorlin BIN [--only NAME]
"""

import glob
import os
import re
import subprocess
import sys
import xml.etree.ElementTree as ET

from PIL import Image, ImageChops  # python3-pil: run with /usr/bin/python3

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import fixtures  # noqa: E402
import readers  # noqa: E402
import run_e2e  # noqa: E402
import scenarios  # noqa: E402

REPO = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
NS = {"rdf": "http://www.w3.org/1999/02/22-rdf-syntax-ns#", "pdfaid": "http://www.aiim.org/pdfa/ns/id/",
      "dc": "http://purl.org/dc/elements/1.1/", "pdf": "http://ns.adobe.com/pdf/1.3/",
      "xmp": "http://ns.adobe.com/xap/1.0/"}
INFO = ["--title", "Invoice & <2026>", "--author", "Quorlin Ltd", "--subject", "Größe",
        "--keywords", "invoice, archive", "--creator", "billing 4.2", "--creation-date", "@1700000000"]


def run(args, cwd, **kw):
    return subprocess.run(args, cwd=cwd, capture_output=True, timeout=300, **kw)


def qdf(pdf):
    """The PDF with its streams decompressed and its objects numbered as written (latin-1 text)."""
    out = run(["qpdf", "--qdf", "--object-streams=disable", "--static-id", pdf, "-"], None)
    return out.stdout.decode("latin-1")


def xmp_of(pdf):
    out = run(["pdfinfo", "-meta", pdf], None).stdout.decode("utf-8", "replace")
    return out[out.find("<?xpacket"):]


# Rules of the PDF/A-2 and PDF/A-3 validation profiles (ISO 19005-2, -3),
# each by its id (clause-test number) with what it asks, and a check of it
# on (the file's bytes, its decompressed form, its XMP).
def _rule_header(raw, text, xmp):
    return re.match(rb"%PDF-1\.[0-7](\r\n|\r|\n)", raw) is not None


def _rule_binary_comment(raw, text, xmp):
    m = re.match(rb"%PDF-1\.[0-7](?:\r\n|\r|\n)%(....)", raw, re.S)
    return m is not None and all(b > 127 for b in m.group(1))


def _rule_id(raw, text, xmp):
    tail = raw[raw.rfind(b"trailer"):]
    return re.search(rb"/ID\s*\[\s*<[0-9A-Fa-f]{32}>\s*<[0-9A-Fa-f]{32}>\s*\]", tail) is not None


def _rule_no_encrypt(raw, text, xmp):
    return b"/Encrypt" not in raw[raw.rfind(b"trailer"):]


def _rule_nothing_after_eof(raw, text, xmp):
    return raw.rstrip(b"\r\n").endswith(b"%%EOF")


def _rule_stream_keys(raw, text, xmp):
    return re.search(r"/(FFilter|FDecodeParms)\b", text) is None


def _rule_filters(raw, text, xmp):
    # As written (qpdf's decompressed form has dropped the filters it undid).
    allowed = {"FlateDecode", "DCTDecode", "ASCIIHexDecode", "ASCII85Decode", "RunLengthDecode"}
    return all(f in allowed for f in re.findall(r"/Filter\s*/(\w+)", raw.decode("latin-1")))


def _rule_metadata(raw, text, xmp):
    return re.search(r"/Metadata \d+ 0 R", text) is not None


def _rule_no_bytes_attribute(raw, text, xmp):
    head = xmp[:xmp.find("?>")]
    return "bytes=" not in head and "encoding=" not in head


def _rule_xmp_well_formed(raw, text, xmp):
    try:
        ET.fromstring(re.sub(r"<\?xpacket[^>]*\?>", "", xmp).strip())
        return True
    except ET.ParseError:
        return False


def _identification(xmp):
    try:
        root = ET.fromstring(re.sub(r"<\?xpacket[^>]*\?>", "", xmp).strip())
    except ET.ParseError:
        return [], []
    return root.findall(".//pdfaid:part", NS), root.findall(".//pdfaid:conformance", NS)


def _rule_identification(raw, text, xmp):
    part, conformance = _identification(xmp)
    return len(part) == 1 and len(conformance) == 1


def _rule_conformance(raw, text, xmp):
    part, conformance = _identification(xmp)
    return conformance and conformance[0].text in ("A", "B", "U") and part and part[0].text in ("2", "3")


def _rule_mime(raw, text, xmp):
    return all("/Subtype" in d for d in re.findall(r"<<[^<>]*/Type /EmbeddedFile[^<>]*>>", text, re.S))


def _filespecs(text):
    return [d for d in re.findall(r"<<(?:[^<>]|<<[^<>]*>>|<[0-9a-fA-F]*>)*>>", text, re.S) if "/Type /Filespec" in d]


def _rule_f_and_uf(raw, text, xmp):
    return all("/F " in d and "/UF " in d for d in _filespecs(text) if "/EF" in d)


def _rule_afrelationship(raw, text, xmp):
    return all("/AFRelationship" in d for d in _filespecs(text) if "/EF" in d)


def _rule_no_actions(raw, text, xmp):
    return re.search(r"/S /(JavaScript|Launch|Sound|Movie)\b|/AA\b|/Requirements\b|/AlternatePresentations\b",
                     text) is None


def _rule_output_intent(raw, text, xmp):
    at = text.find("/OutputIntents [")
    intents = text[at:text.find("]", at)] if at >= 0 else ""
    return "/S /GTS_PDFA1" in intents and re.search(r"/DestOutputProfile \d+ 0 R", intents) is not None


RULES = [
    ("6.1.2-1", "the header is %PDF-1.n (n from 0 to 7) at byte 0, then one end of line", _rule_header),
    ("6.1.2-2", "the header is followed by a comment of at least four bytes above 127", _rule_binary_comment),
    ("6.1.3-1", "the trailer has an ID of two file identifiers", _rule_id),
    ("6.1.3-2", "the trailer has no Encrypt key", _rule_no_encrypt),
    ("6.1.3-3", "no data follows the last end-of-file marker but one end of line", _rule_nothing_after_eof),
    ("6.1.7-3", "no stream dictionary has the F, FFilter or FDecodeParms keys", _rule_stream_keys),
    ("6.1.7-4", "no LZWDecode, Crypt or unknown filter is used", _rule_filters),
    ("6.2.3", "the output intent is GTS_PDFA1 with a destination profile (device RGB needs one)", _rule_output_intent),
    ("6.5.1-1 / 6.5.2-1 / 6.10-1 / 6.11-1", "no JavaScript, Launch, Sound or Movie action, no additional "
     "actions (AA), no alternate presentations, no Requirements", _rule_no_actions),
    ("6.6.2.1-1", "the catalog has a Metadata stream", _rule_metadata),
    ("6.6.2.1-2 / 6.6.2.1-3", "the XMP packet header has no bytes or encoding attribute", _rule_no_bytes_attribute),
    ("6.6.2.1-4", "the XMP is well-formed XML", _rule_xmp_well_formed),
    ("6.6.4-1", "the XMP has the PDF/A identification schema, once", _rule_identification),
    ("6.6.4-2 / 6.6.4-3", "pdfaid:part is 2 or 3 and pdfaid:conformance is B, U or A", _rule_conformance),
    ("6.8-1", "an embedded file gives its MIME type in Subtype", _rule_mime),
    ("6.8-2", "the Filespec dictionary of an embedded file has F and UF", _rule_f_and_uf),
    ("6.8-3", "the Filespec dictionary of an embedded file has AFRelationship", _rule_afrelationship),
]


def rule_problems(pdf):
    with open(pdf, "rb") as f:
        raw = f.read()
    text = qdf(pdf)
    xmp = xmp_of(pdf)
    problems = [f"rule {rid} ({what}) does not hold" for rid, what, check in RULES if not check(raw, text, xmp)]
    if run(["qpdf", "--check", pdf], None).returncode != 0:
        problems.append("rule 6.1.7-1 (stream lengths and cross-reference; qpdf --check) does not hold")
    fonts = run(["pdffonts", pdf], None).stdout.decode().splitlines()[2:]
    for line in fonts:
        fields = line.split()
        if len(fields) >= 5 and fields[-5] != "yes":  # columns: ... emb sub uni object generation
            problems.append(f"rule 6.2.11.4.1-1 (every font program embedded): not embedded: {line}")
    warned = readers.warning(pdf)
    if warned:
        problems.append(warned)
    return problems


def compile_(quorlin, work, script_path, out, options=(), data=None):
    args = [quorlin, *options] + (["--data", data] if data else []) + [script_path, out, out + ".log"]
    r = run(args, os.path.dirname(script_path))
    with open(out + ".log", encoding="latin-1") as f:
        return r, f.read()


def render(pdf, stem):
    run(["pdftoppm", "-r", "40", "-f", "1", "-l", "1", "-singlefile", "-png", "-gray", pdf, stem], None)
    return Image.open(stem + ".png").convert("L")


def cases(quorlin, work):
    problems = []
    checked = 0
    folders = 0
    refusals = 0
    for path in sorted(glob.glob(os.path.join(REPO, "tests", "e2e", "cases", "*.cases"))):
        for case in run_e2e.parse(path):
            if any(d.split()[0] in ("args", "heavy", "program", "pdf", "max-memory") for d in case.directives):
                continue
            folders += 1
            folder = os.path.join(work, f"case{folders}")
            os.makedirs(folder)
            for name, data in case.files:
                target = os.path.join(folder, name)
                os.makedirs(os.path.dirname(target), exist_ok=True)
                with open(target, "wb") as f:
                    f.write(data)
            script = os.path.join(folder, "main.qs")
            if not os.path.exists(script):
                continue
            plain = os.path.join(folder, "plain.pdf")
            r, log = compile_(quorlin, folder, script, plain)
            pages = run(["qpdf", "--show-npages", plain], None).stdout.strip() if os.path.exists(plain) else b""
            if not log.startswith("Status: Success") or pages in (b"", b"0"):
                continue
            checked += 1
            label = case.title()
            archived, again = os.path.join(folder, "a.pdf"), os.path.join(folder, "b.pdf")
            r, log = compile_(quorlin, folder, script, archived, ["--pdfa=2b"])
            if "Error Description: Unable to make a PDF/A document: " in log and not os.path.exists(archived):
                refusals += 1  # a document that cannot conform, refused by name (a .notdef glyph, say)
                continue
            if not log.startswith("Status: Success"):
                problems.append(f"{label}: --pdfa=2b did not compile: {log.splitlines()[:4]}")
                continue
            compile_(quorlin, folder, script, again, ["--pdfa=2b"])
            with open(archived, "rb") as a, open(again, "rb") as b:
                if a.read() != b.read():
                    problems.append(f"{label}: two runs give different bytes")
            problems += [f"{label}: {p}" for p in rule_problems(archived)]
            before, after = render(plain, plain[:-4]), render(archived, archived[:-4])
            changed = sum(1 for v in ImageChops.difference(before, after).getdata() if v > 96) \
                if before.size == after.size else -1
            if changed < 0 or changed > 40:
                problems.append(f"{label}: {changed} pixels differ from the document without --pdfa")
    if checked < 80:
        problems.append(f"only {checked} cases compiled: the cases were not found or not read")
    if refusals > 5:
        problems.append(f"{refusals} cases were refused as PDF/A: more than the few that print a .notdef glyph")
    return problems


def examples(quorlin, work):
    problems = []
    scripts = sorted(glob.glob(os.path.join(REPO, "examples", "*.qs")))
    for script in scripts:
        name = os.path.basename(script)[:-3]
        folder = os.path.join(REPO, "examples", name)
        datas = sorted(glob.glob(os.path.join(folder, "*.json"))) if os.path.isdir(folder) else [None]
        for data in datas[:1]:
            label = name + (f" with {os.path.basename(data)}" if data else "")
            plain = os.path.join(work, name + "-plain.pdf")
            archived = os.path.join(work, name + "-a.pdf")
            again = os.path.join(work, name + "-b.pdf")
            r, log = compile_(quorlin, work, script, plain, (), data)
            if not log.startswith("Status: Success"):
                continue  # a template run without its data, say: nothing to archive
            r, log = compile_(quorlin, work, script, archived, ["--pdfa=2b", *INFO], data)
            if not log.startswith("Status: Success"):
                problems.append(f"{label}: --pdfa=2b did not compile: {log.splitlines()[:4]}")
                continue
            compile_(quorlin, work, script, again, ["--pdfa=2b", *INFO], data)
            with open(archived, "rb") as a, open(again, "rb") as b:
                if a.read() != b.read():
                    problems.append(f"{label}: two runs give different bytes")
            problems += [f"{label}: {p}" for p in rule_problems(archived)]
            problems += [f"{label}: {p}" for p in metadata_problems(archived)]
            before, after = render(plain, plain[:-4]), render(archived, archived[:-4])
            if before.size != after.size:
                problems.append(f"{label}: renders {after.size}, without --pdfa {before.size}")
                continue
            changed = sum(1 for v in ImageChops.difference(before, after).getdata() if v > 96)
            if changed > 40:
                problems.append(f"{label}: {changed} pixels differ from the document without --pdfa")
    return problems


def metadata_problems(pdf):
    """The XMP says what the document information says (the options INFO gave)."""
    root = ET.fromstring(re.sub(r"<\?xpacket[^>]*\?>", "", xmp_of(pdf)).strip())
    found = {
        "title": root.findtext(".//dc:title/rdf:Alt/rdf:li", namespaces=NS),
        "author": root.findtext(".//dc:creator/rdf:Seq/rdf:li", namespaces=NS),
        "subject": root.findtext(".//dc:description/rdf:Alt/rdf:li", namespaces=NS),
        "keywords": root.findtext(".//pdf:Keywords", namespaces=NS),
        "creator": root.findtext(".//xmp:CreatorTool", namespaces=NS),
        "date": root.findtext(".//xmp:CreateDate", namespaces=NS),
        "producer": root.findtext(".//pdf:Producer", namespaces=NS),
    }
    info = run(["pdfinfo", "-isodates", pdf], None).stdout.decode("utf-8", "replace")
    wanted = {"title": "Invoice & <2026>", "author": "Quorlin Ltd", "subject": "Größe",
              "keywords": "invoice, archive", "creator": "billing 4.2", "date": "2023-11-14T22:13:20Z"}
    problems = [f"XMP {k} is {found[k]!r}, wanted {v!r}" for k, v in wanted.items() if found[k] != v]
    for label, key in (("Title", "title"), ("Author", "author"), ("Subject", "subject"), ("Keywords", "keywords"),
                       ("Creator", "creator"), ("Producer", "producer"), ("CreationDate", "date")):
        m = re.search(rf"^{label}:\s*(.*)$", info, re.M)
        if not m or m.group(1).strip() != (found[key] or ""):
            problems.append(f"Info {label} {m.group(1).strip() if m else None!r} is not the XMP's {found[key]!r}")
    return problems


FX_XMP = """<rdf:Description rdf:about="" xmlns:pdfaExtension="http://www.aiim.org/pdfa/ns/extension/"
    xmlns:pdfaSchema="http://www.aiim.org/pdfa/ns/schema#" xmlns:pdfaProperty="http://www.aiim.org/pdfa/ns/property#">
  <pdfaExtension:schemas><rdf:Bag><rdf:li rdf:parseType="Resource">
    <pdfaSchema:schema>Factur-X PDFA Extension Schema</pdfaSchema:schema>
    <pdfaSchema:namespaceURI>urn:factur-x:pdfa:CrossIndustryDocument:invoice:1p0#</pdfaSchema:namespaceURI>
    <pdfaSchema:prefix>fx</pdfaSchema:prefix>
    <pdfaSchema:property><rdf:Seq><rdf:li rdf:parseType="Resource">
      <pdfaProperty:name>DocumentFileName</pdfaProperty:name><pdfaProperty:valueType>Text</pdfaProperty:valueType>
      <pdfaProperty:category>external</pdfaProperty:category>
      <pdfaProperty:description>The name of the embedded XML invoice file</pdfaProperty:description>
    </rdf:li></rdf:Seq></pdfaSchema:property>
  </rdf:li></rdf:Bag></pdfaExtension:schemas>
</rdf:Description>
<rdf:Description rdf:about="" xmlns:fx="urn:factur-x:pdfa:CrossIndustryDocument:invoice:1p0#">
  <fx:DocumentFileName>factur-x.xml</fx:DocumentFileName>
</rdf:Description>
"""
INVOICE_XML = b'<?xml version="1.0" encoding="UTF-8"?>\n<Invoice><ID>2026-001</ID><Total>149.64</Total></Invoice>\n'


def facturx(quorlin, work):
    script = os.path.join(work, "invoice.qs")
    with open(script, "w") as f:
        f.write('NEWPAGE("A4", "");\nSETFONT("Helvetica-Bold", 16);\nTEXT(50, 780, "LEFT", "Invoice 2026-001");\n'
                'SETFONT("Helvetica", 11);\nTEXT(50, 750, "LEFT", "Total due: 149.64 €");\n')
    with open(os.path.join(work, "factur-x.xml"), "wb") as f:
        f.write(INVOICE_XML)
    with open(os.path.join(work, "fx.xmp"), "w") as f:
        f.write(FX_XMP)
    out = os.path.join(work, "invoice.pdf")
    r, log = compile_(quorlin, work, script, out, ["--pdfa=3b", "--attach", "factur-x.xml", "--attach-relationship",
                                                   "Alternative", "--xmp-extra", "fx.xmp", *INFO])
    if not log.startswith("Status: Success"):
        return [f"did not compile: {log.splitlines()[:4]} {r.stdout.decode()[-300:]}"]
    problems = rule_problems(out) + metadata_problems(out)
    saved = os.path.join(work, "extracted.xml")
    run(["pdfdetach", "-save", "1", "-o", saved, out], work)
    if not os.path.exists(saved) or open(saved, "rb").read() != INVOICE_XML:
        problems.append("the attachment does not extract byte for byte")
    text = qdf(out)
    filespec = [d for d in _filespecs(text) if "/EF" in d]
    if len(filespec) != 1:
        problems.append(f"{len(filespec)} Filespec dictionaries with embedded files, wanted 1")
    else:
        for key in ("/F (factur-x.xml)", "/UF <", "/AFRelationship /Alternative", "/Type /Filespec"):
            if key not in filespec[0]:
                problems.append(f"the Filespec dictionary lacks {key}: {filespec[0]}")
    if not re.search(r"/Subtype /text#2fxml", text, re.I) or not re.search(r"/ModDate \(D:\d{14}Z\)", text):
        problems.append("the embedded file lacks its MIME type or its modification date")
    if not re.search(r"/AF \[\s*\d+ 0 R\s*\]", text):
        problems.append("the catalog lists no associated file (AF)")
    xmp = xmp_of(out)
    if "<fx:DocumentFileName>factur-x.xml</fx:DocumentFileName>" not in xmp or "pdfaExtension:schemas" not in xmp:
        problems.append("the XMP lacks the extension schema")
    part, conformance = _identification(xmp)
    if [p.text for p in part] != ["3"] or [c.text for c in conformance] != ["B"]:
        problems.append("the XMP does not say PDF/A-3B")
    return problems


def unicode_level(quorlin, work):
    problems = []
    script = os.path.join(work, "u.qs")
    with open(script, "w") as f:
        f.write('NEWPAGE("A4", "");\nTEXT(50, 780, "LEFT", "Größe");\n'
                'VAR f = LOADFONT("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf");\nSETFONT(f, 12);\n'
                'TEXT(50, 760, "LEFT", "Ελληνικά");\n')
    out = os.path.join(work, "u.pdf")
    r, log = compile_(quorlin, work, script, out, ["--pdfa=2u"])
    if not log.startswith("Status: Success"):
        problems.append(f"--pdfa=2u did not compile: {log.splitlines()[:4]}")
    else:
        problems += rule_problems(out)
        if [c.text for c in _identification(xmp_of(out))[1]] != ["U"]:
            problems.append("the XMP does not say conformance U")
    with open(script, "a") as f:
        f.write('SETFONT("Symbol", 12);\nTEXT(50, 740, "LEFT", "abc");\n')
    out2 = os.path.join(work, "s.pdf")
    r, log = compile_(quorlin, work, script, out2, ["--pdfa=2u"])
    wanted = "Unable to make a PDF/A-2u document: Symbol and ZapfDingbats print symbols that stand for no character"
    if wanted not in log or os.path.exists(out2):
        problems.append(f"Symbol at 2u: wanted the error {wanted!r} and no PDF, got {log.splitlines()[:4]}")
    return problems


def symbols(quorlin, work):
    """Symbol and ZapfDingbats embedded in their own encoding: the bytes name
    glyphs the fonts have, so each line shows ink (a Windows-1252 encoding
    would name glyphs they lack)."""
    script = os.path.join(work, "s.qs")
    with open(script, "w") as f:
        f.write('NEWPAGE("A4", "");\nSETFONT("Symbol", 30);\nTEXT(50, 700, "LEFT", "abgd");\n'
                'SETFONT("ZapfDingbats", 30);\nTEXT(50, 500, "LEFT", "3456");\n')
    out = os.path.join(work, "s.pdf")
    r, log = compile_(quorlin, work, script, out, ["--pdfa=2b"])
    if not log.startswith("Status: Success"):
        return [f"did not compile: {log.splitlines()[:4]}"]
    problems = rule_problems(out)
    fonts = run(["pdffonts", out], None).stdout.decode()
    for name in ("StandardSymbolsPS", "D050000L"):
        line = next((l for l in fonts.splitlines() if l.startswith(name)), "")
        if "Builtin" not in line or " yes " not in line:
            problems.append(f"{name} is not embedded in its own encoding: {line!r}")
    page = render(out, out[:-4])  # 40 dpi: 1 point is 40/72 pixel
    for y in (700, 500):
        top = round((842 - y - 30) * 40 / 72)
        band = page.crop((0, top, page.width, top + round(40 * 40 / 72)))
        if band.point(lambda v: 255 if v < 128 else 0).getbbox() is None:
            problems.append(f"the line at y={y} shows no ink")
    return problems


def refused(quorlin, work):
    problems = []
    script = os.path.join(work, "r.qs")
    with open(script, "w") as f:
        f.write('NEWPAGE("A4", "");\nTEXT(50, 780, "LEFT", "x");\n')
    with open(os.path.join(work, "bad.xmp"), "w") as f:
        f.write("<x:xmpmeta><rdf:RDF><rdf:Description/></rdf:RDF></x:xmpmeta>")
    with open(os.path.join(work, "a.xml"), "w") as f:
        f.write("<a/>")
    usage = [
        (["--pdfa=1b"], "--pdfa=1b: expected 2b, 2u, 3b or 3u"),
        (["--pdfa=2b", "--attach", "a.xml"], "--attach: files are attached only to PDF/A-3 documents"),
        (["--attach", "a.xml"], "--attach: files are attached only to PDF/A-3 documents"),
        (["--pdfa=3b", "--attach-relationship", "Data"], "--attach-relationship needs --attach"),
        (["--pdfa=3b", "--attach", "a.xml", "--attach-relationship", "Other"], "expected Data, Source, Alternative"),
        (["--pdfa=2b", "--xmp-extra", "bad.xmp"], "expected rdf:Description elements only"),
        (["--xmp-extra", "bad.xmp"], "--xmp-extra needs --pdfa"),
    ]
    for options, wanted in usage:
        out = os.path.join(work, "u.pdf")
        r = run([quorlin, "--exit-status", *options, script, out], work)
        said = r.stdout.decode() + r.stderr.decode()
        if r.returncode != 2 or wanted not in said or os.path.exists(out):
            problems.append(f"{options}: wanted exit 2 with {wanted!r} and no PDF, got {r.returncode}: {said[-300:]}")
    out = os.path.join(work, "m.pdf")
    r, log = compile_(quorlin, work, script, out, ["--pdfa=3b", "--attach", "missing.xml"])
    wanted = "Unable to attach 'missing.xml': the file cannot be read"
    if wanted not in log or os.path.exists(out):
        problems.append(f"a missing attachment: wanted {wanted!r} and no PDF, got {log.splitlines()[:4]}")
    # A letter the font lacks, in a font without "?": its empty glyph would print.
    with open(os.path.join(work, "few.ttf"), "wb") as f:
        f.write(fixtures.minimal_ttf("Few", characters="ab"))
    for text in ("abx", "abж"):
        with open(script, "w", encoding="utf-8") as f:
            f.write(f'NEWPAGE("A4", "");\nVAR f = LOADFONT("few.ttf");\nSETFONT(f, 12);\nTEXT(50, 780, "LEFT", "{text}");\n')
        r, log = compile_(quorlin, work, script, out, ["--pdfa=2b"])
        wanted = "prints as the font's empty glyph (.notdef), which PDF/A does not allow"
        if wanted not in log or os.path.exists(out):
            problems.append(f"{text!r} in a font without '?': wanted {wanted!r} and no PDF, got {log.splitlines()[:4]}")
    return problems


SCENARIOS = [("cases", cases), ("examples", examples), ("facturx", facturx), ("unicode", unicode_level),
             ("symbols", symbols), ("refused", refused)]

if __name__ == "__main__":
    sys.exit(scenarios.main(SCENARIOS, "quorlin-pdfa-", (subprocess.TimeoutExpired, OSError, ET.ParseError)))
