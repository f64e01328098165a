#!/usr/bin/env bash
# Cross-builds the libraries the Windows program links (libsodium, brotli,
# libpng, libzip) with mingw-w64, static, from Debian's source packages at the
# versions cmake/mingw-w64-libraries.txt pins, into a prefix outside the clone:
#   ${XDG_CACHE_HOME:-~/.cache}/velmo-quillanthorpe/mingw-w64/<name from the pins>
# cmake/mingw-w64.cmake finds them there. A prefix that is already there is
# kept, so a kept machine skips all of this. Prints the prefix.
# The source packages come through a deb-src list of the project's own
# (/etc/apt/sources.list.d/velmo-quillanthorpe-src.sources), added here when
# missing; zlib is Debian's own build, libz-mingw-w64-dev.
set -euo pipefail
cd "$(dirname "$0")/.."
root="$(pwd)"

pins="$root/cmake/mingw-w64-libraries.txt"
triple=x86_64-w64-mingw32
jobs="${VQ_JOBS:-$(nproc)}"

# The same name cmake/mingw-w64.cmake makes from the pins.
key="$(grep -v '^\s*#' "$pins" | sed '/^\s*$/d' | awk '{ printf "%s%s-%s", (NR > 1 ? "_" : ""), $1, $2 }')"
cache="${XDG_CACHE_HOME:-$HOME/.cache}/velmo-quillanthorpe/mingw-w64"
prefix="$cache/$key"
version_of() { awk -v name="$1" '$1 == name { print $2 }' "$pins"; }

if [ -f "$prefix/.complete" ]; then
  echo "$prefix"
  exit 0
fi

mkdir -p "$cache"
# Another clone on this machine may be building the same prefix right now.
exec 9>"$cache/.lock"
flock 9
if [ -f "$prefix/.complete" ]; then
  echo "$prefix"
  exit 0
fi

as_root() {
  if [ "$(id -u)" -eq 0 ]; then "$@"; else sudo "$@"; fi
}

# Source indexes: only this list's, so nothing else of the machine's apt state
# is touched.
sources_list=/etc/apt/sources.list.d/velmo-quillanthorpe-src.sources
update_sources() {
  as_root apt-get -o DPkg::Lock::Timeout=600 -o Dir::Etc::sourcelist="$sources_list" \
    -o Dir::Etc::sourceparts=- -o APT::Get::List-Cleanup=0 update -qq --error-on=any
}
if [ ! -f "$sources_list" ]; then
  echo "Adding Debian's bookworm source packages to apt ($sources_list)" >&2
  as_root tee "$sources_list" >/dev/null <<'EOF'
# Source packages that Velmo Quillanthorpe cross-builds for Windows
# (scripts/windows-libraries.sh in its repository).
Types: deb-src
URIs: http://deb.debian.org/debian
Suites: bookworm bookworm-updates
Components: main
Signed-By: /usr/share/keyrings/debian-archive-keyring.gpg

Types: deb-src
URIs: http://deb.debian.org/debian-security
Suites: bookworm-security
Components: main
Signed-By: /usr/share/keyrings/debian-archive-keyring.gpg
EOF
  update_sources
elif ! apt-cache showsrc libsodium >/dev/null 2>&1; then
  update_sources
fi

work="$(mktemp -d "$cache/build.XXXXXX")"
trap 'rm -rf "$work"' EXIT
stage="$work/stage"
sources="$work/sources"
mkdir -p "$stage" "$sources"

# Unpacks a pinned source package (Debian's patches applied); prints its folder.
fetch() {
  local package="$1" version
  version="$(version_of "$package")"
  if ! (cd "$sources" && apt-get source -qq "$package=$version" >"$work/$package.log" 2>&1); then
    cat "$work/$package.log" >&2
    echo "Could not fetch the source package $package $version; if Debian no longer serves" \
      "it, raise the pin in $pins." >&2
    exit 1
  fi
  find "$sources" -mindepth 1 -maxdepth 1 -type d -name "$package-*" -print -quit
}

# A step's output goes to its log, shown when it fails.
quietly() {
  local log="$1"
  shift
  if ! "$@" >"$log" 2>&1; then
    tail -n 40 "$log" >&2
    echo "failed: $*" >&2
    exit 1
  fi
}

cmake_build() {
  local name="$1" folder="$2"
  shift 2
  quietly "$work/$name-configure.log" cmake -S "$folder" -B "$work/$name-build" \
    --toolchain "$root/cmake/mingw-w64.cmake" \
    -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX="$prefix" -DBUILD_SHARED_LIBS=OFF "$@"
  quietly "$work/$name-build.log" cmake --build "$work/$name-build" --parallel "$jobs"
  DESTDIR="$stage" quietly "$work/$name-install.log" cmake --install "$work/$name-build"
}

echo "Cross-building the Windows libraries into $prefix" >&2
started=$SECONDS

# libsodium: autotools; SODIUM_STATIC is for its users to define.
folder="$(fetch libsodium)"
(
  cd "$folder"
  quietly "$work/libsodium-autogen.log" ./autogen.sh -s
  quietly "$work/libsodium-configure.log" ./configure --host="$triple" --prefix="$prefix" \
    CC="$triple-gcc-posix" --disable-shared --enable-static --disable-dependency-tracking
  quietly "$work/libsodium-build.log" make -j"$jobs"
  quietly "$work/libsodium-install.log" make install DESTDIR="$stage"
)

# brotli always builds shared libraries beside the static ones ("-static"):
# only the static ones stay, under the plain names.
folder="$(fetch brotli)"
cmake_build brotli "$folder" -DBROTLI_DISABLE_TESTS=ON
for library in brotlicommon brotlidec brotlienc; do
  mv "$stage$prefix/lib/lib$library-static.a" "$stage$prefix/lib/lib$library.a"
done
rm -rf "$stage$prefix/bin" "$stage$prefix"/lib/*.dll.a

folder="$(fetch libpng1.6)"
cmake_build libpng "$folder" -DPNG_SHARED=OFF -DPNG_STATIC=ON -DPNG_TESTS=OFF \
  -DPNG_EXECUTABLES=OFF -DSKIP_INSTALL_PROGRAMS=ON

# libzip: deflate (zlib) only; no other compression and no crypto back end.
folder="$(fetch libzip)"
cmake_build libzip "$folder" -DENABLE_BZIP2=OFF -DENABLE_LZMA=OFF -DENABLE_ZSTD=OFF \
  -DENABLE_GNUTLS=OFF -DENABLE_OPENSSL=OFF -DENABLE_MBEDTLS=OFF -DENABLE_COMMONCRYPTO=OFF \
  -DENABLE_WINDOWS_CRYPTO=OFF -DBUILD_TOOLS=OFF -DBUILD_REGRESS=OFF -DBUILD_EXAMPLES=OFF \
  -DBUILD_DOC=OFF

rm -rf "$prefix"
mv "$stage$prefix" "$prefix"
touch "$prefix/.complete"
echo "Built the Windows libraries in $((SECONDS - started)) s" >&2
echo "$prefix"
