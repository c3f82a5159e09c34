#!/usr/bin/env bash
# Builds the game, its tools and its tests for 64-bit ARM (aarch64) and runs
# the whole test suite under qemu-aarch64, headless; then plays every level's
# bot replay recorded by the x86-64 build on the aarch64 build, and a fixed
# scripted game on both, and checks both processors end every game alike.
#
#   scripts/test-arm64.sh        (as root, or with sudo: it installs packages)
#
# What it makes, all under build-arm64/:
#   sysroot/  the arm64 builds of the libraries the game links, unpacked from
#             their .deb files (not installed: some -dev packages, SQLCipher's
#             among them, cannot be installed for two architectures at once,
#             and installing the arm64 one would remove the host's)
#   apt/      the private package lists and downloads the sysroot comes from
#   host/     a native build: the asset tools the cross build runs, and the
#             x86-64 game and bot that record the replays
#   .         the aarch64 build (cmake/aarch64-linux-gnu.cmake)
#   replays/  the x86-64 recordings and what the aarch64 game made of them
# JOBS sets the build and test parallelism (default 4).
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
out="$root/build-arm64"
sysroot="$out/sysroot"
jobs="${JOBS:-4}"
started=$SECONDS
say() { echo "test-arm64: $*"; }

sudo=""
if [ "$(id -u)" -ne 0 ]; then
  command -v sudo >/dev/null || { echo "test-arm64: run as root or install sudo" >&2; exit 1; }
  sudo="sudo"
fi

# --- Host packages: the native build's, the cross compiler and qemu.
"$root/scripts/install-deps.sh"
host_pkgs=(crossbuild-essential-arm64 qemu-user)
missing=()
for p in "${host_pkgs[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  say "installing ${missing[*]}"
  $sudo apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi

# --- The arm64 sysroot. apt resolves the whole dependency closure of the
# -dev packages (runtime libraries included) as if for an empty arm64
# system: its own lists, an empty package status and arm64 as the only
# architecture, so the host's apt state and installed packages are untouched.
# The -dev packages are those of scripts/packages.txt, less the benchmark
# library (the cross build makes no benchmarks).
mapfile -t dev_pkgs < <(grep -v '^\s*#' "$root/scripts/packages.txt" | grep -- '-dev$' | grep -vx 'libbenchmark-dev')
apt_dir="$out/apt"
mkdir -p "$apt_dir/lists/partial" "$apt_dir/cache/archives/partial"
[ -f "$apt_dir/status" ] || : > "$apt_dir/status"
# The host's package sources, with their source packages too (for Box2D, below).
mkdir -p "$apt_dir/sources.list.d"
rm -f "$apt_dir"/sources.list.d/*
: > "$apt_dir/sources.list"
if [ -f /etc/apt/sources.list ]; then
  sed -n 's/^deb \(.*\)/deb \1\ndeb-src \1/p' /etc/apt/sources.list > "$apt_dir/sources.list"
fi
for f in /etc/apt/sources.list.d/*.sources /etc/apt/sources.list.d/*.list; do
  [ -f "$f" ] || continue
  case "$f" in
    *.sources) sed 's/^Types: *deb *$/Types: deb deb-src/' "$f" > "$apt_dir/sources.list.d/$(basename "$f")" ;;
    *.list) sed -n 's/^deb \(.*\)/deb \1\ndeb-src \1/p' "$f" > "$apt_dir/sources.list.d/$(basename "$f")" ;;
  esac
done
apt_opts=(-o "Dir::State=$apt_dir" -o "Dir::State::Lists=$apt_dir/lists" -o "Dir::State::status=$apt_dir/status"
          -o "Dir::Cache=$apt_dir/cache" -o "Dir::Etc::SourceList=$apt_dir/sources.list"
          -o "Dir::Etc::SourceParts=$apt_dir/sources.list.d" -o APT::Architecture=arm64 -o APT::Architectures=arm64
          -o Debug::NoLocking=true)
# Downloads are made by apt's own unprivileged user when it can.
chmod 755 "$out" "$apt_dir" 2>/dev/null || true
say "resolving the arm64 packages of ${dev_pkgs[*]}"
apt-get "${apt_opts[@]}" update -qq
apt-get "${apt_opts[@]}" install -y -qq --download-only --no-install-recommends "${dev_pkgs[@]}" >/dev/null
# The files of the whole closure, from apt's plan ("Inst NAME (VERSION ... [ARCH])"),
# named as apt saves them (an epoch's colon as %3a).
mapfile -t debs < <(apt-get "${apt_opts[@]}" install -s --no-install-recommends "${dev_pkgs[@]}" |
                    sed -n 's/^Inst \([^ ]*\) (\([^ ]*\) .*\[\([a-z0-9]\+\)\]).*/\1_\2_\3.deb/p' | sed 's/:/%3a/' | sort)
for deb in "${debs[@]}"; do
  [ -f "$apt_dir/cache/archives/$deb" ] || { echo "test-arm64: apt did not download $deb" >&2; exit 1; }
done
[ ${#debs[@]} -gt 0 ] || { echo "test-arm64: apt resolved no arm64 packages" >&2; exit 1; }
# The cross toolchain brings its own C library headers and libstdc++; the
# arm64 ones would only shadow them.
toolchain_own='^(libc6-dev|libc-dev-bin|linux-libc-dev|libcrypt-dev|libstdc\+\+-12-dev|libgcc-12-dev)_'
# The stamp names the packages and how they are laid out (its last word).
stamp="$( (printf '%s\n' "${debs[@]}"; echo layout-2) | sha256sum | cut -c1-16)"
if [ "$(cat "$sysroot/.packages" 2>/dev/null)" != "$stamp" ]; then
  say "unpacking ${#debs[@]} arm64 packages into $sysroot"
  rm -rf "$sysroot"
  mkdir -p "$sysroot"
  for deb in "${debs[@]}"; do
    [[ $deb =~ $toolchain_own ]] && continue
    dpkg-deb -x "$apt_dir/cache/archives/$deb" "$sysroot"
  done
  # Absolute links (libz.so -> /lib/...) point into the sysroot instead.
  find "$sysroot" -type l -lname '/*' -print0 | while IFS= read -r -d '' link; do
    target="$(readlink "$link")"
    ln -sfn "$(realpath -m --relative-to="$(dirname "$link")" "$sysroot$target")" "$link"
  done
  # No programs, configuration or fonts: qemu looks a path up in its prefix
  # first, and a guest's /bin/sh, /etc/fonts and fonts must stay the host's
  # (the sysroot has only some of the fonts). The program folders stay empty:
  # CMake packages check that theirs exist.
  for d in bin sbin usr/bin usr/sbin; do
    rm -rf "${sysroot:?}/$d"
    mkdir -p "$sysroot/$d"
  done
  rm -rf "${sysroot:?}/etc" "$sysroot/var" "$sysroot/usr/share/fonts"
  echo "$stamp" > "$sysroot/.packages"
fi

launcher=()
if command -v ccache >/dev/null; then
  launcher=(-DCMAKE_C_COMPILER_LAUNCHER=ccache -DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
fi

# --- Box2D without fused multiply-adds. Debian's arm64 Box2D is compiled
# with GCC's default contraction (thousands of fused multiply-adds), its
# amd64 one has none (x86-64's baseline has no such instruction), so the
# bumpers would turn a falling bubble differently on the two processors and
# the containers it lands in would score differently. The same source, as
# Debian ships it, is cross-compiled with -ffp-contract=off and replaces the
# sysroot's library (an Android build compiles Box2D the same way).
if [ ! -f "$sysroot/.box2d" ]; then
  say "cross-compiling Box2D without fused multiply-adds"
  rm -rf "$out/box2d"
  mkdir -p "$out/box2d"
  (cd "$out/box2d" && apt-get "${apt_opts[@]}" source -qq box2d > source.log 2>&1) ||
    { cat "$out/box2d/source.log" >&2; echo "test-arm64: cannot fetch the Box2D source package" >&2; exit 1; }
  src="$(find "$out/box2d" -mindepth 1 -maxdepth 1 -type d -name 'box2d-*' | head -n 1)"
  cmake -S "$src" -B "$out/box2d/build" -DCMAKE_TOOLCHAIN_FILE="$root/cmake/aarch64-linux-gnu.cmake" \
        -DBUBBLES_ARM64_SYSROOT="$sysroot" -DCMAKE_BUILD_TYPE=None -DCMAKE_CXX_FLAGS="-O2 -ffp-contract=off" \
        -DBUILD_SHARED_LIBS=ON -DBOX2D_BUILD_UNIT_TESTS=OFF -DBOX2D_BUILD_TESTBED=OFF "${launcher[@]}" > "$out/box2d/cmake.log"
  cmake --build "$out/box2d/build" -j"$jobs" > "$out/box2d/build.log"
  built="$(find "$out/box2d/build" -name 'libbox2d.so.*.*' -type f | head -n 1)"
  shipped="$(find "$sysroot/usr/lib/aarch64-linux-gnu" -name 'libbox2d.so.*.*' -type f | head -n 1)"
  [ -n "$built" ] && [ -n "$shipped" ] && [ "$(basename "$built")" = "$(basename "$shipped")" ] ||
    { echo "test-arm64: the Box2D built ($built) does not match the sysroot's ($shipped)" >&2; exit 1; }
  cp "$built" "$shipped"
  fused="$(aarch64-linux-gnu-objdump -d "$shipped" | grep -cE '\s(fmadd|fmsub|fnmadd|fnmsub|fmla|fmls)\s' || true)"
  [ "$fused" -eq 0 ] || { echo "test-arm64: the rebuilt Box2D still has $fused fused multiply-adds" >&2; exit 1; }
  touch "$sysroot/.box2d"
fi

# --- The native build: asset tools, and the x86-64 game and bot.
say "building the host tools and the x86-64 game"
cmake -S "$root" -B "$out/host" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DBUBBLES_TESTS=OFF -DBUBBLES_BENCH=OFF \
      -DBUBBLES_JNI_TESTS=OFF "${launcher[@]}" >/dev/null
cmake --build "$out/host" -j"$jobs" --target bubbles-assetgen bubbles-levelc bubbles bubbles-sim

# --- The aarch64 build. The JNI tests need an arm64 Java VM, which the
# sysroot does not carry.
say "cross-compiling for aarch64"
cmake -S "$root" -B "$out" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_TOOLCHAIN_FILE="$root/cmake/aarch64-linux-gnu.cmake" \
      -DBUBBLES_ARM64_SYSROOT="$sysroot" -DBUBBLES_HOST_TOOLS="$out/host" -DBUBBLES_BENCH=OFF -DBUBBLES_JNI_TESTS=OFF \
      "${launcher[@]}" >/dev/null
cmake --build "$out" -j"$jobs"
aarch64-linux-gnu-readelf -h "$out/bubbles" | grep -q 'Machine: *AArch64' ||
  { echo "test-arm64: $out/bubbles is not an aarch64 program" >&2; exit 1; }

# --- The test suite under qemu.
say "running the test suite under qemu-aarch64"
status=0
(cd "$out" && SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy ctest -j"$jobs" --timeout 900 --output-on-failure) || status=1

# --- The same games on both processors.
replays="$out/replays"
rm -rf "$replays"
mkdir -p "$replays/x86-64" "$replays/aarch64"
export SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy
say "recording every level's bot replay on x86-64"
"$out/host/tools/sim/bubbles-sim" --runs 1 --bot strong --seed 1 --jobs "$jobs" --replays "$replays/x86-64" \
  > "$replays/sim.out" 2> "$replays/sim.err" || { cat "$replays/sim.err" >&2; exit 1; }
levels="$(ls "$root"/assets/levels/level*.txt | wc -l)"
recorded="$(ls "$replays/x86-64" | wc -l)"
[ "$recorded" -eq "$levels" ] || { echo "test-arm64: $recorded replays recorded for $levels levels" >&2; status=1; }
say "replaying them on aarch64"
# One line per replay: "level-NNN.txt ok" or what differed.
replay_one() {
  local f="$1" name
  name="$(basename "$f")"
  local want got
  want="$(sed -n 's/^result /score /p' "$f")"
  if got="$("$root/scripts/run-arm64.sh" "$out/bubbles" --headless --replay "$f" 2> "$replays/aarch64/$name.err")"; then
    echo "$name ok"
  else
    echo "$name DIFFERS: recorded '$want', aarch64: $(echo "$got" | tail -1) $(tail -1 "$replays/aarch64/$name.err")"
  fi
}
export -f replay_one
export root out replays
ls "$replays"/x86-64/level-*.txt | xargs -P"$jobs" -I{} bash -c 'replay_one "$@"' _ {} | sort > "$replays/aarch64/results.txt"
grep -v ' ok$' "$replays/aarch64/results.txt" || true
passed="$(grep -c ' ok$' "$replays/aarch64/results.txt" || true)"
failed="$(grep -vc ' ok$' "$replays/aarch64/results.txt" || true)"

# A fixed scripted game (seeded, twelve shots at level 2) recorded on each
# processor: the two recordings, result line and board hash included, are
# the same file.
shots="$replays/shots.txt"
frame=400
: > "$shots"
for x in 120 520 300 60 400 220 580 340 160 460 250 390; do
  echo "drag $frame 320 500 $x 700 6" >> "$shots"
  frame=$((frame + 130))
done
golden_args=(--headless --frames 2400 --level 2 --seed 11 --script "$shots")
"$out/host/bubbles" "${golden_args[@]}" --data-dir "$replays/golden-x86-64" --record "$replays/golden-x86-64.txt" > /dev/null 2>&1 || true
"$root/scripts/run-arm64.sh" "$out/bubbles" "${golden_args[@]}" --data-dir "$replays/golden-aarch64" \
  --record "$replays/golden-aarch64.txt" > /dev/null 2>&1 || true
if [ -s "$replays/golden-x86-64.txt" ] && cmp -s "$replays/golden-x86-64.txt" "$replays/golden-aarch64.txt"; then
  passed=$((passed + 1))
  echo "golden run ok: $(grep '^result' "$replays/golden-x86-64.txt")"
else
  failed=$((failed + 1))
  echo "golden run DIFFERS:"
  diff "$replays/golden-x86-64.txt" "$replays/golden-aarch64.txt" || true
fi
[ "$failed" -eq 0 ] || status=1
echo "replays on aarch64: $passed passed, $failed failed"
say "took $((SECONDS - started)) s"
exit $status
