#!/usr/bin/env python3
"""Groups each target's sources into batch files, one translation unit each.

Run by CMake at every configure (cmake/OsmiraUnity.cmake). The manifest has
one line per target: "target|batch folder|source|source...". For each target
the sources go into batches of at most --batch files; a file joins the first
batch that has room and defines none of the file-level names it defines, so
two files that each define a helper `Lines` or a `struct Case` in their
anonymous namespaces never share one. Names are read from lines that start
in the first column (the project's formatting leaves namespace contents
there): types, functions, variables, aliases, macros, and the MSG_TEXT rows
of the message tables a file includes.

Each batch includes its sources by path relative to the batch folder, so the
text the compiler sees is the same in every clone (ccache hits across them).
A batch file is rewritten only when its text changes. Prints one line per
target: "target|batch|batch...".
"""
import argparse
import os
import re

_NAME_PATTERNS = [
    # struct Case {, class Fixture : public ..., enum class Kind {
    re.compile(r"^(?:template\s*<.*>\s*)?(?:struct|class|union|enum(?:\s+class|\s+struct)?)\s+(\w+)\s*(?:final\s*)?[:{]"),
    # functions and variables: the last plain name before "(", "=", "{", "[" or ";"
    re.compile(r"^(?!return\b|using\b|namespace\b|typedef\b|template\b|static_assert\b|friend\b)"
               r"(?:[\w:<>,*&]+\s+|[\w:<>,]+[*&]+\s*)+[*&]*(\w+)\s*(?:\(|=|\{|\[|;)"),
    re.compile(r"^using\s+(\w+)\s*="),
    re.compile(r"^typedef\s+.*?(\w+)\s*;"),
    re.compile(r"^#\s*define\s+(\w+)"),
]
_GTEST = re.compile(r"^(?:TEST|TEST_F|TEST_P|TYPED_TEST)\s*\(")
_MSG_TEXT = re.compile(r"^MSG_TEXT\((\w+)")
_INCLUDE_DEF = re.compile(r'^#\s*include\s+"([^"]+\.def)"')
_SKIP = {"main", "if", "for", "while", "switch", "operator"}


def _names_of(path, include_roots):
    names = set()
    try:
        with open(path, encoding="utf-8", errors="replace") as f:
            lines = f.read().splitlines()
    except OSError:
        return names
    for line in lines:
        if not line or line[0] in " \t/}*":
            continue
        if _GTEST.match(line):
            continue
        match = _INCLUDE_DEF.match(line)
        if match:
            for root in [os.path.dirname(path)] + include_roots:
                candidate = os.path.join(root, match.group(1))
                if os.path.exists(candidate):
                    with open(candidate, encoding="utf-8", errors="replace") as f:
                        names.update(m.group(1) for m in map(_MSG_TEXT.match, f) if m)
                    break
            continue
        for pattern in _NAME_PATTERNS:
            match = pattern.match(line)
            if match and match.group(1) not in _SKIP:
                names.add(match.group(1))
                break
    return names


def _write_if_changed(path, text):
    try:
        with open(path, encoding="utf-8") as f:
            if f.read() == text:
                return
    except OSError:
        pass
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "w", encoding="utf-8") as f:
        f.write(text)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("manifest")
    parser.add_argument("--batch", type=int, default=8)
    parser.add_argument("--root", required=True, help="source root, for the message tables' includes")
    args = parser.parse_args()
    with open(args.manifest, encoding="utf-8") as f:
        rows = [line.rstrip("\n").split("|") for line in f if line.strip()]
    for target, folder, *sources in rows:
        batches = []  # [files, names]
        for source in sources:
            names = _names_of(source, [args.root])
            for batch in batches:
                if len(batch[0]) < args.batch and not (batch[1] & names):
                    break
            else:
                batch = [[], set()]
                batches.append(batch)
            batch[0].append(source)
            batch[1] |= names
        paths = []
        for index, (files, _) in enumerate(batches):
            path = os.path.join(folder, f"{target}_{index}.cpp")
            text = "".join(f'#include "{os.path.relpath(source, folder)}"\n' for source in files)
            _write_if_changed(path, text)
            paths.append(path)
        print("|".join([target] + paths))


if __name__ == "__main__":
    main()
