#!/usr/bin/env python3
"""Fails when the project's targets link in a circle.

usage: scripts/check-target-graph.py <graph.dot>

The graph is CMake's own, written by `cmake --graphviz=<graph.dot>`: a node per target, an edge per
link, private and interface links included. Every set of targets that reach each other through links
(a strongly connected component of more than one target, or a target linking itself) is printed with
the links that close it, and the exit status is 1. Imported targets never link back into the project,
so a circle can only be made of the project's own targets.
"""

import re
import sys

NODE = re.compile(r'^\s*"(node\d+)"\s*\[\s*label\s*=\s*"([^"]*)"')
EDGE = re.compile(r'^\s*"(node\d+)"\s*->\s*"(node\d+)"')


def read_graph(path):
    names = {}
    links = {}
    with open(path, encoding="utf-8") as dot:
        for line in dot:
            node = NODE.match(line)
            if node:
                names[node.group(1)] = node.group(2)
                links.setdefault(node.group(1), set())
                continue
            edge = EDGE.match(line)
            if edge:
                links.setdefault(edge.group(1), set()).add(edge.group(2))
                links.setdefault(edge.group(2), set())
    return names, links


def circles(links):
    """Tarjan's strongly connected components, iteratively (the graph has hundreds of targets)."""
    index = {}
    low = {}
    stack = []
    on_stack = set()
    found = []
    counter = 0
    for root in sorted(links):
        if root in index:
            continue
        work = [(root, iter(sorted(links[root])))]
        index[root] = low[root] = counter
        counter += 1
        stack.append(root)
        on_stack.add(root)
        while work:
            node, children = work[-1]
            child = next(children, None)
            if child is not None:
                if child not in index:
                    index[child] = low[child] = counter
                    counter += 1
                    stack.append(child)
                    on_stack.add(child)
                    work.append((child, iter(sorted(links[child]))))
                elif child in on_stack:
                    low[node] = min(low[node], index[child])
                continue
            work.pop()
            if work:
                parent = work[-1][0]
                low[parent] = min(low[parent], low[node])
            if low[node] == index[node]:
                component = []
                while True:
                    member = stack.pop()
                    on_stack.discard(member)
                    component.append(member)
                    if member == node:
                        break
                if len(component) > 1 or node in links[node]:
                    found.append(component)
    return found


def main(argv):
    if len(argv) != 2:
        print(__doc__.strip().splitlines()[2], file=sys.stderr)
        return 2
    names, links = read_graph(argv[1])
    if not links:
        print(f"{argv[1]}: no targets found", file=sys.stderr)
        return 2
    found = circles(links)
    for component in found:
        members = set(component)
        label = lambda node: names.get(node, node)
        print("targets that link each other: " + ", ".join(sorted(label(n) for n in component)))
        for node in sorted(component, key=label):
            for child in sorted(links[node] & members, key=label):
                print(f"  {label(node)} -> {label(child)}")
    if found:
        return 1
    print(f"target graph: {len(links)} targets, no target links a target that links it back")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
