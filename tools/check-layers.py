#!/usr/bin/env python3
"""Checks that the project's libraries form a one-way stack.

Reads every library declared with osmira_library() (and the osmira_ targets
added later with target_link_libraries) from the CMakeLists.txt files, then
fails when
  - the link graph of those libraries has a cycle,
  - a library links one listed above it in STACK,
  - a source or header includes a header of a library its own does not link
    (directly or through the libraries it links).

A file belongs to the library that lists it (or the source of the same name
beside it) in SOURCES; in a folder with a single library, every file there
belongs to it. A header or table that no library of a folder with several
lists is held to the highest library of the folder, and including it is
allowed from any library. Tolerated edges and includes still to be removed are listed in
tools/layer-exceptions.txt; an entry that no longer occurs is an error too, so
the list only shrinks.

Usage: tools/check-layers.py [source root]   (exit status 1 on any finding)
"""
import os
import re
import sys

# The stack, lowest first. A library not named here is held to the link graph
# alone (no cycle, no include of a library it does not link).
STACK = [
    "osmira_extension_api",
    "osmira_base",
    "osmira_mathcore",
    "osmira_math",
    "osmira_dataio",
    "osmira_mech",
    "osmira_musc",
    "osmira_wrapnum",
    "osmira_frontend",
    "osmira_vynscript",
    "osmira_std",
    "osmira_scene",
    "osmira_modellib",
    "osmira_draw",
    "osmira_guiplugin",
    "osmira_extensions",
    "osmira_console",
]

CODE_EXT = (".h", ".hpp", ".cpp", ".cc", ".y", ".def", ".inc")
SKIP_DIRS = {"tests", "bench", "build", "tools", "cmake", "examples", ".git", ".ci"}


def strip_comments(text):
    return re.sub(r"#[^\n]*", "", text)


def cmake_calls(text, command):
    """Yields the argument lists of every call to `command` in a CMake file."""
    for m in re.finditer(r"\b%s\s*\(([^)]*)\)" % command, text):
        yield m.group(1).split()


class Library:
    def __init__(self, name, folder):
        self.name = name
        self.folder = folder
        self.sources = set()
        self.deps = set()


def read_libraries(root):
    libs, texts = {}, []
    for dirpath, dirnames, filenames in os.walk(root):
        rel = os.path.relpath(dirpath, root)
        dirnames[:] = [d for d in dirnames if not (rel == "." and d in SKIP_DIRS) and not d.startswith(".")]
        if rel == "." or "CMakeLists.txt" not in filenames:
            continue
        text = strip_comments(open(os.path.join(dirpath, "CMakeLists.txt")).read())
        for args in cmake_calls(text, "osmira_library"):
            lib = Library(args[0], rel)
            mode = None
            for a in args[1:]:
                if a in ("SOURCES", "DEPS"):
                    mode = a
                elif mode == "SOURCES" and not a.startswith("$"):
                    lib.sources.add(os.path.normpath(os.path.join(rel, a)))
                elif mode == "DEPS":
                    lib.deps.add(a)
            libs[lib.name] = lib
        texts.append(text)
    for text in texts:
        for args in cmake_calls(text, "target_link_libraries"):
            if args and args[0] in libs:
                libs[args[0]].deps.update(a for a in args[1:] if a.startswith("osmira_"))
    for lib in libs.values():
        lib.deps = {d for d in lib.deps if d in libs and d != lib.name}
    return libs


def find_cycle(edges):
    """Returns one cycle of the graph as a list of nodes, or None."""
    state = {}

    def visit(node, path):
        state[node] = 1
        path.append(node)
        for nxt in sorted(edges.get(node, ())):
            if state.get(nxt) == 1:
                return path[path.index(nxt):] + [nxt]
            if nxt not in state:
                found = visit(nxt, path)
                if found:
                    return found
        path.pop()
        state[node] = 2
        return None

    for node in sorted(edges):
        if node not in state:
            found = visit(node, [])
            if found:
                return found
    return None


def reachable(edges, start):
    seen, todo = set(), [start]
    while todo:
        for nxt in edges.get(todo.pop(), ()):
            if nxt not in seen:
                seen.add(nxt)
                todo.append(nxt)
    return seen


def owner_of(path, libs, by_source, folders):
    """The library a file belongs to, or None for files outside every library."""
    if path in by_source:
        return by_source[path]
    stem = os.path.splitext(path)[0]
    for ext in (".cpp", ".cc"):
        if stem + ext in by_source:
            return by_source[stem + ext]
    folder = os.path.dirname(path)
    while folder:
        if folder in folders:
            names = folders[folder]
            return names[0] if len(names) == 1 else ("?", folder)
        folder = os.path.dirname(folder)
    return None


def code_files(root, libs):
    files = set()
    for folder in {lib.folder for lib in libs.values()}:
        for dirpath, dirnames, filenames in os.walk(os.path.join(root, folder)):
            files.update(os.path.relpath(os.path.join(dirpath, f), root) for f in filenames if f.endswith(CODE_EXT))
    return sorted(files)


def read_exceptions(path):
    links, includes = set(), set()
    if not os.path.exists(path):
        return links, includes
    for line in open(path):
        line = line.split("#", 1)[0].strip()
        if not line:
            continue
        kind, a, arrow, b = line.split()
        assert arrow == "->", line
        (links if kind == "link" else includes).add((a, b))
    return links, includes


def main():
    root = sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), "..")
    root = os.path.abspath(root)
    libs = read_libraries(root)
    allowed_links, allowed_includes = read_exceptions(os.path.join(root, "tools", "layer-exceptions.txt"))
    errors = []
    used_links, used_includes = set(), set()

    edges = {}
    level = {name: i for i, name in enumerate(STACK)}
    for lib in libs.values():
        for dep in sorted(lib.deps):
            if (lib.name, dep) in allowed_links:
                used_links.add((lib.name, dep))
                continue
            if lib.name in level and dep in level and level[dep] > level[lib.name]:
                errors.append("link: %s links %s, which sits above it" % (lib.name, dep))
            else:
                edges.setdefault(lib.name, set()).add(dep)
    cycle = find_cycle(edges)
    if cycle:
        errors.append("link: the libraries link in a cycle: " + " -> ".join(cycle))

    by_source = {src: lib.name for lib in libs.values() for src in lib.sources}
    folders = {}
    for lib in sorted(libs.values(), key=lambda l: level.get(l.name, len(STACK))):
        folders.setdefault(lib.folder, []).append(lib.name)
    below = {name: reachable(edges, name) for name in libs}
    include_re = re.compile(r'^\s*#\s*include\s*"([^"]+)"', re.M)
    for path in code_files(root, libs):
        owner = owner_of(path, libs, by_source, folders)
        if isinstance(owner, tuple):
            owner = folders[owner[1]][-1]
        text = open(os.path.join(root, path), errors="replace").read()
        for m in include_re.finditer(text):
            header = os.path.normpath(m.group(1))
            if not os.path.exists(os.path.join(root, header)):
                continue  # system, generated or relative to the file itself
            target = owner_of(header, libs, by_source, folders)
            if target is None or target == owner or isinstance(target, tuple) or target in below[owner]:
                continue
            if (path, header) in allowed_includes:
                used_includes.add((path, header))
                continue
            errors.append("include: %s (%s) includes %s of %s, which %s does not link"
                          % (path, owner, header, target, owner))

    for a, b in sorted(allowed_links - used_links):
        errors.append("exceptions: link %s -> %s no longer occurs; remove it from tools/layer-exceptions.txt" % (a, b))
    for a, b in sorted(allowed_includes - used_includes):
        errors.append("exceptions: include %s -> %s no longer occurs; remove it from tools/layer-exceptions.txt" % (a, b))
    for e in errors:
        print("check-layers: " + e, file=sys.stderr)
    if errors:
        print("check-layers: %d finding(s)" % len(errors), file=sys.stderr)
        return 1
    print("check-layers: %d libraries, no upward include or link" % len(libs))
    return 0


if __name__ == "__main__":
    sys.exit(main())
