# SPDX-FileCopyrightText: 2026-2027 The VexPopupPanel authors
# SPDX-License-Identifier: BSD-3-Clause
# Shared by scripts/demo, scripts/test and scripts/bench: Debian packages,
# then a configured and built tree in build/.
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)

build_packages=(cmake g++ make pkgconf qt6-base-dev qt6-base-private-dev libxcb1-dev libxcb-xinput-dev fonts-dejavu-core)
x11_packages=(xvfb openbox xdotool x11-utils x11-xserver-utils wmctrl imagemagick picom)
# tst_eglfs: Qt's eglfs on the X server, drawn by Mesa's software renderer.
x11_packages+=(libegl-mesa0 libgl1-mesa-dri)
# scripts/waysession: headless sway, its input and screenshot tools, Qt's
# Wayland plugin, and what tests/wayland's virtual-input client is built from.
wayland_packages=(sway wtype grim qt6-wayland libwayland-dev wayland-protocols libxkbcommon-dev)

# The Qt Designer plugin (CMake finds Qt's Designer module only with
# libqt6opengl6-dev; its property sheet and the form editor's CMake target for
# its tests are in qt6-tools-private-dev), and Designer itself for the test
# that runs it.
build_packages+=(qt6-tools-dev libqt6opengl6-dev qt6-tools-private-dev)
x11_packages+=(designer-qt6)
# Only for scripts/test: the reference from the public header, checked for
# warnings, with its Qt Help file (qhelpgenerator), and abidiff for the
# library's ABI.
test_packages=(doxygen qt6-documentation-tools abigail-tools)
# tests/packaging: the example's qmake build, and the Debian packages built,
# checked and installed.
test_packages+=(qmake6 build-essential dpkg-dev debhelper lintian)
# scripts/fbsession: Qt's vnc platform in a network namespace with loopback
# only (ip brings it up), and tests/support/rfb.py, the VNC client.
test_packages+=(iproute2 python3)
# The desktop fonts the demo is checked in: Noto Sans, Cantarell (and DejaVu Sans).
test_packages+=(fonts-noto-core fonts-cantarell)
# tests/display/ibus-session.sh: an input method (IBus with pinyin) for tst_inputmethod.
test_packages+=(ibus ibus-libpinyin)
# scripts/a11ysession: the AT-SPI buses, the Orca screen reader, and the
# Python bindings that tests/a11y reads AT-SPI with.
a11y_packages=(at-spi2-core dbus dbus-x11 orca python3-gi python3-pyatspi gir1.2-atspi-2.0)
test_packages+=("${a11y_packages[@]}")
# KWin as a second window manager for scripts/xsession and compositor for
# scripts/waysession (dbus above gives it its session bus), with its Breeze
# window decoration, and the protocol XML that tests/wayland's kwin-input is
# built from.
# The sessions drive KWin 5.27 (Debian 12) and KWin 6.3 (trixie); the KWin
# tests are left out where it is missing (sid), as the Mutter ones are.
kwin_packages=(kwin-x11 kwin-wayland kwin-style-breeze plasma-wayland-protocols)
# scripts/xsession --wm mutter and scripts/waysession --compositor mutter:
# GNOME's window manager and compositor on its own session bus; on Wayland
# PipeWire for its screen casts, and what tests/wayland/mutter-input.py
# drives it and reads their frames with.
# Mutter 43 (Debian 12) and 48 (trixie) are driven; sid's is not.
mutter_packages=(mutter dbus pipewire wireplumber libglib2.0-bin python3-gi gir1.2-gstreamer-1.0
                 gstreamer1.0-pipewire gstreamer1.0-plugins-base)
# suite_release: the release the packages are for (scripts/debian sets it
# for a chroot's), this machine's by default.
: "${suite_release:=$(. /etc/os-release && echo "${VERSION_CODENAME-}")}"
# The Python module for PySide6 (python/), where Debian has PySide6 (not in
# Debian 12): shiboken6's generator, the development files, and the Clang
# headers that the generator's libclang (19 on trixie, 21 on sid) parses with;
# QtUiTools and pyside6-uic for its tests.
python_packages=(shiboken6 libshiboken6-dev libpyside6-dev python3-pyside6.qtwidgets)
[[ $suite_release == trixie ]] && python_packages+=(libclang-common-19-dev)
[[ $suite_release == sid ]] && python_packages+=(libclang-common-21-dev)
if [[ $suite_release == @(trixie|sid) ]]; then
    build_packages+=("${python_packages[@]}")
    test_packages+=(python3-pyside6.qtuitools pyside6-tools)
fi
[[ $suite_release == bookworm ]] && test_packages+=("${kwin_packages[@]}")
[[ $suite_release == @(bookworm|trixie) ]] && test_packages+=("${mutter_packages[@]}")
# KWin 6 on X11 takes its shortcuts (Alt+F4) from a daemon of their own,
# which nothing starts on demand; and Plasma's own application style for
# Qt 6, which gives the popup its shadow under KWin (Debian 12 has it only
# for Qt 5).
[[ $suite_release == trixie ]] && test_packages+=("${kwin_packages[@]}" kglobalacceld kde-style-breeze)

# Everything scripts/test needs.
suite_packages=("${build_packages[@]}" "${x11_packages[@]}" "${wayland_packages[@]}" "${test_packages[@]}")

# Every name an installed package answers to: its own and those it provides
# (newer releases ship libqt6opengl6-dev only as a name another package provides).
installed_names() {
    dpkg-query -W -f='${db:Status-Abbrev}|${Package}, ${Provides}\n' |
        sed -n 's/^ii *|//p' | tr ',' '\n' | sed 's/ *(.*//; s/^ *//; s/:.*//'
}

need_packages() {
    local missing=() p installed
    installed=$(installed_names | sort -u)
    for p in "$@"; do
        grep -qxF "$p" <<<"$installed" || missing+=("$p")
    done
    ((${#missing[@]})) || return 0
    if [[ $(id -u) == 0 ]]; then
        echo "Installing: ${missing[*]}"
        apt-get -o DPkg::Lock::Timeout=600 update -qq
        DEBIAN_FRONTEND=noninteractive apt-get -o DPkg::Lock::Timeout=600 install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
    else
        echo "These Debian packages are missing: ${missing[*]}" >&2
        echo "Install them with: sudo apt-get install ${missing[*]}" >&2
        exit 1
    fi
}

# build_tree_in DIR [CMAKE-ARGS...]
build_tree_in() {
    local dir=$1; shift
    cmake -S "$root" -B "$dir" -DCMAKE_BUILD_TYPE=RelWithDebInfo "$@" >/dev/null &&
        cmake --build "$dir" -j"$(nproc)"
}
build_tree() { build_tree_in "$root/build" "$@"; }
