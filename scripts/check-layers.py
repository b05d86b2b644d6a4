#!/usr/bin/env python3
"""Keeps the folders in their layers: every include of a product source names a file of a folder
its own folder may see, and the folders include one another without a cycle.

    python3 scripts/check-layers.py [ROOT] [--stamp FILE]

A folder is a path's first part; ui/ and platform/ are split one level deeper (ui/look,
platform/desktop). Includes are read as the compiler reads them: from the including file's folder
first ("../ui/look/ColourTheme.h" included), then from the root; includes of files outside the
tree (the framework's, the system's) are not ours to judge. Tests, benchmarks and fuzz targets
are not layers: they may include whatever their program links. Exit 1 with one line per
offending include, and per cycle; on success the stamp file (if named) is touched, so the build
runs the check again only when a source changes."""
import os, re, sys

# Each folder and the folders it may include, lowest first. A library is built from whole
# folders and its folders see no folder of a library above it.
LOWER_THAN_UI = {'platform', 'model', 'engine', 'formats', 'edits', 'core', 'platform/desktop'}
UI = {'ui/look', 'ui/editor', 'ui/pattern', 'ui/sequence', 'ui/sampler', 'ui/panels', 'ui/rhythm',
      'ui/palette', 'ui/dialogs', 'ui/help'}
ALLOWED = {
    'platform':         set(),
    'model':            {'platform'},
    'engine':           {'platform', 'model'},
    'formats':          {'platform', 'model', 'engine'},
    'edits':            {'platform', 'model', 'engine'},
    'core':             {'platform', 'model', 'engine', 'formats', 'edits'},
    'platform/desktop': {'platform'},
    # The look needs nothing but the framework and the desktop it draws on.
    'ui/look':          {'platform', 'platform/desktop'},
    'standalone':       LOWER_THAN_UI | UI,
}
for folder in UI - {'ui/look'}:
    ALLOWED[folder] = LOWER_THAN_UI | UI
LIBRARIES = {
    'quor_core': {'platform', 'model', 'engine', 'formats', 'edits'},
    'QuorNote':  {'core', 'platform/desktop'} | UI,
    'QuorNote_Standalone': {'standalone'},
}
LINKS = {'quor_core': set(), 'QuorNote': {'quor_core'}, 'QuorNote_Standalone': {'QuorNote', 'quor_core'}}
NOT_LAYERS = {'tests', 'bench', 'fuzz', 'resources', 'docs', 'scripts', 'cmake', 'patches', 'testdata'}
DEEPER = {'ui', 'platform'}
SOURCE = ('.h', '.hpp', '.cpp', '.cc', '.cxx', '.inl', '.mm')


def folder(rel):
    parts = rel.split('/')[:-1]
    if not parts:
        return '.'
    return '/'.join(parts[:2] if parts[0] in DEEPER and len(parts) > 1 else parts[:1])


def own_table_holds():
    """The table itself keeps each library below the ones that link it."""
    problems = []
    for library, folders in LIBRARIES.items():
        visible = set(folders)
        for other in LINKS[library]:
            visible |= LIBRARIES[other]
        for f in folders:
            for seen in ALLOWED[f] - visible:
                problems.append('table: %s (in %s) may not see %s, a folder of a library above it'
                                % (f, library, seen))
    return problems


def not_a_layer(root, top):
    """A folder of the root that holds no product code: the tests' and tools' folders, hidden ones,
    and a build tree whatever its name (cmake -B out), whose generated sources are not ours."""
    return (top in NOT_LAYERS or top.startswith(('.', 'build'))
            or os.path.isfile(os.path.join(root, top, 'CMakeCache.txt')))


def sources_of(root):
    found = []
    for d, dirs, names in os.walk(root):
        rel_d = os.path.relpath(d, root)
        if rel_d == '.':
            dirs[:] = [x for x in dirs if not not_a_layer(root, x)]
        for name in names:
            if name.endswith(SOURCE):
                found.append(os.path.normpath(os.path.join(rel_d, name)))
    return sorted(found)


def cycles(graph):
    index, low, stack, on, found, counter = {}, {}, [], set(), [], [0]
    def visit(v):
        index[v] = low[v] = counter[0]; counter[0] += 1; stack.append(v); on.add(v)
        for w in sorted(graph.get(v, ())):
            if w not in index:
                visit(w); low[v] = min(low[v], low[w])
            elif w in on:
                low[v] = min(low[v], index[w])
        if low[v] == index[v]:
            group = []
            while True:
                w = stack.pop(); on.discard(w); group.append(w)
                if w == v:
                    break
            if len(group) > 1:
                found.append(sorted(group))
    sys.setrecursionlimit(10000)
    for v in sorted(graph):
        if v not in index:
            visit(v)
    return found


def check(root):
    problems = own_table_holds()
    files = sources_of(root)
    known = set(files)
    include = re.compile(r'^\s*#\s*include\s*[<"]([^>"]+)[>"]')
    graph = {}
    for f in files:
        own = folder(f)
        if own not in ALLOWED:
            problems.append('%s: the folder %s has no place in the layers (scripts/check-layers.py)' % (f, own))
            continue
        with open(os.path.join(root, f), errors='replace') as text:
            for number, line in enumerate(text, 1):
                m = include.match(line)
                if not m:
                    continue
                target = os.path.normpath(os.path.join(os.path.dirname(f), m.group(1)))
                if target not in known:
                    target = os.path.normpath(m.group(1))
                if target not in known:
                    continue
                other = folder(target)
                if other == own:
                    continue
                graph.setdefault(own, set()).add(other)
                if other not in ALLOWED.get(own, set()):
                    problems.append('%s:%d: %s may not include %s (%s is not below it)'
                                    % (f, number, own, target, other))
    for group in cycles(graph):
        problems.append('CYCLE: ' + ' <-> '.join(group))
    return problems


def main():
    args = sys.argv[1:]
    stamp = None
    if '--stamp' in args:
        i = args.index('--stamp')
        stamp = args[i + 1]
        del args[i:i + 2]
    root = os.path.abspath(args[0] if args else '.')
    problems = check(root)
    for p in problems:
        print('check-layers: ' + p, file=sys.stderr)
    if problems:
        return 1
    if stamp:
        os.makedirs(os.path.dirname(os.path.abspath(stamp)), exist_ok=True)
        with open(stamp, 'w'):
            pass
    return 0


if __name__ == '__main__':
    sys.exit(main())
