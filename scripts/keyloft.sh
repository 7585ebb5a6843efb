#!/usr/bin/env bash
# Keyloft's one set-up script: installs what is missing, builds, then starts the
# application (`run`) or runs the whole test suite (`test`).
set -euo pipefail

# Every Debian package the build, the application and the tests need.
PACKAGES=(
    g++ cmake ninja-build pkg-config
    qt6-base-dev qt6-base-dev-tools qt6-pdf-dev qt6-multimedia-dev qt6-svg-dev libgl-dev
    libsqlite3-dev libssl-dev libminizip-dev zlib1g-dev libzxing-dev qtkeychain-qt6-dev libzxcvbn-dev
    libx11-dev libxtst-dev libavahi-client-dev diceware libicu-dev
    libbenchmark-dev
    clang libclang-rt-14-dev clang-format python3 openssl
    xvfb xauth dbus dbus-x11 gnome-keyring xdotool x11-xkb-utils
    xdg-utils shared-mime-info desktop-file-utils appstream
)

here=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build="${KEYLOFT_BUILD_DIR:-$here/build}"
jobs=$(nproc 2>/dev/null || echo 4)

as_root() {
    if [ "$(id -u)" = 0 ]; then "$@"; else sudo "$@"; fi
}

install_packages() {
    local missing=()
    for p in "${PACKAGES[@]}"; do
        if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
            missing+=("$p")
        fi
    done
    if [ ${#missing[@]} -gt 0 ]; then
        echo "Installing: ${missing[*]}"
        as_root apt-get update -qq
        as_root env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends "${missing[@]}"
    fi
}

configure_and_build() {
    local werror=OFF
    [ "${CI:-}" = true ] && werror=ON
    cmake -S "$here" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKEYLOFT_WERROR=$werror "$@"
    cmake --build "$build" -j "$jobs"
}

case "${1:-}" in
    run)
        install_packages
        configure_and_build -DKEYLOFT_BUILD_TESTS=OFF -DKEYLOFT_BUILD_BENCH=OFF
        if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
            exec xvfb-run -a -s "-screen 0 1280x1024x24" "$build/src/app/Keyloft"
        fi
        exec "$build/src/app/Keyloft"
        ;;
    test)
        install_packages
        configure_and_build
        cd "$build"
        ctest --output-on-failure -j "$jobs" --timeout 600
        ;;
    sanitize)
        # The whole suite once more, built with address and undefined-behaviour checks.
        install_packages
        build="${KEYLOFT_SANITIZE_BUILD_DIR:-$here/build-sanitize}"
        configure_and_build -DKEYLOFT_SANITIZE=ON -DKEYLOFT_BUILD_BENCH=OFF
        cd "$build"
        ASAN_OPTIONS="detect_leaks=0:detect_stack_use_after_return=1" \
            UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1" \
            ctest --output-on-failure -j "$jobs" --timeout 900
        ;;
    install)
        install_packages
        ;;
    *)
        echo "usage: $0 run|test|sanitize|install" >&2
        exit 2
        ;;
esac
