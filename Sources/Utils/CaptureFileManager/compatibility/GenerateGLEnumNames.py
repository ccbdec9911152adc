#!/usr/bin/env python3
"""Writes the sorted table of GL / GL ES enumerant names from the Khronos XML API registry (gl.xml).

Usage: GenerateGLEnumNames.py <gl.xml> <output .inc>

Each value from 0 to 0x1A22D that the registry names (bitmask groups aside) gets one name: the last
vendor-neutral name the registry gives it, or the last name when every name carries a vendor suffix.
A few values are pinned to the name the finding texts have always shown.
"""
import sys
import xml.etree.ElementTree as ET

HIGHEST_VALUE = 0x1A22D

# Values whose name is fixed whatever the rule above picks; each must be one of the registry's names.
PINNED = {
    0x0000: "GL_POINTS",
    0x0001: "GL_LINES",
    0x8058: "GL_RGBA8",
    0x80E1: "GL_BGRA",
    0x8D64: "GL_ETC1_RGB8_OES",
    0x8C4C: "GL_COMPRESSED_SRGB_S3TC_DXT1_NV",
    0x8C4F: "GL_COMPRESSED_SRGB_ALPHA_S3TC_DXT5_EXT",
}


def vendor_tags(root):
    """The vendor tags of the registry's extension names (GL_<TAG>_name)."""
    tags = set()
    for extension in root.iter("extension"):
        parts = extension.get("name", "").split("_")
        if len(parts) > 2 and parts[0] == "GL":
            tags.add(parts[1])
    return tags


def names_by_value(root):
    names = {}
    for block in root.findall("enums"):
        if block.get("type") == "bitmask":
            continue
        for enum in block.findall("enum"):
            value = int(enum.get("value"), 0)
            if 0 <= value <= HIGHEST_VALUE:
                names.setdefault(value, []).append(enum.get("name"))
    return names


def choose(names, tags):
    neutral = [name for name in names if name.rsplit("_", 1)[-1] not in tags]
    return (neutral or names)[-1]


def main():
    if len(sys.argv) != 3:
        sys.exit(__doc__)
    root = ET.parse(sys.argv[1]).getroot()
    tags = vendor_tags(root)
    names = names_by_value(root)
    table = {value: choose(candidates, tags) for value, candidates in names.items()}
    for value, name in PINNED.items():
        if name not in names.get(value, []):
            sys.exit(f"{sys.argv[1]}: {name} is not a name of 0x{value:X}")
        table[value] = name
    lines = [f"    {{0x{value:05X}u, \"{table[value]}\"}},\n" for value in sorted(table)]
    with open(sys.argv[2], "w", encoding="ascii") as out:
        out.write("// Generated from the Khronos XML API registry by GenerateGLEnumNames.py; do not edit.\n")
        out.writelines(lines)


if __name__ == "__main__":
    main()
