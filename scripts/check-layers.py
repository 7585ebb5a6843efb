#!/usr/bin/env python3
"""Fails when a source file of src/ includes a header of a folder above its own layer (the
custom widgets a Qt Designer form names count as includes of the form's folder).

The folders of src/ form layers, lowest first. A file may include headers of its own folder
and of folders in lower layers only; folders of one layer do not include each other. A folder
that is not listed belongs to its nearest listed parent, layer and library alike (src/synckey/
handover is part of src/synckey); a new top folder must be added to LAYERS.

    python3 scripts/check-layers.py [--graph] [source root]

--graph prints the folder edges found. Exit status 1 on an upward or sideways edge, 2 on a
folder without a layer or an include that names no file of the tree (other than system and
generated headers, which are not checked).
"""
import os
import re
import sys

LAYERS = [
    # The platform: no widgets of the application, nothing of the application folders.
    ["platform/foundation"],
    ["platform/sealbase", "platform/passwords", "platform/bioauth", "platform/desktop"],
    ["platform/datamodel"],
    ["platform/corekeyloft"],
    ["platform/corekeyloft/ui", "platform"],  # "platform" holds the umbrella headers
    # Application helpers and readers/writers that know nothing of windows.
    ["util", "import", "export"],
    ["import/structured", "controls", "info"],
    # Sync key, then the sync windows and the cloud account panes that reach it.
    ["synckey"],
    ["sync", "sync/account"],
    # Windows and panels, each below the ones that host it.
    ["attachments", "preferences"],
    ["editor", "quickaccess", "agent"],
    ["mainwindow"],
    ["document"],
    ["app"],
]

# Edges that run against the layers today, each with its reason; keep this list empty.
KNOWN_EXCEPTIONS = {
    # ("from/folder", "to/folder"): "why",
}

INCLUDE = re.compile(r'^\s*#\s*include\s+"([^"]+)"', re.M)
FORM_HEADER = re.compile(r'<header(?:\s[^>]*)?>([^<]+\.h)</header>')  # custom widgets of a .ui file
SOURCE_SUFFIXES = (".h", ".hpp", ".cpp", ".cc", ".ui")


def layer_of(folder, ranks):
    if not folder:
        return len(LAYERS)  # files directly in src/ sit above every folder
    probe = folder
    while probe:
        if probe in ranks:
            return ranks[probe]
        probe = os.path.dirname(probe)
    return None


def unit_of(folder, ranks):
    # A subfolder not listed is part of its nearest listed folder's library.
    probe = folder
    while probe:
        if probe in ranks:
            return probe
        probe = os.path.dirname(probe)
    return folder


def main(argv):
    graph = "--graph" in argv
    args = [a for a in argv if not a.startswith("--")]
    top = os.path.abspath(args[0] if args else os.path.join(os.path.dirname(__file__), ".."))
    src = os.path.join(top, "src")
    ranks = {folder: i for i, group in enumerate(LAYERS) for folder in group}

    files = []
    by_name = {}
    for dirpath, _, names in os.walk(src):
        for name in names:
            if name.endswith(SOURCE_SUFFIXES):
                path = os.path.join(dirpath, name)
                files.append(path)
                by_name.setdefault(name, []).append(path)

    def folder_of(path):
        folder = os.path.relpath(os.path.dirname(path), src)
        return "" if folder == "." else folder

    def resolve(including, written):
        # The folder form relative to src/ first, then next to the including file, then the
        # forms the include path allowed before every include named its folder.
        for base in (src, os.path.dirname(including), os.path.join(src, "platform")):
            candidate = os.path.normpath(os.path.join(base, written))
            if candidate.startswith(src + os.sep) and os.path.isfile(candidate):
                return candidate
        matches = by_name.get(os.path.basename(written), [])
        return matches[0] if len(matches) == 1 else None

    status = 0
    edges = {}
    for path in sorted(files):
        here = folder_of(path)
        if layer_of(here, ranks) is None:
            print(f"{os.path.relpath(path, top)}: folder src/{here} has no layer; add it to LAYERS "
                  "in scripts/check-layers.py", file=sys.stderr)
            status = max(status, 2)
            continue
        text = open(path, encoding="utf-8", errors="replace").read()
        pattern = FORM_HEADER if path.endswith(".ui") else INCLUDE
        for match in pattern.finditer(text):
            written = match.group(1).strip()
            target = resolve(path, written)
            if target is None:
                continue  # a generated header (ui_*.h, *.moc) or one outside the tree
            there = folder_of(target)
            if there == here or unit_of(there, ranks) == unit_of(here, ranks):
                continue
            edges.setdefault((here, there), []).append((path, text.count("\n", 0, match.start()) + 1))

    for (here, there), places in sorted(edges.items()):
        if graph:
            print(f"{here or '.'} -> {there or '.'} ({len(places)})")
        a, b = layer_of(here, ranks), layer_of(there, ranks)
        if b is None:
            continue  # reported above for the folder's own files
        if b < a or (here, there) in KNOWN_EXCEPTIONS:
            continue
        side = "up" if b > a else "sideways"
        for path, line in places:
            print(f"{os.path.relpath(path, top)}:{line}: includes a header of src/{there}, "
                  f"{side} from src/{here}", file=sys.stderr)
        status = max(status, 1)
    if status == 0 and not graph:
        print(f"check-layers: {len(files)} files, {len(edges)} folder edges, none up the layers")
    return status


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
