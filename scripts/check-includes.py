#!/usr/bin/env python3
"""Fails when the project's include graph has a circle or an include breaks the layer rules.

    scripts/check-includes.py [--root DIR] [--rules FILE]

Reads every #include "..." line of the trees the rules scan (scripts/include_rules.txt beside
this script, relative to the root: the project's, unless --root names another) and reports
  - every circle: the files on it and the includes that close it. A source file counts as part
    of its header's node, as include-graph tools show it: x.cpp with the x.h of its own folder,
    or else with the x.h it includes (platform/posix/event.cpp implements platform/event.h);
  - every include of a file of src/ that reaches a folder on its own layer or above it, or a
    folder the layer table does not name;
  - every include of a restricted header by a file of src/ that the header's list leaves out.
"""

import argparse
import fnmatch
import os
import re
import sys
from collections import defaultdict

SOURCE_SUFFIXES = (".cpp", ".cc", ".c", ".S", ".cpp.in")
HEADER_SUFFIXES = (".h", ".hpp", ".h.in")
INCLUDE = re.compile(r'^\s*#\s*include\s*"([^"]+)"')


class Rules:
    def __init__(self, path, name):
        self.name = name  # the path reports give
        self.scan = []
        self.search = []
        self.layers = 0
        self.layer_of = {}  # folder -> its line's position, 0 at the top
        self.only = {}  # header -> the patterns of the files that may include it
        with open(path, encoding="utf-8") as lines:
            for number, line in enumerate(lines, 1):
                words = line.split()
                if not words or words[0].startswith("#"):
                    continue
                keyword, values = words[0], words[1:]
                if keyword == "scan":
                    self.scan += values
                elif keyword == "search":
                    self.search += values
                elif keyword == "layer":
                    for folder in values:
                        self.layer_of[folder] = self.layers
                    self.layers += 1
                elif keyword == "only" and values and values[0].endswith(":"):
                    self.only[values[0][:-1]] = values[1:]
                else:
                    sys.exit(f"{name}:{number}: not a rule: {line.strip()}")

    def folder_of(self, path):
        """The layer table's folder that holds path, or None when path is outside src/."""
        if not path.startswith("src/"):
            return None
        parts = path.split("/")
        return "/".join(parts[:2]) if len(parts) > 2 else "src"


def stem(path):
    for suffix in SOURCE_SUFFIXES + HEADER_SUFFIXES:
        if path.endswith(suffix):
            return path[: -len(suffix)]
    return path


def is_source(path):
    return path.endswith(SOURCE_SUFFIXES)


def list_files(root, trees):
    found = []
    for tree in trees:
        for folder, subfolders, names in os.walk(os.path.join(root, tree)):
            subfolders.sort()
            for name in sorted(names):
                if name.endswith(SOURCE_SUFFIXES + HEADER_SUFFIXES):
                    found.append(os.path.relpath(os.path.join(folder, name), root))
    return [path.replace(os.sep, "/") for path in found]


def read_includes(root, files, search):
    """Every quoted include that names a file of the tree: (file, line, included file)."""
    known = set(files)
    includes = []
    for path in files:
        with open(os.path.join(root, path), encoding="utf-8", errors="replace") as text:
            for number, line in enumerate(text, 1):
                match = INCLUDE.match(line)
                if not match:
                    continue
                for base in [os.path.dirname(path)] + search:
                    candidate = os.path.normpath(os.path.join(base, match.group(1)))
                    candidate = candidate.replace(os.sep, "/")
                    if candidate in known:
                        includes.append((path, number, candidate))
                        break
                # Not found in the tree: a generated or a system header, outside the graph.
    return includes


def nodes_of(files, includes):
    """Each file's node: its stem, a source file's that of the header it implements."""
    included_by = defaultdict(list)
    for path, _, target in includes:
        included_by[path].append(target)
    headers = {stem(path) for path in files if not is_source(path)}
    node = {}
    for path in files:
        own = stem(path)
        if is_source(path) and own not in headers:
            name = os.path.basename(own)
            for target in included_by[path]:
                if not is_source(target) and os.path.basename(stem(target)) == name:
                    own = stem(target)
                    break
        node[path] = own
    return node


def strongly_connected(graph):
    """The components of more than one node (Tarjan's algorithm, without recursion)."""
    index, low, on_stack, stack, found = {}, {}, set(), [], []
    counter = 0
    for start in sorted(graph):
        if start in index:
            continue
        work = [(start, iter(sorted(graph[start])))]
        index[start] = low[start] = counter
        counter += 1
        stack.append(start)
        on_stack.add(start)
        while work:
            vertex, successors = work[-1]
            advanced = False
            for successor in successors:
                if successor not in index:
                    index[successor] = low[successor] = counter
                    counter += 1
                    stack.append(successor)
                    on_stack.add(successor)
                    work.append((successor, iter(sorted(graph[successor]))))
                    advanced = True
                    break
                if successor in on_stack:
                    low[vertex] = min(low[vertex], index[successor])
            if advanced:
                continue
            work.pop()
            if work:
                low[work[-1][0]] = min(low[work[-1][0]], low[vertex])
            if low[vertex] == index[vertex]:
                component = []
                while True:
                    member = stack.pop()
                    on_stack.discard(member)
                    component.append(member)
                    if member == vertex:
                        break
                if len(component) > 1:
                    found.append(set(component))
    return found


def circles(files, includes):
    node = nodes_of(files, includes)
    graph = defaultdict(set)
    for path in files:
        graph[node[path]]
    for path, _, target in includes:
        if node[path] != node[target]:
            graph[node[path]].add(node[target])
    reports = []
    for component in strongly_connected(graph):
        members = sorted(path for path in files if node[path] in component)
        lines = [f"include circle through {', '.join(members)}:"]
        for path, number, target in includes:
            if node[path] in component and node[target] in component and node[path] != node[target]:
                lines.append(f"  {path}:{number} includes {target}")
        reports.append("\n".join(lines))
    return sorted(reports)


def layer_breaks(rules, includes):
    reports = []
    for path, number, target in includes:
        here, there = rules.folder_of(path), rules.folder_of(target)
        where = f"{path}:{number} includes {target}"
        if here is None:
            continue
        for folder in (here, there):
            if folder is not None and folder not in rules.layer_of:
                reports.append(f"{where}: {folder} is in no layer of {rules.name}")
        if here in rules.layer_of and there in rules.layer_of and here != there:
            if rules.layer_of[there] == rules.layer_of[here]:
                reports.append(f"{where}: {here} and {there} are on one layer")
            elif rules.layer_of[there] < rules.layer_of[here]:
                reports.append(f"{where}: {there} is on a layer above {here}")
        patterns = rules.only.get(target)
        if patterns and not any(fnmatch.fnmatchcase(path, pattern) for pattern in patterns):
            reports.append(f"{where}: only {' '.join(patterns)} include it")
    return sorted(set(reports))


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--root", default=os.path.dirname(here))
    parser.add_argument("--rules", default=os.path.join(here, "include_rules.txt"))
    arguments = parser.parse_args()

    rules = Rules(arguments.rules, os.path.relpath(arguments.rules, os.path.dirname(here)))
    files = list_files(arguments.root, rules.scan)
    includes = read_includes(arguments.root, files, rules.search)
    reports = circles(files, includes) + layer_breaks(rules, includes)
    for report in reports:
        print(report)
    if reports:
        print(f"{len(reports)} include problems in {len(files)} files")
        return 1
    print(f"include graph: {len(files)} files, {len(includes)} includes, no circle, layers kept")
    return 0


if __name__ == "__main__":
    sys.exit(main())
