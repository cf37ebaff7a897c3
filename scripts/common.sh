# Shared by scripts/build and scripts/test: Debian packages, ccache and the CMake configuration.
# shellcheck shell=bash

root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)

# Installs the Debian packages that are missing, as root or through sudo.
ensure_packages() {
    local missing=()
    for pkg in "$@"; do
        dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null | grep -q "install ok installed" || missing+=("$pkg")
    done
    [ ${#missing[@]} -eq 0 ] && return 0
    echo "== installing Debian packages: ${missing[*]}"
    local sudo=""
    [ "$(id -u)" -eq 0 ] || sudo="sudo"
    $sudo apt-get update -qq
    DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
}

build_packages=(cmake ninja-build make g++ lld pkg-config ccache juce-modules-source libgtest-dev libbenchmark-dev
                libsleef-dev libfreetype-dev libfontconfig-dev fonts-dejavu-core zlib1g-dev)
test_packages=(xvfb xauth libxtst6 libxtst-dev libxres1 openbox ardour clang libclang-rt-14-dev binutils)

# The X server every test stage runs under. -noreset: by default Xvfb resets whenever its last client
# leaves, and a test process that connects in that moment is refused or cut off (and one cut off
# mid-handshake dies of SIGPIPE).
xvfb_server_args="-screen 0 1920x1080x24 -noreset"

# ccache keyed on paths relative to the checkout, so clones in other folders share the cache.
export CCACHE_BASEDIR="$root"
export CCACHE_MAXSIZE="${CCACHE_MAXSIZE:-8G}"
jobs=$(nproc)

# configure BUILD_DIR [extra cmake args...]: a new build folder uses Ninja; one configured before keeps
# the generator it has (CMake cannot switch a folder's generator).
configure() {
    local dir="$1"; shift
    local generator=()
    [ -f "$dir/CMakeCache.txt" ] || generator=(-G Ninja)
    cmake -S "$root" -B "$dir" "${generator[@]}" -DCMAKE_BUILD_TYPE=Release \
        -DCMAKE_C_COMPILER_LAUNCHER=ccache -DCMAKE_CXX_COMPILER_LAUNCHER=ccache "$@" >/dev/null
}

bundle_name="J294 Tenvora.vst3"
bundle_path() {
    echo "$1/J294Tenvora_artefacts/Release/VST3/$bundle_name"
}
