#!/usr/bin/env python3
"""Writes the control's built-in Point templates into resources/templates/.

A template is a run of records (16-bit little-endian identifier, one length byte, that
many bytes of ANSI text), split into sections by the two bytes FF FF and closed by FF FF
followed by zero bytes. Record 1 holds the template's name, 7 the path it was saved
under, 100 its output format; export templates carry 101 (program Point starts after the
export), 102 (document Point opens) and 103 (file Point writes the order into), which
the control rewrites for the workstation. Records 200 list the Point fields in the order
of the TAB-separated record, one field code per record.

A provider ships its own template bytes with its interface package (`--resources DIR`);
these are the control's defaults. Run from anywhere: python3 resources/make_templates.py
"""

import pathlib
import struct

HERE = pathlib.Path(__file__).resolve().parent
OUT = HERE / "templates"

NAME, SAVED_PATH, OUTPUT_FORMAT = 1, 7, 100
LAUNCH, DOCUMENT, OUTPUT_FILE = 101, 102, 103
FIELD = 200
SECTION = b"\xff\xff"
END = b"\xff\xff" + b"\x00" * 16


def record(ident, text):
    data = text.encode("cp1252")
    if len(data) > 255:
        raise ValueError(f"record {ident}: {len(data)} bytes do not fit a length byte")
    return struct.pack("<HB", ident, len(data)) + data


def fields(width, known, prefix):
    """Field records for a record of `width` TAB-separated positions."""
    return b"".join(record(FIELD, known.get(i, f"{prefix}{i:03d}")) for i in range(width))


def template(name, saved_path, link, field_records):
    header = record(NAME, name) + record(SAVED_PATH, saved_path) + record(OUTPUT_FORMAT, "TAB")
    body = header + SECTION
    if link:
        body += record(LAUNCH, r"C:\PROGRA~1\INTERN~1\IEXPLORE.EXE")
        body += record(DOCUMENT, r"http://127.0.0.1/TARNWICK\TARNWICK.ASP")
        body += record(OUTPUT_FILE, r"C:\PROGRA~1\TARNWICK\TELMARO.EXP")
        body += SECTION
    return body + field_records + END


# Positions the control reads from the order record of each interface.
EXPORT36 = {0: "FILEKEY", 1: "FILENAME", 2: "B-LAST", 3: "B-FIRST", 55: "C-LAST"}
EXPORT43 = {0: "FILEKEY", 76: "FILENAME", 78: "B-LAST", 80: "B-FIRST", 238: "C-LAST"}
# Positions of the report record that the import program reads.
IMPORT36 = {0: "B-NAME", 1: "BRW-PATH", 331: "BRW-SUGGEST"}
IMPORT43 = {0: "BRW-PATH", 78: "BRW-SUGGEST", 80: "B-NAME"}

TEMPLATES = {
    "KAVRONET.EXP": template("Tarnwick Credit", r"C:\POINT\INTRFACE\CREDIT\KAVRONET.EXP", True,
                             fields(60, EXPORT36, "X3-")),
    "KAVRONET2.EXP": template("Tarnwick Credit", r"C:\POINT\INTRFACE\CREDIT\KAVRONET.EXP", True,
                              fields(240, EXPORT43, "X4-")),
    "IMP": template("Tarnwick Update", r"C:\POINT\KAVRO.IMP", False, fields(332, IMPORT36, "I3-")),
    "NEWIMP": template("Tarnwick New", r"C:\POINT\KAVRONEW.IMP", False,
                       fields(332, IMPORT36, "I3-")),
    "KAVRO2.IMP": template("Tarnwick Update", r"C:\POINT\KAVRO.IMP", False,
                           fields(240, IMPORT43, "I4-")),
    "KAVRO2NEW.IMP": template("Tarnwick New", r"C:\POINT\KAVRONEW.IMP", False,
                              fields(240, IMPORT43, "I4-")),
}


def main():
    OUT.mkdir(exist_ok=True)
    for name, data in TEMPLATES.items():
        (OUT / name).write_bytes(data)
        print(f"{name}: {len(data)} bytes")


if __name__ == "__main__":
    main()
