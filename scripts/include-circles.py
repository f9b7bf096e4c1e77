#!/usr/bin/env python3
"""Lists circles of includes between the tree's units.

A unit is a header and the source of the same name in the same library
(game/include/game/Character.h and game/src/Character.cpp are the unit
game/Character), so a source including a header counts as its unit's include.
Tests, benchmarks, fuzzers and the build folder are left out; with FOLDERs,
only includes between units under them count. Prints each circle's units and
exits 1 when there is one, 0 otherwise.

    scripts/include-circles.py [FOLDER...]      e.g. scripts/include-circles.py game
"""
import os
import re
import sys

SKIP = {"build", "tests", "bench", "fuzz", "node_modules", ".git"}
INCLUDE = re.compile(r'^\s*#\s*include\s*"([^"]+)"', re.M)


def unit_of(path):
    parts = path.split("/")
    if "include" in parts:
        i = parts.index("include")
        lib = parts[:i]
        rest = parts[i + 1:]
        # Headers sit under include/ again in their library's path.
        if rest[:len(lib)] == lib:
            rest = rest[len(lib):]
    elif "src" in parts:
        i = parts.index("src")
        lib = parts[:i]
        rest = parts[i + 1:]
    else:
        lib, rest = parts[:-1], parts[-1:]
    return "/".join(lib + rest).rsplit(".", 1)[0]


def main():
    root = os.path.abspath(os.path.join(os.path.dirname(__file__), ".."))
    wanted = [os.path.normpath(f).rstrip("/") + "/" for f in sys.argv[1:]]

    def chosen(path):
        return not wanted or any(path.startswith(w) for w in wanted)
    files = []
    for folder, dirs, names in os.walk(root):
        dirs[:] = [d for d in dirs if d not in SKIP and not (folder == root and d == "content")]
        for name in names:
            if name.endswith((".h", ".hpp", ".cpp", ".cc")):
                files.append(os.path.relpath(os.path.join(folder, name), root))
    headers = [f for f in files if f.endswith((".h", ".hpp"))]

    def resolve(including, written):
        local = os.path.normpath(os.path.join(os.path.dirname(including), written))
        if local in files:
            return local
        for h in headers:
            if h.endswith("/include/" + written):
                return h
        return None

    edges = {}
    for f in files:
        if not chosen(f):
            continue
        with open(os.path.join(root, f), encoding="utf-8", errors="replace") as text:
            body = text.read()
        source = unit_of(f)
        edges.setdefault(source, set())
        for written in INCLUDE.findall(body):
            target = resolve(f, written)
            if target and chosen(target) and unit_of(target) != source:
                edges[source].add(unit_of(target))

    # Tarjan's strongly connected components, iteratively.
    index, low, on_stack, stack, circles, counter = {}, {}, set(), [], [], [0]
    for start in sorted(edges):
        if start in index:
            continue
        work = [(start, iter(sorted(edges.get(start, ()))))]
        index[start] = low[start] = counter[0]
        counter[0] += 1
        stack.append(start)
        on_stack.add(start)
        while work:
            node, children = work[-1]
            advanced = False
            for child in children:
                if child not in index:
                    index[child] = low[child] = counter[0]
                    counter[0] += 1
                    stack.append(child)
                    on_stack.add(child)
                    work.append((child, iter(sorted(edges.get(child, ())))))
                    advanced = True
                    break
                if child in on_stack:
                    low[node] = min(low[node], index[child])
            if advanced:
                continue
            work.pop()
            if work:
                low[work[-1][0]] = min(low[work[-1][0]], low[node])
            if low[node] == index[node]:
                component = []
                while True:
                    member = stack.pop()
                    on_stack.discard(member)
                    component.append(member)
                    if member == node:
                        break
                if len(component) > 1:
                    circles.append(sorted(component))

    for circle in circles:
        print("circle: " + " -> ".join(circle))
        for unit in circle:
            inside = sorted(edges[unit] & set(circle))
            print("  %s includes %s" % (unit, ", ".join(inside)))
    print("%d units, %d circles" % (len(edges), len(circles)))
    return 1 if circles else 0


if __name__ == "__main__":
    sys.exit(main())
