"""Opens an exported file with a reader a school office would use and prints what it read.

    read_exports.py dbfread TABLE.DBF   the dBase table through python3-dbfread
    read_exports.py dbf TABLE.DBF       the dBase table through python3-dbf
    read_exports.py csv FILE            a comma-delimited file (ASC, RAW, WTS) through csv

Neither dBase reader is told the table's code page: each must take it from the table.
Both print the same lines, so the end-to-end tests compare them with the course alike:

    codepage cp437
    date 2026-01-05               the header's date
    records 3
    field STUDENT C 22 0          name, type, width, decimals; one line per field
    record                        then for each record, one line per field:
    STUDENT str Smith, John       text without its trailing blanks
    AVERAGE int 85                numbers as numbers, dates as dates (date 1995-03-17)

The csv reader takes the file as DOS writes it (code page 437, CR LF, one end byte 26),
with quoted texts and bare numbers, and prints "endbyte yes" or "endbyte no", then for each
row "row" and one line per value: "str TEXT" or "num NUMBER".

Texts are printed in code page 437, the bytes the course file holds, so a test compares
them with the course directly; a reader that decoded them with another code page shows.
A reader that is not installed is an error (exit status 3), never a skip.
"""

import csv
import datetime
import io
import sys


def value_line(name, value):
    prefix = name + " " if name else ""
    if value is None:
        return prefix + "none"
    if isinstance(value, bool):
        return prefix + "bool " + str(value)
    if isinstance(value, int):
        return prefix + "int " + str(value)
    if isinstance(value, float):
        return prefix + "num " + repr(value)
    if isinstance(value, datetime.date):
        return prefix + "date " + value.isoformat()
    if isinstance(value, str):
        return prefix + "str " + value.rstrip(" ")
    return prefix + type(value).__name__ + " " + str(value)


def read_with_dbfread(path):
    import dbfread

    table = dbfread.DBF(path)  # no encoding: the table's language driver decides
    out = ["codepage " + table.encoding, "date " + table.date.isoformat()]
    records = list(table)
    out.append("records " + str(len(records)))
    for f in table.fields:
        out.append("field %s %s %d %d" % (f.name, f.type, f.length, f.decimal_count))
    for record in records:
        out.append("record")
        out.extend(value_line(name, value) for name, value in record.items())
    return out


def read_with_dbf(path):
    import dbf

    table = dbf.Table(path)  # no codepage: the table's own
    table.open(dbf.READ_ONLY)
    try:
        update = table.last_update
        out = ["codepage " + table.codepage.name,
               "date " + datetime.date(update.year, update.month, update.day).isoformat(),
               "records " + str(len(table))]
        names = table.field_names
        for name in names:
            kind, width, decimals = table.field_info(name)[:3]
            out.append("field %s %s %d %d" % (name.upper(), chr(kind), width, decimals))
        for record in table:
            out.append("record")
            out.extend(value_line(name.upper(), record[name]) for name in names)
    finally:
        table.close()
    return out


def read_with_csv(path):
    with open(path, "rb") as f:
        data = f.read()
    end_byte = data.endswith(b"\x1a")
    if end_byte:
        data = data[:-1]
    text = data.decode("cp437")
    out = ["endbyte " + ("yes" if end_byte else "no")]
    # Quoted fields are texts; every bare field must read as a number.
    for row in csv.reader(io.StringIO(text, newline=""), quoting=csv.QUOTE_NONNUMERIC,
                          strict=True):
        out.append("row")
        out.extend(value_line("", value) for value in row)
    return out


def main(argv):
    if len(argv) != 3 or argv[1] not in ("dbfread", "dbf", "csv"):
        print(__doc__, file=sys.stderr)
        return 2
    readers = {"dbfread": read_with_dbfread, "dbf": read_with_dbf, "csv": read_with_csv}
    try:
        lines = readers[argv[1]](argv[2])
    except ImportError as e:
        print("reader not installed: %s (tools/debian-packages.txt lists it)" % e,
              file=sys.stderr)
        return 3
    out = io.TextIOWrapper(sys.stdout.buffer, encoding="cp437", newline="\n")
    for line in lines:
        out.write(line + "\n")
    out.flush()
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
