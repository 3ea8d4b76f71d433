#!/usr/bin/env python3
"""Writes a .qrc holding a UI resource index and every file it names.

usage: make_qrc.py <uires.idx> <prefix> <out.qrc> [generated_dir]
Paths in the index are relative to its folder; a file that is not there is
taken from generated_dir (pictures drawn at build time).
"""
import os
import sys
import xml.etree.ElementTree as ET
from xml.sax.saxutils import escape


def main():
    idx, prefix, out = sys.argv[1:4]
    gen = sys.argv[4] if len(sys.argv) > 4 else ""
    base = os.path.dirname(os.path.abspath(idx))
    root = ET.parse(idx).getroot()
    files = []
    for group in root:
        for f in group.findall("file"):
            rel = f.get("path")
            if not rel or rel.startswith("/") or ".." in rel.split("/"):
                sys.exit("bad resource path %r in %s" % (rel, idx))
            src = os.path.join(base, rel)
            if not os.path.exists(src) and gen:
                src = os.path.join(gen, rel)
            if not os.path.exists(src):
                sys.exit("resource %s:%s names a missing file %s" % (group.tag, f.get("name"), rel))
            files.append((rel, src))
    with open(out + ".tmp", "w", encoding="utf-8") as o:
        o.write('<RCC>\n  <qresource prefix="/%s">\n' % escape(prefix))
        o.write('    <file alias="uires.idx">%s</file>\n' % escape(os.path.abspath(idx)))
        for rel, src in sorted(set(files)):
            o.write('    <file alias="%s">%s</file>\n' % (escape(rel), escape(os.path.abspath(src))))
        o.write("  </qresource>\n</RCC>\n")
    os.replace(out + ".tmp", out)


if __name__ == "__main__":
    main()
