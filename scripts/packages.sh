# Sourced by ./run and ./check: makes sure the Debian packages the build needs are there.
# As root it installs what is missing; otherwise it names the packages and stops.

# What building the program, its tests and benchmarks takes.
TARNWELD_PACKAGES=(
    cmake g++ make pkg-config
    libncurses-dev libmount-dev libsystemd-dev libpq-dev
    qt6-base-dev libxcb1-dev
    libgtest-dev libgmock-dev libbenchmark-dev
)

# What the checks take besides: the format check, a journald and a display of their own, the
# package check, the scripts that drive the whole program, time zones that count leap seconds,
# the report's journal files, page, database and a clock set for its week of entries, Unicode's
# data to check the generated tables against, and a disc image to mount.
TARNWELD_CHECK_PACKAGES=(
    clang-format python3 systemd jq iproute2 xvfb x11-utils lintian dpkg-dev
    tzdata systemd-journal-remote chromium faketime postgresql unicode-data genisoimage
)

# ./check --windows: the cross compiler, GoogleTest's sources, the installer's tools, Wine, and
# a display for windows with a script that types into them. Wine's X11 driver loads the X
# libraries and its fonts only where they are installed.
TARNWELD_WINDOWS_PACKAGES=(
    cmake make clang-format
    g++-mingw-w64-x86-64-posix googletest wixl msitools
    wine64 fonts-wine xvfb python3 xdotool
    libxrender1 libxi6 libxrandr2 libxcursor1 libxfixes3 libxcomposite1 libxinerama1
)

ensure_packages() {
    local missing=() package
    for package in "$@"; do
        dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q 'ok installed' ||
            missing+=("$package")
    done
    [ ${#missing[@]} -eq 0 ] && return 0
    if [ "$(id -u)" -eq 0 ]; then
        echo "Installing ${missing[*]}" >&2
        apt-get update -qq &&
            DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends \
                "${missing[@]}" >/dev/null
    else
        echo "Missing Debian packages: ${missing[*]}" >&2
        echo "Install them with: sudo apt-get install ${missing[*]}" >&2
        return 1
    fi
}
