#!/usr/bin/env bash
# Makes the framework's modules the build compiles: a copy of Debian's JUCE modules with the
# project's changes to the framework (patches/juce/*.patch, applied in name order with patch -p1
# from inside the modules folder, each hunk exactly where its lines are: no fuzz) in .juce/modules
# of the tree. The patches are made for one version of the framework, the one patches/juce/VERSION
# names (the build reads it there too), and are refused on any other. The copy is stamped with
# what it was made from - the version, the package that holds the modules at its own version, a
# hash of each file the patches change as it was before them, and a hash of each patch - and made
# again only when one of those changed.
# Usage: scripts/juce-patches.sh [--check]   (--check: only says whether the copy is up to date;
# cmake/PatchedJuce.cmake asks it each time the build is configured)
set -euo pipefail

here="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
source="${QUOR_JUCE_MODULES:-/usr/share/juce/modules}"
wanted="$(tr -d '[:space:]' < "$here/patches/juce/VERSION")"
copy="$here/.juce"

header="$source/juce_core/system/juce_StandardHeader.h"
[ -f "$header" ] || { echo "juce-patches: no JUCE modules at $source (the package juce-modules-source)" >&2; exit 1; }
number() { sed -n "s/^#define $1 *\([0-9][0-9]*\).*/\1/p" "$header"; }
version="$(number JUCE_MAJOR_VERSION).$(number JUCE_MINOR_VERSION).$(number JUCE_BUILDNUMBER)"
if [ "$version" != "$wanted" ]; then
    echo "juce-patches: the JUCE modules at $source are version $version, but the patches in" \
         "patches/juce are made for $wanted: port them to $version (and write $version in" \
         "patches/juce/VERSION) before building" >&2
    exit 1
fi

# The stamp. A new build of the same version (a fix in a file no patch touches) changes the
# package's version; a changed file under a patch changes its hash even where no package tells.
shopt -s nullglob
patches=("$here"/patches/juce/*.patch)
stamp="juce $version"$'\n'
package="$(dpkg-query -S "$header" 2>/dev/null | head -n 1 | cut -d : -f 1 || true)"
if [ -n "$package" ]; then
    stamp+="package $package $(dpkg-query -W -f='${Version}' "$package")"$'\n'
else
    stamp+="package none"$'\n'
fi
for file in $(cat /dev/null "${patches[@]}" | sed -n 's|^+++ b/\([^[:space:]]*\).*|\1|p' | sort -u); do
    if [ -f "$source/$file" ]; then
        stamp+="file $file $(sha256sum < "$source/$file" | cut -d ' ' -f 1)"$'\n'
    else
        stamp+="file $file none"$'\n'
    fi
done
for p in "${patches[@]}"; do
    stamp+="$(basename "$p") $(sha256sum < "$p" | cut -d ' ' -f 1)"$'\n'
done

if [ -f "$copy/stamp" ] && [ "$(cat "$copy/stamp"; echo x)" = "${stamp}x" ] && [ -d "$copy/modules" ]; then
    exit 0
fi
if [ "${1:-}" = --check ]; then
    echo "juce-patches: $copy/modules is missing, or was made from other patches or another framework" >&2
    exit 1
fi

echo "juce-patches: copying JUCE $version from $source into .juce/modules and applying ${#patches[@]} patches"
mkdir -p "$copy"
work="$copy/modules.new"
rm -rf "$work"
cp -R "$source" "$work"
for p in "${patches[@]}"; do
    if ! (cd "$work" && patch -p1 --batch --forward --quiet --fuzz=0 < "$p"); then
        echo "juce-patches: $(basename "$p") does not apply to JUCE $version" >&2
        rm -rf "$work"
        exit 1
    fi
done
find "$work" -name '*.orig' -delete

# Only the files whose text changed replace those of the old copy, with the time of now: the build
# then compiles again what a changed patch touched (a patch taken away included) and nothing else.
rm -f "$copy/stamp"
if [ -d "$copy/modules" ]; then
    { diff -rq "$copy/modules" "$work" || true; } | while IFS= read -r line; do
        case "$line" in
            "Files $copy/modules/"*)
                file="${line#Files $copy/modules/}"
                file="${file%% and *}"
                cp "$work/$file" "$copy/modules/$file"
                ;;
            "Only in $copy/modules"*)
                folder="${line#Only in }"
                rm -rf "${folder%%: *}/${folder#*: }"
                ;;
            "Only in $work"*)
                folder="${line#Only in $work}"
                cp -R "$work${folder%%: *}/${folder#*: }" "$copy/modules${folder%%: *}/"
                ;;
        esac
    done
    rm -rf "$work"
else
    mv "$work" "$copy/modules"
fi
printf '%s' "$stamp" > "$copy/stamp"
