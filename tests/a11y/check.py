#!/usr/bin/python3
# SPDX-FileCopyrightText: 2026-2027 The VexPopupPanel authors
# SPDX-License-Identifier: BSD-3-Clause
"""Judges what run-demo.sh recorded in OUTDIR; on a failure says what was seen
and exits 1.
Usage: check.py OUTDIR ORCA-LOG"""
import re
import sys

PANEL = 'Меню'
BUTTON = 'Показать меню'
NODE = re.compile(r"^( *)(\S+) '(.*)' \[([^\]]*)\] \((-?\d+),(-?\d+) (-?\d+)x(-?\d+)\)$")
EVENT = re.compile(r"^(\S+) d1=(-?\d+) (\S+) '(.*?)' \[([^\]]*)\] parent=")
SPEECH = re.compile(r" - SPEECH OUTPUT: '(.*)' ?\{")  # Orca 48 put a space before the {

out, orcalog = sys.argv[1:]
marks = {m: (int(e), int(o)) for m, e, o in (line.split() for line in open(out + '/marks'))}
events = open(out + '/events.log').read().splitlines()
orca = open(orcalog, errors='replace').read().splitlines()
failures = []


def fail(what, seen):
    failures.append('%s; seen:\n%s' % (what, '\n'.join('    ' + s for s in seen) or '    nothing'))


class Node:
    def __init__(self, line):
        m = NODE.match(line)
        if not m:
            sys.exit('check.py: unreadable tree line %r' % line)
        self.depth, self.role, self.name = len(m[1]) // 2, m[2], m[3]
        self.states = m[4].split(',')
        self.x, self.y, self.w, self.h = map(int, m.group(5, 6, 7, 8))
        self.line, self.children = line.strip(), []

    def find(self, role, name):
        if (self.role, self.name) == (role, name):
            return self
        return next((f for f in (c.find(role, name) for c in self.children) if f), None)


def tree(file):
    """The application's node; its children are the top-level windows."""
    stack = []
    for line in open(out + '/' + file).read().splitlines():
        node = Node(line)
        del stack[node.depth:]
        if stack:
            stack[-1].children.append(node)
        stack.append(node)
    return stack[0]


def phase(start, end=None):
    """The event lines and Orca's utterances from mark start to mark end."""
    (e0, o0), (e1, o1) = marks[start], marks[end] if end else (None, None)
    return events[e0:e1], [m[1] for m in map(SPEECH.search, orca[o0:o1]) if m]


# The form and its button before the popup.
form = next((w for w in tree('tree-form.txt').children if w.name == 'Form1'), None)
button = form and form.find('push_button', BUTTON)
if not button:
    sys.exit("FAIL: no window 'Form1' with a push_button %r in %s/tree-form.txt" % (BUTTON, out))

# While popped up: the host a dialog named after the panel, directly below the
# button, with the panel, focused, as its only child (no border widget).
popup, said = phase('popup', 'dismiss')
hosts = [w for w in tree('tree-popup.txt').children if w.name != 'Form1' and 'showing' in w.states]
if len(hosts) != 1:
    fail('not one popup window besides the form', [w.line for w in hosts])
else:
    host = hosts[0]
    if (host.role, host.name) != ('dialog', PANEL):
        fail('the popup window is not the dialog %r' % PANEL, [host.line])
    if (host.x, host.y) != (button.x, button.y + button.h):
        fail('the popup is not at the button\'s bottom-left corner %d,%d' % (button.x, button.y + button.h),
             [host.line])
    kids = host.children
    if len(kids) != 1 or (kids[0].role, kids[0].name) != ('filler', PANEL) or 'focused' not in kids[0].states:
        fail('the popup window\'s children are not just the focused panel', [k.line for k in kids])
if not any(m and (m[1], m[3], m[4]) == ('window:activate', 'dialog', PANEL) for m in map(EVENT.match, popup)):
    fail('no window:activate from the dialog %r on popup' % PANEL, [e for e in popup if e.startswith('window:')])
if not any(m and (m[1], m[3], m[4]) == ('focus:', 'filler', PANEL) for m in map(EVENT.match, popup)):
    fail('no focus: on the panel on popup', [e for e in popup if e.startswith('focus:')])
# Orca goes on to read the panel's label, as it does for any dialog.
print('Orca on popup: %s' % ' | '.join(repr(s) for s in said))
if not any(s.startswith(PANEL + ' dialog') for s in said):
    fail('Orca did not announce %r on popup' % (PANEL + ' dialog'), said)

# After the dismissal: the focus goes to showing objects only, last to the button.
after, _ = phase('dismiss')
focus = [e for e in after if e.startswith('focus:') or e.startswith('object:state-changed:focused d1=1')]
for e in focus:
    m = EVENT.match(e)
    if not m or 'showing' not in m[5].split(','):
        fail('a focus event after the dismissal on an object gone or not showing', [e])
last = [m for m in map(EVENT.match, focus) if m and m[1] == 'focus:'][-1:]
if not last or (last[0][3], last[0][4]) != ('push_button', BUTTON):
    fail('the last focus: after the dismissal is not the button %r' % BUTTON, focus)

for f in failures:
    print('FAIL: ' + f)
print('%s (artefacts in %s)' % ('FAILED' if failures else 'PASS', out))
sys.exit(1 if failures else 0)
