#!/usr/bin/env python3
"""Lists every English text the program hands to the translation table, one per line, sorted.

    scripts/translation-keys.py [--check resources/languages.ini] [src]

Texts are found where the code writes them as string literals:
    Translate("..."), TranslateFormat("...", ...), TranslatableText("...")
(TranslatableText marks a text that reaches Translate later through a variable). With --check, it
also reads the [English] section of the translation file and fails when a text is missing there or
when an English entry does not map to itself.
"""
import pathlib
import re
import sys

CALL = re.compile(r'\b(?:Translate|TranslateFormat|TranslatableText)\(\s*((?:"(?:[^"\\\n]|\\.)*"\s*)+)[,)]')
LITERAL = re.compile(r'"((?:[^"\\\n]|\\.)*)"')
ESCAPES = {'n': '\n', 't': '\t', 'r': '\r', '\\': '\\', '"': '"', "'": "'", '0': '\0'}


def unescape(body):
    out = bytearray()
    i = 0
    raw = body.encode('utf-8')
    while i < len(raw):
        c = raw[i:i + 1]
        if c != b'\\':
            out += c
            i += 1
            continue
        n = chr(raw[i + 1])
        if n == 'x':
            j = i + 2
            while j < len(raw) and chr(raw[j]) in '0123456789abcdefABCDEF':
                j += 1
            out.append(int(raw[i + 2:j], 16) & 0xFF)
            i = j
        else:
            out += ESCAPES.get(n, n).encode('utf-8')
            i += 2
    return out.decode('utf-8', errors='replace')


def keys(src):
    found = set()
    for path in sorted(pathlib.Path(src).rglob('*')):
        if path.suffix not in ('.cpp', '.h'):
            continue
        text = path.read_text(encoding='utf-8')
        for m in CALL.finditer(text):
            found.add(''.join(unescape(b) for b in LITERAL.findall(m.group(1))))
    return sorted(found)


def english_section(ini):
    text = pathlib.Path(ini).read_bytes().decode('utf-8-sig', errors='replace')
    entries, section = {}, None
    for line in text.splitlines():
        line = line.strip()
        if not line or line.startswith(';'):
            continue
        if len(line) >= 2 and line[0] == '[' and line[-1] == ']':
            section = line[1:-1].strip()
            continue
        if section == 'English' and '=' in line:
            key, value = line.split('=', 1)
            entries.setdefault(key.strip().upper(), (key.strip(), value.strip()))
    return entries


def main(argv):
    ini = None
    if len(argv) >= 2 and argv[0] == '--check':
        ini, argv = argv[1], argv[2:]
    src = argv[0] if argv else str(pathlib.Path(__file__).resolve().parent.parent / 'src')
    found = keys(src)
    if ini is None:
        for k in found:
            print(k)
        return 0
    english = english_section(ini)
    bad = [f'missing from [English]: {k}' for k in found if k.upper() not in english]
    bad += [f'[English] entry does not map to itself: {k}' for k, v in english.values() if k != v]
    for b in bad:
        print(b, file=sys.stderr)
    print(f'{len(found)} texts in the code, {len(english)} in [English]')
    return 1 if bad else 0


if __name__ == '__main__':
    sys.exit(main(sys.argv[1:]))
