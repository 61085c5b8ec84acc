#!/usr/bin/env python3
"""Fails when an engine library can reach wxWidgets.

Reads the manifest that CMake writes (engine and window targets, their
sources and direct link libraries) and the build's compile_commands.json:
  - no compile command of an engine target carries a wx include path or a wx
    definition;
  - no source or header of an engine library includes <wx/...>;
  - no engine target links, directly or through other targets, a window
    target or wxWidgets.
"""
import json
import os
import re
import sys

WX_FLAG = re.compile(r"(-I|-isystem\s*)\S*/wx[-/]|-D__WX|-DWXUSINGDLL|wx_gtk|wx_base")
WX_INCLUDE = re.compile(r'^\s*#\s*include\s*[<"]wx/', re.M)


def main(manifest_path, commands_path):
    engine, window, links, sources, dirs = set(), set(), {}, {}, {}
    with open(manifest_path) as f:
        for line in f:
            kind, name, src_dir, srcs, libs = line.rstrip("\n").split("\t")
            (engine if kind == "engine" else window).add(name)
            links[name] = [l for l in libs.split(";") if l]
            sources[name] = [s for s in srcs.split(";") if s]
            dirs[name] = src_dir
    errors = []

    with open(commands_path) as f:
        commands = json.load(f)
    checked = 0
    for entry in commands:
        m = re.search(r"CMakeFiles/([^/]+)\.dir/", entry.get("output", "") or entry["command"])
        if not m or m.group(1) not in engine:
            continue
        checked += 1
        if WX_FLAG.search(entry["command"]):
            errors.append(f"{m.group(1)}: wx flags in the compile command of {entry['file']}")

    for name in sorted(engine):
        files = set()
        for s in sources[name]:
            files.add(s if os.path.isabs(s) else os.path.join(dirs[name], s))
        for entry in os.listdir(dirs[name]):
            if entry.endswith((".h", ".hpp", ".cpp")):
                files.add(os.path.join(dirs[name], entry))
        for path in sorted(files):
            try:
                with open(path, encoding="utf-8", errors="replace") as f:
                    if WX_INCLUDE.search(f.read()):
                        errors.append(f"{name}: {path} includes a wx header")
            except FileNotFoundError:
                pass

    def closure(name, seen):
        for lib in links.get(name, []):
            lib = re.sub(r"^\$<LINK_ONLY:(.*)>$", r"\1", lib)
            if lib not in seen:
                seen.add(lib)
                closure(lib, seen)
        return seen

    for name in sorted(engine):
        for lib in sorted(closure(name, set())):
            if lib in window or "wx" in lib.lower():
                errors.append(f"{name}: links {lib}, which is on the window side")

    for e in errors:
        print(e)
    print(f"{len(engine)} engine libraries, {len(window)} window libraries, {checked} engine compile commands checked")
    if checked == 0:
        print("no engine compile command found: the check would prove nothing")
        return 1
    return 1 if errors else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1], sys.argv[2]))
