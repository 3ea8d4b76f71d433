#!/usr/bin/env python3
"""Generates the resource-identifier and control-name tables.

usage: gen_name_tables.py <uires.idx> <out.h> <out.cpp>

Resource identifiers: one record per resource type, one "TYPE:name" string
per resource, in index order. Control names: every name attribute of the
layouts the index lists (LAYOUT and LAYOUTGLOBAL), sorted by character code,
no duplicates, with the marker "_name_start"; ids come from the layout's id
attribute, 65535 for the marker, otherwise 65536 upward in table order.
"""
import os
import re
import sys
import xml.etree.ElementTree as ET

NAME_FIELD = 52  # wide characters including the terminating zero
LAYOUT_TYPES = ("LAYOUT", "LAYOUTGLOBAL")
NAMED_IDS = {"IDOK": 1, "IDCANCEL": 2, "IDCLOSE": 8}


def ident(s):
    i = re.sub(r"[^0-9A-Za-z_]", "_", s)
    return "_" + i if i[0].isdigit() else i


def wlit(s):
    return 'L"' + s.replace("\\", "\\\\").replace('"', '\\"') + '"'


def parse_id(v):
    if v is None:
        return None
    v = v.strip()
    if v in NAMED_IDS:
        return NAMED_IDS[v]
    try:
        return int(v, 0)
    except ValueError:
        return None


def collect_names(path, out):
    root = ET.parse(path).getroot()
    # Controls live under <root> of a window layout, or in an <include>.
    tops = [root] if root.tag == "include" else list(root.iter("root"))
    for top in tops:
        for el in top.iter():
            name = el.get("name")
            if el is top or not name:
                continue
            if name not in out or out[name] is None:
                out[name] = parse_id(el.get("id"))


def main():
    idx, out_h, out_cpp = sys.argv[1:4]
    base = os.path.dirname(os.path.abspath(idx))
    groups = []  # (type, [names])
    names = {}
    for group in ET.parse(idx).getroot():
        entries = [f.get("name") for f in group.findall("file")]
        groups.append((group.tag, entries))
        if group.tag in LAYOUT_TYPES:
            for f in group.findall("file"):
                collect_names(os.path.join(base, f.get("path")), names)
    names["_name_start"] = 65535
    table = sorted(names.items(), key=lambda kv: kv[0])
    next_id = 65536
    rows = []
    for n, i in table:
        if len(n) >= NAME_FIELD:
            sys.exit("control name too long for the table: %s" % n)
        if i is None:
            i, next_id = next_id, next_id + 1
        rows.append((n, i))
    idents = [ident(n) for n, _ in rows]
    if len(set(idents)) != len(idents):
        sys.exit("control names collide as identifiers")

    h = ["// Generated from the resource index and the layouts; do not edit.", "#pragma once",
         "#include <cstddef>", "#include <cstdint>", "", "namespace ombrilo::ui {", ""]
    cpp = ['// Generated from the resource index and the layouts; do not edit.',
           '#include "%s"' % os.path.basename(out_h), "", "namespace ombrilo::ui {", ""]
    all_ids = []
    for t, entries in groups:
        fields = [ident(e) for e in entries]
        if len(set(fields)) != len(fields):
            sys.exit("resource names of %s collide as identifiers" % t)
        h.append("struct ResGroup_%s {" % ident(t))
        h += ["  const wchar_t* %s;" % f for f in fields]
        h.append("  static constexpr size_t kCount = %d;" % len(fields))
        h.append("};")
        h.append("extern const ResGroup_%s %s;" % (ident(t), ident(t)))
        h.append("")
        ids = ["%s:%s" % (t, e) for e in entries]
        all_ids += ids
        cpp.append("const ResGroup_%s %s = {%s};" % (ident(t), ident(t), ", ".join(wlit(i) for i in ids)))
    h += ["// Every resource identifier, in index order.",
          "extern const wchar_t* const kAllResIds[];",
          "constexpr size_t kResIdCount = %d;" % len(all_ids), "",
          "struct CtrlNameEntry {", "  wchar_t name[%d];" % NAME_FIELD, "  int32_t id;", "};",
          "// Sorted by character code, no duplicates.",
          "extern const CtrlNameEntry kCtrlNameTable[];",
          "constexpr size_t kCtrlNameCount = %d;" % len(rows), "",
          "// One pointer per entry, at the entry's name.", "struct CtrlNames {"]
    h += ["  const wchar_t* %s;" % i for i in idents]
    h += ["};", "extern const CtrlNames names;", "", "}  // namespace ombrilo::ui", ""]
    cpp.append("")
    cpp.append("const wchar_t* const kAllResIds[] = {%s};" % ", ".join(wlit(i) for i in all_ids))
    cpp.append("")
    cpp.append("const CtrlNameEntry kCtrlNameTable[] = {")
    cpp += ["    {%s, %d}," % (wlit(n), i) for n, i in rows]
    cpp.append("};")
    cpp.append("")
    cpp.append("const CtrlNames names = {")
    cpp += ["    kCtrlNameTable[%d].name," % k for k in range(len(rows))]
    cpp += ["};", "", "}  // namespace ombrilo::ui", ""]
    for path, lines in ((out_h, h), (out_cpp, cpp)):
        with open(path + ".tmp", "w", encoding="utf-8") as o:
            o.write("\n".join(lines))
        os.replace(path + ".tmp", path)


if __name__ == "__main__":
    main()
