#!/usr/bin/env python3
"""The framework's patched copy (scripts/juce-patches.sh) made in a scratch tree from a copy of the
framework's modules: it is made and found up to date; a hunk whose lines moved is refused rather
than placed nearby; a file under a patch that changed after the copy was made, or another wanted
version, makes the copy out of date.

    python3 tests/patches/juce_patches_test.py SOURCE_ROOT [FRAMEWORK_MODULES]"""
import os, shutil, subprocess, sys, tempfile

source = os.path.abspath(sys.argv[1])
modules = sys.argv[2] if len(sys.argv) > 2 else '/usr/share/juce/modules'
caret = 'juce_gui_basics/keyboard/juce_CaretComponent.cpp'
failures = 0


def check(name, ok, said=''):
    global failures
    print('%s: %s' % ('ok' if ok else 'FAILED', name))
    if not ok:
        print(said)
        failures += 1


with tempfile.TemporaryDirectory() as scratch:
    tree = os.path.join(scratch, 'tree')
    framework = os.path.join(scratch, 'modules')
    os.makedirs(os.path.join(tree, 'scripts'))
    shutil.copy(os.path.join(source, 'scripts', 'juce-patches.sh'), os.path.join(tree, 'scripts'))
    shutil.copytree(os.path.join(source, 'patches'), os.path.join(tree, 'patches'))
    shutil.copytree(modules, framework)
    env = dict(os.environ, QUOR_JUCE_MODULES=framework)

    def run(*args):
        done = subprocess.run(['bash', os.path.join(tree, 'scripts', 'juce-patches.sh')] + list(args),
                              capture_output=True, text=True, env=env)
        return done.returncode, done.stdout + done.stderr

    def edit(path, old, new):
        # The framework's sources end their lines with CR LF: they are kept as they are.
        with open(path, newline='') as f:
            text = f.read()
        old, new = old.replace('\n', '\r\n'), new.replace('\n', '\r\n')
        assert old in text, path
        with open(path, 'w', newline='') as f:
            f.write(text.replace(old, new, 1))

    status, said = run()
    stamp = open(os.path.join(tree, '.juce', 'stamp')).read() if status == 0 else ''
    check('the framework as it is: the copy is made', status == 0 and 'file %s ' % caret in stamp
          and stamp.startswith('juce ') and '\npackage ' in stamp, said + stamp)
    status, said = run('--check')
    check('the copy just made is up to date', status == 0, said)

    # A file under a patch changes after the copy was made (its lines move down by one, which the
    # patch still finds): the copy is out of date, and making it again brings it up to date.
    caretFile = os.path.join(framework, caret)
    edit(caretFile, '\n', '\n// moved down by a line\n')
    status, said = run('--check')
    check('a changed file under a patch leaves the copy out of date', status == 1 and 'made from' in said, said)
    status, said = run()
    check('the copy is made again from the changed file', status == 0 and run('--check')[0] == 0, said)
    with open(os.path.join(tree, '.juce', 'modules', caret)) as f:
        check('the copy holds the changed file, patched', '// moved down by a line' in f.read())

    # A line the patch only reads around a hunk differs: the default fuzz would place the hunk
    # anyway; the script refuses it.
    edit(caretFile, '\nvoid CaretComponent::timerCallback()', '// a line the patch does not expect\nvoid CaretComponent::timerCallback()')
    loose = subprocess.run(['patch', '-p1', '--dry-run', '--batch', '--forward', '-d', framework,
                            '-i', os.path.join(tree, 'patches', 'juce', '04-caret-blinks-with-the-keys.patch')],
                           capture_output=True, text=True)
    check('the default fuzz would place the hunk', loose.returncode == 0 and 'fuzz' in loose.stdout, loose.stdout)
    status, said = run()
    check('the script refuses the hunk', status == 1 and '04-caret-blinks-with-the-keys.patch does not apply' in said, said)
    check('a refused patch leaves no copy up to date', run('--check')[0] == 1)

    # Another wanted version: refused before anything is made.
    with open(os.path.join(tree, 'patches', 'juce', 'VERSION'), 'w') as f:
        f.write('7.0.99\n')
    status, said = run('--check')
    check('the patches made for another version are refused', status == 1 and 'made for 7.0.99' in said, said)

sys.exit(1 if failures else 0)
