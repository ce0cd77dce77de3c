#!/usr/bin/env python3
"""Turns the member-documentation tables of markdown sources into the rows of
VynModelLib/MemberDocsModelLib.def.

Run once; the .def it writes is kept as source from then on:

    python3 VynModelLib/make_member_docs.py SOURCE.md [SOURCE.md ...] > VynModelLib/MemberDocsModelLib.def

With --golden first, it writes instead what the registry must hold once the
tables are registered, for tests/VynModelLib/golden/ModelLibMemberDocs.txt:
per class (by name), each name once (its first entry), by name, with its
kind, the byte length of its text and the text with line breaks as \n.

A documentation table is a class heading line (`Class`, optionally followed
by "(N entries)" or "(its states)" and a colon) and a table whose header is
"| Name | Kind | Text |" or "| member | text |". Every top-level heading
("# ...") under which tables are found starts a new numbered section, so the
tests can count entries per group of classes. Texts are copied byte for
byte: the two characters \\n stay the C escape of a line break, blanks are
kept, double quotes are escaped.
"""

import re
import sys

KINDS = {
    "member": "ObjectMember",
    "expected member class": "ExpectedMember",
    "class operation": "ClassOperation",
    "enumeration state": "EnumState",
}

# Enumeration classes whose state texts the source lists as members; they
# are filed as states, so that they show as state documentation.
STATE_TABLES = {"VynEnumKinSys", "VynEnumNewtonSolver", "VynEnumSolverODE"}

# Texts the source gives only as a description of what they say.
WRITTEN_TEXTS = {
    ("VynMetabModelU", "CoefActMaintPowerAer"):
        "Activation-Maintenance power coefficient for tuning the model to mostly anaerobic or aerobic activity. "
        "The proposed range is from 1.0 (anaerobic) to 1.5 (aerobic); the default value fits the fully aerobic "
        "work case. Contributes to A\u0307+M\u0307.",
}

CLASS_LINE = re.compile(r"^`(\w+)`(?: \((\d+) entr(?:y|ies)\)| \(its states\))?:?\s*$")
ROW3 = re.compile(r"^\| `([^`]+)` \| ([a-z ]+?) \| (.*) \|$")
ROW2 = re.compile(r"^\| `([^`]+)` \| (.*) \|$")
HEADERS = {"| Name | Kind | Text |": 3, "| member | text |": 2}


def c_text(cls, name, cell):
    if (cls, name) in WRITTEN_TEXTS:
        text = WRITTEN_TEXTS[(cls, name)]
    else:
        if len(cell) < 2 or cell[0] != '"' or cell[-1] != '"':
            sys.exit(f"{cls}.{name}: text not quoted: {cell}")
        text = cell[1:-1]
    if "\\" in text.replace("\\n", ""):
        sys.exit(f"{cls}.{name}: backslash other than \\n")
    return '"' + text.replace('"', '\\"') + '"'


def read_tables(path):
    """Yields (section heading, class, expected count or None, rows)."""
    lines = open(path, encoding="utf-8").read().split("\n")
    heading, i = None, 0
    while i < len(lines):
        line = lines[i]
        if line.startswith("# "):
            heading = line
        m = CLASS_LINE.match(line)
        if m:
            j = i + 1
            while j < len(lines) and not lines[j].strip():
                j += 1
            if j < len(lines) and lines[j].strip() in HEADERS:
                columns = HEADERS[lines[j].strip()]
                rows, k = [], j + 2
                while k < len(lines) and lines[k].startswith("|"):
                    rows.append(lines[k])
                    k += 1
                yield heading, m.group(1), (int(m.group(2)) if m.group(2) else None), columns, rows
                i = k
                continue
        i += 1


KIND_NAMES = {
    "ObjectMember": "member",
    "ExpectedMember": "expected member class",
    "ClassOperation": "class operation",
    "EnumState": "enumeration state",
}


def collect(paths):
    """Yields (section number, class, [(kind, name, C literal)])."""
    section, last_heading = 0, None
    for path in paths:
        for heading, cls, count, columns, rows in read_tables(path):
            if (path, heading) != last_heading:
                section += 1
                last_heading = (path, heading)
            if count is not None and count != len(rows):
                sys.exit(f"{cls}: {len(rows)} rows, heading says {count}")
            entries = []
            for row in rows:
                if columns == 3:
                    m = ROW3.match(row)
                    if not m:
                        sys.exit(f"{cls}: unreadable row {row}")
                    name, kind, cell = m.group(1), KINDS[m.group(2)], m.group(3)
                else:
                    m = ROW2.match(row)
                    if not m:
                        sys.exit(f"{cls}: unreadable row {row}")
                    name, kind, cell = m.group(1), "ObjectMember", m.group(2)
                if cls in STATE_TABLES:
                    kind = "EnumState"
                entries.append((kind, name, c_text(cls, name, cell)))
            yield section, cls, entries


def write_def(paths):
    out = [
        "// The member documentation of the model library's classes: one table per",
        "// class, in the order of its stored entries, read by the class",
        "// documentation and the object descriptions. The rows are those of",
        "// VynScript/MemberDocsCore.def; VYN_DOCS_SECTION(N) starts the Nth group",
        "// of classes (the four quarters of the class table, then the classes no",
        "// library lists). Classes without a table register the empty one.",
        "//",
        "// Written once by VynModelLib/make_member_docs.py and kept as source. A",
        "// blank before a closing quote belongs to the text; a name may appear",
        "// twice in a table, and registration keeps the first.",
        "#ifndef VYN_DOCS_SECTION",
        "#define VYN_DOCS_SECTION(Number)",
        "#endif",
    ]
    last = 0
    for section, cls, entries in collect(paths):
        if section != last:
            out += ["", f"VYN_DOCS_SECTION({section})"]
            last = section
        out += ["", f"VYN_DOCS({cls})"]
        out += [f'VYN_DOC({kind}, "{name}", {text})' for kind, name, text in entries]
        out.append(f"VYN_DOCS_END({cls})")
    out.append("")
    sys.stdout.write("\n".join(out))


def write_golden(paths):
    tables = {cls: entries for _, cls, entries in collect(paths)}
    out = []
    for cls in sorted(tables, key=lambda c: c.encode()):
        first = {}
        for kind, name, text in tables[cls]:
            first.setdefault(name, (kind, text))
        for name in sorted(first, key=lambda n: n.encode()):
            kind, literal = first[name]
            shown = literal[1:-1].replace('\\"', '"')
            actual = shown.replace("\\n", "\n")
            out.append(f"{cls} | {KIND_NAMES[kind]} | {name} | {len(actual.encode())} | {shown}")
    out.append("")
    sys.stdout.write("\n".join(out))


def main():
    args = sys.argv[1:]
    golden = bool(args) and args[0] == "--golden"
    if golden:
        args = args[1:]
    if not args:
        sys.exit("usage: make_member_docs.py [--golden] SOURCE.md [SOURCE.md ...]")
    (write_golden if golden else write_def)(args)


main()
