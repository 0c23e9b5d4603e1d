#!/usr/bin/env bash
# Installs the Debian 12 packages that building, running and testing need, when missing.
set -euo pipefail

packages=(
    build-essential cmake ninja-build pkg-config
    qtbase5-dev qtbase5-dev-tools libxcb1-dev
    qttools5-dev qttools5-dev-tools qttranslations5-l10n
    dfu-util patchelf libusb-1.0-0 python3
    fonts-cantarell
    xvfb xauth xdotool x11-apps imagemagick tmux
    umockdev libumockdev-dev libudev-dev
    clang libclang-rt-14-dev
    librsvg2-bin dpkg-dev file lintian desktop-file-utils appstream
    orca at-spi2-core python3-pyatspi dbus-daemon dbus-x11
    weston qtwayland5
)

missing=()
for p in "${packages[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if ((${#missing[@]})); then
    echo "Installing: ${missing[*]}" >&2
    export DEBIAN_FRONTEND=noninteractive
    apt-get update -qq
    apt-get install -y -qq --no-install-recommends "${missing[@]}" >&2
fi
