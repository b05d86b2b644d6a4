#!/usr/bin/env bash
# Installs every Debian package that building and testing QuorNote needs, and fetches the
# tracker modules the tests play. Safe to run again: it does nothing when all is present.
# openbox is the window manager the desktop tests run QuorStation under, as a user's desktop does.
set -euo pipefail

here="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"

packages=(
    build-essential cmake ninja-build pkg-config ccache git
    juce-modules-source
    libflac-dev libvorbis-dev libogg-dev libpng-dev libjpeg-dev zlib1g-dev libmpg123-dev
    libfreetype-dev libfontconfig-dev libasound2-dev libx11-dev libxext-dev libxrandr-dev
    libxinerama-dev libxcursor-dev libxcomposite-dev libgl-dev libxtst-dev
    libgtest-dev libgmock-dev libbenchmark-dev
    xvfb xauth openmpt123 lame twolame vorbis-tools flac
    openbox
)

missing=()
for p in "${packages[@]}"; do
    if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
        missing+=("$p")
    fi
done

if [ ${#missing[@]} -gt 0 ]; then
    echo "setup: installing ${missing[*]}"
    export DEBIAN_FRONTEND=noninteractive
    apt-get update -qq
    apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
fi

# The framework's modules with the project's patches applied, which the build compiles.
bash "$here/scripts/juce-patches.sh"

# Ardour, whose headless session and export tools play the real plug-in in a DAW session. A machine
# that cannot get it still builds and tests the rest; the DAW session test then skips.
if ! dpkg-query -W -f='${Status}' ardour 2>/dev/null | grep -q "install ok installed"; then
    echo "setup: installing ardour"
    export DEBIAN_FRONTEND=noninteractive
    [ -n "$(ls /var/lib/apt/lists/*Packages 2>/dev/null | head -1)" ] || apt-get update -qq
    apt-get install -y -qq --no-install-recommends ardour >/dev/null \
        || echo "setup: could not install ardour; the DAW session test will be skipped"
fi

# Real modules for the importer and playback tests, taken from Debian's game data packages, and
# real sound files for the sample loading tests. They stay in an ignored folder, never committed.
data="$here/testdata"
fetch_files() {
    local pkg="$1" pattern="$2" folder="$3" extension="${4:-}"
    local stamp="$data/.$pkg"
    [ -f "$stamp" ] && return 0
    local tmp
    tmp="$(mktemp -d)"
    if (cd "$tmp" && apt-get download -qq "$pkg" >/dev/null 2>&1); then
        dpkg-deb -x "$tmp"/*.deb "$tmp/x"
        mkdir -p "$data/$folder"
        find "$tmp/x" -type f -iname "$pattern" -print0 | while IFS= read -r -d '' f; do
            local name
            name="$(basename "$f")"
            [ -n "$extension" ] && name="${name%.*}.$extension"
            cp -n "$f" "$data/$folder/$name"
        done
        touch "$stamp"
    else
        echo "setup: could not download $pkg; tests that need its files will be skipped"
    fi
    rm -rf "$tmp"
}
fetch_modules() { fetch_files "$1" "$2" modules; }

if [ "${QUOR_SKIP_TESTDATA:-0}" != 1 ]; then
    mkdir -p "$data"
    [ -n "$(ls /var/lib/apt/lists/*Packages 2>/dev/null | head -1)" ] || apt-get update -qq
    fetch_modules tecnoballz-data '*.mod'
    fetch_modules gweled '*.s3m'
    fetch_modules ceferino-data '*.xm'
    fetch_modules pingus-data '*.it'
    fetch_files alsa-utils '*.wav' sounds
    # The freedesktop theme's Ogg Vorbis sounds are named .oga; the sampler reads them as .ogg.
    fetch_files sound-theme-freedesktop '*.oga' sounds ogg
fi
