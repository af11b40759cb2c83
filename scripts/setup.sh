# Shared set-up for scripts/run, scripts/test and scripts/screenshot: makes
# sure the Debian packages Kestrow needs are installed, then configures and
# builds the project in build/. Sourced, not run.

KESTROW_ROOT=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
KESTROW_BUILD="$KESTROW_ROOT/build"

# The build, the tests and their real tools; the icon sizes are drawn with
# rsvg-convert, the installed files checked with the desktop's validators,
# the Debian packages built as Debian builds them (dpkg-buildpackage with
# debhelper and build-essential, from the files git keeps) and checked with
# lintian, and the window read as a screen
# reader reads it through the accessibility bus (at-spi2-core, pyatspi, dbus)
# against what GTK itself lays out (gir1.2-gtk-3.0),
# annotations compared with the peer users know (rcs-blame), line and word
# differences taken from dtl (libdtl-dev), the patches Kestrow writes
# applied with patch, the texts' catalogues made with gettext's tools and
# the toolkit's own texts translated (wx3.2-i18n), the agent's messages
# encoded with MessagePack (libmsgpack-cxx-dev) and carried by the real ssh
# to a real sshd that the tests start on the loopback address
# (openssh-client, openssh-server), the real sudo that starts it as root
# (sudo), and the German locale
# made from Debian's locale sources (locales) for the tests that read what
# GTK shows in German.
KESTROW_PACKAGES=(cmake g++ pkg-config libwxgtk3.2-dev libgtk-3-dev libx11-dev libbsd-dev
                  googletest libgtest-dev libbenchmark-dev rcs xvfb xauth librsvg2-bin
                  desktop-file-utils appstream groff-base dpkg-dev file
                  build-essential debhelper lintian git
                  at-spi2-core python3-pyatspi gir1.2-gtk-3.0 dbus-daemon rcs-blame
                  libdtl-dev patch gettext wx3.2-i18n locales libmsgpack-cxx-dev
                  openssh-client openssh-server sudo)

# The locales the tests run under, made when missing: as root directly,
# through sudo when that is available, otherwise says what to run and stops.
KESTROW_LOCALES=(de_DE.UTF-8)
kestrow_make_locales() {
    local wanted
    for wanted in "${KESTROW_LOCALES[@]}"; do
        if locale -a 2>/dev/null | grep -qix "${wanted/UTF-8/utf8}"; then
            continue
        fi
        local make=(localedef -i "${wanted%%.*}" -f UTF-8 "$wanted")
        echo "Making the locale $wanted"
        if [ "$(id -u)" -eq 0 ]; then
            "${make[@]}"
        elif command -v sudo >/dev/null 2>&1; then
            sudo "${make[@]}"
        else
            false
        fi || {
            echo "Making the locale failed; run as root: ${make[*]}" >&2
            return 1
        }
    done
}

kestrow_missing_packages() {
    local pkg
    for pkg in "$@"; do
        if [ "$(dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null)" != "install ok installed" ]; then
            printf '%s\n' "$pkg"
        fi
    done
}

# Installs whatever of the given packages is missing: directly as root,
# through sudo when that is available, otherwise says what to run and stops.
kestrow_install_packages() {
    local missing
    mapfile -t missing < <(kestrow_missing_packages "$@")
    [ ${#missing[@]} -eq 0 ] && return 0

    local apt=(apt-get install -y --no-install-recommends "${missing[@]}")
    echo "Installing missing packages: ${missing[*]}"
    if [ "$(id -u)" -eq 0 ]; then
        DEBIAN_FRONTEND=noninteractive apt-get update -q &&
            DEBIAN_FRONTEND=noninteractive "${apt[@]}"
    elif command -v sudo >/dev/null 2>&1; then
        sudo apt-get update -q && sudo DEBIAN_FRONTEND=noninteractive "${apt[@]}"
    else
        echo "Kestrow needs these Debian packages: ${missing[*]}" >&2
        echo "Install them as root with: apt-get install ${missing[*]}" >&2
        return 1
    fi || {
        echo "Installing the packages failed; run: apt-get install ${missing[*]}" >&2
        return 1
    }
}

# Configures a build folder the first time, then builds incrementally. Extra
# arguments (cache options) go to cmake on every call, so that an option also
# reaches a folder configured before without it; a folder configured before
# keeps its other settings, its build type among them.
kestrow_build() {
    local dir=$1
    shift
    if [ ! -f "$dir/CMakeCache.txt" ]; then
        cmake -S "$KESTROW_ROOT" -B "$dir" -DCMAKE_BUILD_TYPE=RelWithDebInfo "$@" || return 1
    elif [ $# -gt 0 ]; then
        cmake -S "$KESTROW_ROOT" -B "$dir" "$@" >/dev/null || return 1
    fi
    cmake --build "$dir" -j "$(nproc)"
}
