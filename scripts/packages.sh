# Sourced by ./run and ./check: makes sure the Debian packages the build needs are there.
# As root it installs what is missing; otherwise it names the packages and stops.

# What building the program, its tests and benchmarks takes.
TARNWELD_PACKAGES=(
    cmake g++ make pkg-config
    libncurses-dev libmount-dev libsystemd-dev libpq-dev libpugixml-dev
    liblzma-dev liblz4-dev libzstd-dev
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

# ./check --windows: the cross compilers for 64 and 32 bits, GoogleTest's sources, what unpacks
# a source package (for pugixml), the installer's tools, Wine for both (the 32-bit one from the i386 architecture), and a display
# for windows with a script that types into them. Wine's X11 driver loads the X libraries and
# its fonts only where they are installed, in each of the two architectures.
TARNWELD_WINDOWS_PACKAGES=(
    cmake make clang-format
    g++-mingw-w64-x86-64-posix g++-mingw-w64-i686-posix googletest dpkg-dev wixl msitools
    wine64 wine32:i386 fonts-wine xvfb python3 xdotool
    libxrender1 libxi6 libxrandr2 libxcursor1 libxfixes3 libxcomposite1 libxinerama1
    libxrender1:i386 libxi6:i386 libxrandr2:i386 libxcursor1:i386 libxfixes3:i386
    libxcomposite1:i386 libxinerama1:i386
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
        # A package of another architecture (wine32:i386) needs that architecture first.
        local architecture
        for architecture in $(printf '%s\n' "${missing[@]}" | sed -n 's/.*:\([a-z0-9]*\)$/\1/p' |
                                  sort -u); do
            dpkg --print-foreign-architectures | grep -qx "$architecture" ||
                dpkg --add-architecture "$architecture"
        done
        apt-get update -qq &&
            DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends \
                "${missing[@]}" >/dev/null
    else
        echo "Missing Debian packages: ${missing[*]}" >&2
        echo "Install them with: sudo apt-get install ${missing[*]}" >&2
        return 1
    fi
}
