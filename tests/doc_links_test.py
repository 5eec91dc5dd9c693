#!/usr/bin/env python3
"""The README and the guides in docs/: every relative link reaches a file of the checkout, every
#anchor a heading of its page (named as GitHub names them), and every command of the README's
first code block is a file of the checkout.  Usage: doc_links_test.py [ROOT]"""
import os
import re
import sys

root = os.path.abspath(sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), '..'))
FENCE = re.compile(r'^\s*(```|~~~)')
LINK = re.compile(r'!?\[(?:[^\[\]]|\[[^\]]*\])*\]\(\s*<?([^)\s>]*)>?(?:\s+"[^"]*")?\s*\)')


def prose(path):
    """The file's lines outside code blocks (fenced, or indented after a blank line), code spans
    blanked."""
    out, fenced, code = [], False, False
    prev = ''
    with open(path, encoding='utf-8') as f:
        for line in f.read().split('\n'):
            if FENCE.match(line):
                fenced = not fenced
            elif line.strip() and not fenced:
                code = line.startswith('    ') and (code or not prev.strip())
                if not code:
                    out.append(re.sub(r'(`+).+?(?<!`)\1(?!`)', '``', line))
            prev = line
    return out


def anchors(path):
    """GitHub's ids: lower case, punctuation dropped, blanks to '-', repeats suffixed -1, -2..."""
    seen, ids = {}, set()
    with open(path, encoding='utf-8') as f:
        text = f.read()
    fenced = False
    for line in text.split('\n'):
        if FENCE.match(line):
            fenced = not fenced
        m = None if fenced else re.match(r'^ {0,3}#{1,6}\s+(.*?)\s*#*\s*$', line)
        if not m:
            continue
        title = re.sub(r'!?\[([^\]]*)\]\([^)]*\)', r'\1', m.group(1))  # a link keeps its text
        slug = re.sub(r'[^\w\- ]', '', title.lower()).replace(' ', '-')
        n = seen.get(slug, 0)
        seen[slug] = n + 1
        ids.add(slug if n == 0 else f'{slug}-{n}')
    return ids


def main():
    pages = [os.path.join(root, 'README.md')] + sorted(
        os.path.join(root, 'docs', f) for f in os.listdir(os.path.join(root, 'docs')) if f.endswith('.md'))
    errors, count = [], 0
    for page in pages:
        name = os.path.relpath(page, root)
        for line in prose(page):
            for target in LINK.findall(line):
                if re.match(r'^[a-z][a-z0-9+.-]*:', target, re.I):
                    continue  # a URL
                count += 1
                path, _, anchor = target.partition('#')
                dest = os.path.normpath(os.path.join(os.path.dirname(page), path)) if path else page
                if not dest.startswith(root + os.sep) or not os.path.exists(dest):
                    errors.append(f'{name}: link to a missing file: {target}')
                elif anchor and (not dest.endswith('.md') or anchor not in anchors(dest)):
                    errors.append(f'{name}: link to a missing heading: {target}')

    with open(pages[0], encoding='utf-8') as f:
        lines = f.read().split('\n')
    block = []  # the first code block: the indented lines the README starts with
    for line in lines:
        if not line.startswith('    ') or not line.strip():
            break
        block.append(line.strip())
    commands = [line.split()[0] for line in block if not line.startswith('#')]
    if not commands:
        errors.append('README.md: no commands at its start')
    for command in commands:
        if not os.access(os.path.join(root, command), os.X_OK):
            errors.append(f'README.md: the first block names {command}, which is no program of the checkout')

    for error in errors:
        print('FAIL:', error)
    print(f'{count} links in {len(pages)} pages, {len(commands)} commands: '
          f'{"ok" if not errors else str(len(errors)) + " broken"}')
    return 1 if errors else 0


if __name__ == '__main__':
    sys.exit(main())
