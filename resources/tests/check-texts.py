#!/usr/bin/env python3
"""Fails when a Chinese text the program can show has no English entry.

The interface texts are written in Chinese in the code and the layouts and go
through the translator, which shows a text without an entry unchanged. This
check reads every Chinese string literal in the program's code (wide, narrow
and u8, comments left out) and every Chinese text in the layouts and menus,
and names each one (file:line and text) that resources/lang/en.xml and
resources/lang/global_en.xml do not translate. It also fails when two entries
give one source different translations, or when a translation loses or
changes a placeholder (%d, %ls, ...).
"""
import os
import re
import subprocess
import sys
import xml.etree.ElementTree as ET

ROOT = sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..")
os.chdir(ROOT)

LANG_FILES = ["resources/lang/en.xml", "resources/lang/global_en.xml"]

# Texts left in Chinese on purpose, each with the reason.
ALLOWED = {
    # The common library's error texts: thrown or returned to the log only,
    # never shown (callers log e.what() / the message and show their own tip).
    "Err:DecodeTable 索引越界,%d,%d": "log only (Base64 decoder)",
    "Err:无法解析命令行参数\r\n%ls": "log only (command-line parser)",
    "Err:参数有异常\r\n%ls": "log only (command-line parser)",
    "Err:%ls,路径非法,%ls": "log only (disk space query)",
    "Err:%ls,无法获取磁盘容量,%ls,%d": "log only (disk space query)",
    "Error:json 不是对象": "log only (JSON reader)",
    "Error:json对象key不存在\r\n%ls": "log only (JSON reader)",
    "Err:%ls,无法获取转换大小,%d": "log only (text conversion)",
    "call YqVector<KEY, VALUE>::Get(KEY key):\n在数组中找不到对应的key": "programming error, thrown to the log",
    "call YqVector<KEY, VALUE>::GetFirstKey(size_t nIdx):\n在数组中找不到对应的key": "programming error, thrown to the log",
    "无法加载DLL,catchhelper.dll": "log only (capture helper loader)",
    "Error:无法初始化curl,CCurlHttpBase::initCurl": "log only (HTTP client)",
    # Parts of engine errors with a variable part; the whole text is
    # translated through its template in shell/EngineLanguage.cpp.
    "加载了模块目录之外的捕获模块：": "engine error template part",
    "初始化图像渲染失败（错误代码：": "engine error template part",
    "）": "engine error template part",
    # Thrown inside PathAppendName and returned to its callers' logs.
    "未知路径操作类型:": "log only (path helper)",
    # Task names in the scheduler's English conflict line are set in these
    # brackets; they are punctuation, not a text to translate.
    "【": "brackets around a task name",
    "】": "brackets around a task name",
    # The keystroke tip's layout placeholder: each line gets a keystroke or
    # is hidden before the tip is shown.
    "不能够删掉": "layout placeholder",
    # Font face names: mapped to an installed font through fontconfig, not
    # translated.
    "微软雅黑": "font face",
    "face:微软雅黑,size:14": "default font description",
    # The usage-event payload sent to the statistics service, not shown.
    "time(%d)、pic(%d)、text(%d)": "usage-event payload",
}

# Files whose Chinese texts never reach the screen.
ALLOWED_FILES = {
    # The FFmpeg error-text table: kept in the muxer's and demuxer's error
    # record, which only the media tests read; the user is told through the
    # output's own translated messages.
    "engine/media/MCHelpers.cpp": "error table not shown",
}

CJK = re.compile(r"[\u3400-\u9fff\uf900-\ufaff\uff00-\uffef\u3000-\u303f]")
PLACEHOLDER = re.compile(r"%[-+ #0]*\d*(?:\.\d+)?(?:hh|h|ll|l|L|z|j|t)?[diouxXeEfgGcsSp%]")
# Layout attributes that hold names rather than texts.
GLOBAL_CALL = re.compile(r"\bTrText\(\s*(?:L|u8)?$")
LOCAL_TR_CALL = re.compile(r"\bTr\(\s*(?:L|u8)?$")
# A file whose own Tr() asks the translator in the "text" context.
TEXT_CONTEXT_TR = re.compile(r'tr\(\s*text\s*,\s*L"text"\s*\)')
NOT_TEXT_ATTRS = {"face", "name", "skin", "class", "font", "id", "src", "img"}


def load_entries():
    entries = {}
    problems = []
    for f in LANG_FILES:
        for ctx in ET.parse(f).getroot().iter("context"):
            for m in ctx.iter("message"):
                src = m.findtext("source") or ""
                tr = m.findtext("translation") or ""
                if not src:
                    continue
                if sorted(PLACEHOLDER.findall(src)) != sorted(PLACEHOLDER.findall(tr)):
                    problems.append(f"{f}: placeholders differ: {src!r} -> {tr!r}")
                if CJK.search(tr):
                    problems.append(f"{f}: translation still Chinese: {src!r} -> {tr!r}")
                key = (ctx.get("name") or "", src)
                if key in entries and entries[key][1] != tr:
                    problems.append(f"{f}: {src!r} has two translations: {entries[key][1]!r} and {tr!r}")
                entries[key] = (f, tr)
    return ({src for (_, src) in entries}, {src for (ctx, src) in entries if ctx in ("", "text")}, problems)


ESCAPES = {"n": "\n", "r": "\r", "t": "\t", "\\": "\\", '"': '"', "'": "'", "0": "\0", "?": "?"}


def unescape(s):
    out, i = [], 0
    while i < len(s):
        c = s[i]
        if c == "\\" and i + 1 < len(s):
            out.append(ESCAPES.get(s[i + 1], s[i + 1]))
            i += 2
        else:
            out.append(c)
            i += 1
    return "".join(out)


def literals(text, tr_is_global=False):
    """Yields (line, text, global_only) for each string literal, comments skipped and
    adjacent literals joined as the compiler joins them."""
    i, n, line = 0, len(text), 1
    pending = None  # [line, text, end offset]
    while i < n:
        c = text[i]
        if c == "\n":
            line += 1
            i += 1
        elif text.startswith("//", i):
            j = text.find("\n", i)
            i = n if j < 0 else j
        elif text.startswith("/*", i):
            j = text.find("*/", i + 2)
            j = n if j < 0 else j + 2
            line += text.count("\n", i, j)
            i = j
        elif c == "'" and not (i > 0 and (text[i - 1].isalnum())):
            # character literal (a ' after a digit is a digit separator)
            j = i + 1
            while j < n and text[j] != "'" and text[j] != "\n":
                j += 2 if text[j] == "\\" else 1
            i = j + 1
        elif c == '"':
            prefix_start = i
            while prefix_start > 0 and (text[prefix_start - 1].isalnum() or text[prefix_start - 1] == "_"):
                prefix_start -= 1
            prefix = text[prefix_start:i]
            if prefix.endswith("R"):
                m = re.match(r'"([^(\s]*)\(', text[i:])
                end = text.find(")" + (m.group(1) if m else "") + '"', i)
                end = n if end < 0 else end
                body = text[i + 2 + len(m.group(1) if m else ""):end]
                stop = end + len(m.group(1) if m else "") + 2
                value = body
            else:
                j = i + 1
                while j < n and text[j] != '"' and text[j] != "\n":
                    j += 2 if text[j] == "\\" else 1
                value = unescape(text[i + 1:j])
                stop = j + 1
            if pending and text[pending[2]:prefix_start].strip() == "":
                pending[1] += value
                pending[2] = stop
            else:
                if pending:
                    yield pending[0], pending[1], pending[3]
                # TrText()/Tr() look in the "text" and unnamed contexts only.
                before = text[max(0, prefix_start - 40):prefix_start]
                plain = bool(GLOBAL_CALL.search(before)) or (tr_is_global and bool(LOCAL_TR_CALL.search(before)))
                pending = [line, value, stop, plain]
            line += text.count("\n", i, stop)
            i = stop
        else:
            if pending and not c.isspace():
                yield pending[0], pending[1], pending[3]
                pending = None
            i += 1
    if pending:
        yield pending[0], pending[1], pending[3]


def tracked(*patterns):
    out = subprocess.run(["git", "ls-files", "--", *patterns], capture_output=True, text=True, check=True).stdout
    return [f for f in out.splitlines() if f]


def code_texts():
    for f in tracked("*.cpp", "*.h"):
        parts = f.split("/")
        if "tests" in parts or parts[0] == "tools" or "/tools/" in f:
            continue
        with open(f, encoding="utf-8", errors="replace") as fh:
            text = fh.read()
        for line, value, global_only in literals(text, bool(TEXT_CONTEXT_TR.search(text))):
            if CJK.search(value):
                yield f, line, value, global_only


def layout_texts():
    for f in tracked("resources/*.xml"):
        if f.startswith("resources/lang/"):
            continue
        with open(f, encoding="utf-8") as fh:
            raw = fh.read()
        # ElementTree keeps no line numbers: find each text's first line in
        # the file itself.
        lines = raw.splitlines()

        def where(s):
            for k, l in enumerate(lines, 1):
                if s in l:
                    return k
            return 0

        for el in ET.fromstring(raw.encode("utf-8")).iter():
            for k, v in el.attrib.items():
                if k not in NOT_TEXT_ATTRS and CJK.search(v):
                    yield f, where(v), v, False
            if el.text and CJK.search(el.text):
                yield f, where(el.text.strip()), el.text, False


def main():
    entries, global_entries, problems = load_entries()
    missing = []
    seen_allowed = set()
    for f, line, text, global_only in list(code_texts()) + list(layout_texts()):
        if text in (global_entries if global_only else entries):
            continue
        if text in ALLOWED or f in ALLOWED_FILES:
            seen_allowed.add(text)
            continue
        missing.append(f"{f}:{line}: {text!r}")
    for m in missing:
        print("no English entry:", m)
    for p in problems:
        print(p)
    if missing or problems:
        print(f"{len(missing)} texts without an English entry, {len(problems)} faulty entries")
        return 1
    print("every Chinese text has an English entry or is allowed on purpose")
    return 0


if __name__ == "__main__":
    sys.exit(main())
