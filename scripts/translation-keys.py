#!/usr/bin/env python3
"""Lists every English text the program hands to the translation table, one per line, sorted.

    scripts/translation-keys.py [--check resources/languages.ini] [src] [resources]

Texts are found where the code writes them as string literals:
    Translate("..."), TranslateFormat("...", ...), TranslatableText("...")
(TranslatableText marks a text that reaches Translate later through a variable). With --check, it
also reads the [English] section of the translation file and fails when a text is missing there or
when an English entry does not map to itself.

The check also looks at the texts a window shows without naming the table: literals handed to a
control's caption, list items, columns, hints and message boxes in the code, and the control texts
of dialog, menu and string-table resources (.rc). Each must be a key of [English] (the window
translates it through its text registration), or one of the few texts shown in English in every
language (ALWAYS_ENGLISH).
"""
import pathlib
import re
import sys

CALL = re.compile(r'\b(?:Translate|TranslateFormat|TranslatableText)\(\s*((?:"(?:[^"\\\n]|\\.)*"\s*)+)[,)]')
LITERAL = re.compile(r'"((?:[^"\\\n]|\\.)*)"')
ESCAPES = {'n': '\n', 't': '\t', 'r': '\r', '\\': '\\', '"': '"', "'": "'", '0': '\0'}

# Calls whose literal arguments a window shows, and which arguments those are (None: every one).
SHOWN = {
    'Create': None, 'SetText': None, 'SetCaption': None, 'SetHint': None, 'SetItems': None,
    'AddColumn': [0], 'SetColumnCaption': None, 'SetItemText': None, 'AddItem': None,
    'SetLabelText': None, 'SetPageCaption': None, 'AddButton': None, 'ShowMessage': None,
    'ShowMessageBox': None, 'ShowError': None, 'ShowErrorMessage': None, 'ShowBalloon': None,
    'ShowTimedMessage': None, 'ShowStatus': None, 'SetPaneTitles': None, 'AddHeadings': None,
    'SetWindowTextW': [1], 'MessageBoxW': [1, 2], 'CreateWindowExW': [2], 'AddControl': [7],
    # Text registrations of windows that stay open while the language changes: name, English.
    'AddCaption': [1], 'Caption': [1],
    # Tray menu items: command, caption; a submenu's caption.
    'Item': [1], 'Plain': [1], 'Submenu': [0],
}
SHOWN_CALL = re.compile(r'(?<![A-Za-z0-9_])(' + '|'.join(SHOWN) + r')\(')
# A literal given to a shown field of a record (a balloon's title, a page's caption).
SHOWN_FIELD = re.compile(r'(?:\.|->|\b)(?:Caption|Title|Text|Hint|Message)\s*=\s*((?:(?:L|u8)?"(?:[^"\\\n]|\\.)*"\s*)+);')
PURE_LITERALS = re.compile(r'^\s*(?:(?:L|u8)?"(?:[^"\\\n]|\\.)*"\s*)+$')

# Resource statements that carry a shown text as their first string.
# Tables of texts that a window translates through a variable (column headings, list items), in a
# file that does so; names of controls and formats in such tables are not texts.
THROUGH_VARIABLE = re.compile(r'\bTranslate(?:Format)?\(\s*(?!")[A-Za-z_]')
TABLE = re.compile(r'(?:\[\s*\w*\s*\]\s*=\s*|:\s*)\{((?:\s*(?:"(?:[^"\\\n]|\\.)*"\s*)+,?)+)\s*\}')
IDENTIFIER = re.compile(r'^(?:\w*[a-z][A-Z]\w*|[A-Z0-9_]+)$')

RC_TEXT = re.compile(r'^\s*(CAPTION|LTEXT|RTEXT|CTEXT|PUSHBUTTON|DEFPUSHBUTTON|GROUPBOX|CHECKBOX|AUTOCHECKBOX|'
                     r'RADIOBUTTON|AUTORADIOBUTTON|STATE3|AUTO3STATE|PUSHBOX|CONTROL|MENUITEM|POPUP)\s+'
                     r'L?"((?:[^"]|"")*)"', re.M)
RC_STRINGTABLE = re.compile(r'\bSTRINGTABLE\b[^{]*?\b(?:BEGIN|\{)(.*?)\b(?:END|\})', re.S)
RC_STRING = re.compile(r'^\s*[A-Za-z0-9_]+\s*,?\s*L?"((?:[^"]|"")*)"', re.M)

# Shown in English in every language: the hidden options window and its messages, the language
# menu's file item, the tray title of a database failure, and names (the product, build kinds).
ALWAYS_ENGLISH = {
    'Hidden Options', 'Parameter', 'Value', 'True', 'False', 'Open File...', 'DB Error',
    'You must launch this application as an administrator in order to be able to relocate the database.',
}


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


def sources(src):
    for path in sorted(pathlib.Path(src).rglob('*')):
        if path.suffix in ('.cpp', '.h'):
            yield path, path.read_text(encoding='utf-8')


def keys(src):
    found = set()
    for _, text in sources(src):
        for m in CALL.finditer(text):
            found.add(''.join(unescape(b) for b in LITERAL.findall(m.group(1))))
    return sorted(found)


def arguments(text, pos):
    """The top-level arguments of the call whose '(' ends just before pos."""
    args, depth, start, i = [], 0, pos, pos
    while i < len(text):
        c = text[i]
        if c in '"\'':
            i += 1
            while i < len(text) and text[i] != c:
                i += 2 if text[i] == '\\' else 1
        elif c in '([{':
            depth += 1
        elif c in ')]}':
            if depth == 0:
                args.append(text[start:i])
                return args
            depth -= 1
        elif c == ',' and depth == 0:
            args.append(text[start:i])
            start = i + 1
        elif c == ';':
            break
        i += 1
    return args


def is_text(value):
    """A literal a person reads: a word of two letters or more that is not just the product name."""
    return re.search(r'[A-Za-z]{2}', value) and value.strip() != 'Trafnix'


def shown_literals(src):
    """(place, text) for every literal a window shows without going through Translate."""
    for path, text in sources(src):
        if path.suffix != '.cpp':
            continue
        for m in SHOWN_CALL.finditer(text):
            args = arguments(text, m.end())
            wanted = SHOWN[m.group(1)]
            for index, arg in enumerate(args):
                if wanted is not None and index not in wanted:
                    continue
                arg = arg.strip()
                items = arguments(arg[1:] + ')', 0) if arg.startswith('{') and arg.endswith('}') else [arg]
                for item in items:
                    if not PURE_LITERALS.match(item):
                        continue
                    value = ''.join(unescape(b) for b in LITERAL.findall(item))
                    if is_text(value):
                        yield f'{path}:{text.count(chr(10), 0, m.start()) + 1}', value
        for m in SHOWN_FIELD.finditer(text):
            value = ''.join(unescape(b) for b in LITERAL.findall(m.group(1)))
            if is_text(value):
                yield f'{path}:{text.count(chr(10), 0, m.start()) + 1}', value
        if not THROUGH_VARIABLE.search(text):
            continue
        for m in TABLE.finditer(text):
            for item in re.findall(r'((?:"(?:[^"\\\n]|\\.)*"\s*)+)', m.group(1)):
                value = ''.join(unescape(b) for b in LITERAL.findall(item))
                if is_text(value) and not IDENTIFIER.match(value):
                    yield f'{path}:{text.count(chr(10), 0, m.start()) + 1}', value


def resource_texts(resources):
    """(place, text) for the control, menu and string-table texts of the resource scripts."""
    for path in sorted(pathlib.Path(resources).rglob('*.rc')):
        text = path.read_text(encoding='utf-8', errors='replace')
        found = [(m.start(), m.group(2)) for m in RC_TEXT.finditer(text)]
        for table in RC_STRINGTABLE.finditer(text):
            found += [(table.start(1) + m.start(), m.group(1)) for m in RC_STRING.finditer(table.group(1))]
        for start, value in found:
            value = value.replace('""', '"')
            if is_text(value):
                yield f'{path}:{text.count(chr(10), 0, start) + 1}', value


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
    root = pathlib.Path(__file__).resolve().parent.parent
    src = argv[0] if argv else str(root / 'src')
    resources = argv[1] if len(argv) > 1 else str(pathlib.Path(src).resolve().parent / 'resources')
    found = keys(src)
    if ini is None:
        for k in found:
            print(k)
        return 0
    english = english_section(ini)
    bad = [f'missing from [English]: {k}' for k in found if k.upper() not in english]
    bad += [f'[English] entry does not map to itself: {k}' for k, v in english.values() if k != v]
    shown = list(shown_literals(src)) + list(resource_texts(resources))
    bad += [f'{place}: shown text is not a key of [English]: {value}' for place, value in shown
            if value.upper() not in english and value not in ALWAYS_ENGLISH]
    for b in bad:
        print(b, file=sys.stderr)
    print(f'{len(found)} texts in the code, {len(shown)} shown texts outside it, {len(english)} in [English]')
    return 1 if bad else 0


if __name__ == '__main__':
    sys.exit(main(sys.argv[1:]))
