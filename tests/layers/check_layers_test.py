#!/usr/bin/env python3
"""The layer check on copies of the tree: the tree as it is passes, and each way of reaching above
a folder's layer fails with a line that names the file and what it included.

    python3 tests/layers/check_layers_test.py SOURCE_ROOT"""
import os, shutil, subprocess, sys, tempfile

source = os.path.abspath(sys.argv[1])
check = os.path.join(source, 'scripts', 'check-layers.py')
layers = ['model', 'edits', 'engine', 'formats', 'core', 'platform', 'ui', 'standalone']

# name | the files to add a line to, with their lines | what the check must say (empty: it must pass)
cases = [
    ('the tree as it is', [], []),
    ('a core source reaching the look by a relative path', [('model/Song.cpp',
     '#include "../ui/look/ColourTheme.h"')], ['model/Song.cpp', 'ui/look/ColourTheme.h']),
    ('the engine including the processor', [('engine/Voice.cpp',
     '#include "core/QuorNoteAudioProcessor.h"')], ['engine/Voice.cpp', 'core/QuorNoteAudioProcessor.h', 'CYCLE: '] ),
    ('the song model including an edit', [('model/Song.h',
     '#include "edits/Command.h"')], ['model/Song.h', 'edits/Command.h']),
    ('the look including the editor from beside it', [('ui/look/ColourTheme.cpp',
     '#include "../editor/QuorNoteEditor.h"')], ['ui/look/ColourTheme.cpp', 'ui/editor/QuorNoteEditor.h']),
    ('the platform code including the desktop', [('platform/Platform.cpp',
     '#include "desktop/KeyState.h"')], ['platform/Platform.cpp', 'platform/desktop/KeyState.h']),
    ('a folder the layers do not know', [('widgets/Knob.cpp',
     '#include "model/Song.h"')], ['widgets/Knob.cpp', 'no place in the layers']),
    # A packager's build tree beside the sources, named as they like: its generated batches are not ours.
    ('a build tree of another name', [('out/CMakeCache.txt', 'CMAKE_BUILD_TYPE:STRING=Release'),
     ('out/CMakeFiles/QuorNote.dir/Unity/unity_0_cxx.cxx', '#include "ui/editor/QuorNoteEditor.h"')], []),
]

failures = 0
with tempfile.TemporaryDirectory() as scratch:
    for name, lines, expected in cases:
        tree = os.path.join(scratch, 'tree')
        shutil.rmtree(tree, ignore_errors=True)
        for folder in layers:
            shutil.copytree(os.path.join(source, folder), os.path.join(tree, folder),
                            ignore=shutil.ignore_patterns('*.txt', '*.md', '*.sh'))
        for path, line in lines:
            target = os.path.join(tree, path)
            os.makedirs(os.path.dirname(target), exist_ok=True)
            with open(target, 'a') as f:
                f.write('\n' + line + '\n')
        run = subprocess.run([sys.executable, check, tree], capture_output=True, text=True)
        said = run.stdout + run.stderr
        ok = (run.returncode == 0) if not expected else (run.returncode == 1 and all(e in said for e in expected))
        print('%s: %s (exit %d)' % ('ok' if ok else 'FAILED', name, run.returncode))
        if not ok:
            print(said)
            failures += 1
sys.exit(1 if failures else 0)
