#!/usr/bin/env bash
# install_and_examples.sh BUILD SOURCE WORK EXAMPLE...: installs the build into a
# prefix under WORK, checks the installed layout, starts the installed viewer
# from another folder as the menu entry does and checks its frame, then builds every example against the install alone
# (with find_package(Prism), then with pkg-config), runs each headless and
# checks its capture.
set -euo pipefail
build=$1 source=$2 work=$3
shift 3
examples=("$@")
rm -rf "$work"
mkdir -p "$work"
prefix=$work/prefix
failures=0
fail() { echo "FAIL: $*" >&2; failures=$((failures + 1)); }

cmake --install "$build" --prefix "$prefix" > "$work/install.log"

# --- The layout ------------------------------------------------------------------
# The library folder is lib/ or, on a multiarch system, lib/<triplet>/.
libdir=$(dirname "$(dirname "$(find "$prefix" -name prism.pc | head -1)")")
libdir=${libdir#"$prefix/"}
for file in bin/prism libexec/prism/prism; do
  [ -x "$prefix/$file" ] || fail "$file is not an installed program"
done
for file in share/prism/ewer.x share/prism/ewer_glaze.png share/prism/hlsl.fx share/applications/prism.desktop \
            include/prism/windows.h include/prism/d3d9.h include/prism/d3dx9.h include/prism/prism/resources.h \
            include/prism/shell/shell.h include/prism/enumeration/device_enumerator.h include/prism/text/text.h \
            share/man/man1/prism.1.gz \
            $libdir/libprism_platform.a $libdir/libprism_shell.a $libdir/libprism_winmain.a \
            $libdir/prism/prism_shell_resources.o $libdir/cmake/Prism/PrismConfig.cmake \
            $libdir/cmake/Prism/PrismConfigVersion.cmake $libdir/pkgconfig/prism.pc $libdir/pkgconfig/prism-winmain.pc; do
  [ -f "$prefix/$file" ] || fail "$file is not installed"
done
# The published API's headers only under include/prism: a program that does
# not ask for Prism never meets our <windows.h>.
for header in windows.h d3d9.h d3dx9.h; do
  [ ! -e "$prefix/include/$header" ] || fail "include/$header is installed at the top of the include folder"
done
stray=$(cd "$prefix/include/prism" && find . -path '*/tests/*' -o -name '*.cpp' | head -1)
[ -z "$stray" ] || fail "sources or tests under include/prism: $stray"
for size in 16 22 24 32 48 64 128 256; do
  icon=$prefix/share/icons/hicolor/${size}x${size}/apps/prism.png
  found=$(identify -format '%w %h %[channels]' "$icon" 2>/dev/null || echo missing)
  [[ "$found" == "$size $size srgba"* ]] || fail "icon $icon: expected $size x $size with alpha, found $found"
done
exec_line=$(grep '^Exec=' "$prefix/share/applications/prism.desktop")
[ "$exec_line" = "Exec=prism" ] || fail "the menu entry starts '$exec_line', not the installed prism"

# --- The installed viewer, started from elsewhere ---------------------------------------
mkdir -p "$work/elsewhere"
(cd "$work/elsewhere" && PRISM_PLATFORM=headless PRISM_FRAMES=30 PRISM_CAPTURE=frame.png \
   "$prefix/bin/prism" > stdout.txt 2> stderr.txt) || fail "the installed viewer exited with $?"
if grep -q 'Could not load\|This sample will now exit' "$work/elsewhere/stderr.txt"; then
  fail "the installed viewer did not find its media: $(cat "$work/elsewhere/stderr.txt")"
fi
if [ -f "$work/elsewhere/frame.png" ]; then
  "$source/tests/package/check_viewer_frame" "$work/elsewhere/frame.png" || fail "the installed viewer's frame"
else
  fail "the installed viewer wrote no capture into the folder it was started from"
fi

# --- The examples ------------------------------------------------------------------------
run_example() {  # run_example HOW NAME PROGRAM
  local how=$1 name=$2 program=$3 folder=$source/examples/$2
  local capture=$work/captures/$how-$name.png
  mkdir -p "$work/captures"
  (cd "$folder" && PRISM_PLATFORM=headless PRISM_FRAMES=30 PRISM_CAPTURE="$capture" "$program") \
    || { fail "$how: example $name exited with $?"; return; }
  [ -f "$capture" ] || { fail "$how: example $name wrote no capture"; return; }
  "$source/examples/check_example_capture" "$name" "$capture" || fail "$how: example $name: its capture"
}

cmake -S "$source/examples" -B "$work/cmake" -DCMAKE_PREFIX_PATH="$prefix" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  > "$work/cmake-configure.log" 2>&1 || { cat "$work/cmake-configure.log" >&2; fail "the examples do not configure"; }
cmake --build "$work/cmake" -j 2 > "$work/cmake-build.log" 2>&1 \
  || { tail -40 "$work/cmake-build.log" >&2; fail "the examples do not build with find_package(Prism)"; }
for name in "${examples[@]}"; do
  run_example find_package "$name" "$work/cmake/$name/$name"
done

# Without the libraries Prism needs (pkg-config sees none), find_package(Prism)
# fails and names them.
if PKG_CONFIG_LIBDIR=/nonexistent cmake -S "$source/examples" -B "$work/cmake-missing" -DCMAKE_PREFIX_PATH="$prefix" \
     > "$work/cmake-missing.log" 2>&1; then
  fail "the examples configure although pkg-config finds none of Prism's libraries"
elif ! grep -q 'Prism needs gtk+-3.0 (pkg-config)' "$work/cmake-missing.log"; then
  fail "find_package(Prism) without its libraries does not name them: $(grep -A3 'Prism' "$work/cmake-missing.log" | head -8)"
fi

export PKG_CONFIG_PATH=$prefix/$libdir/pkgconfig
for name in "${examples[@]}"; do
  "$source/examples/build_with_pkg_config" "$name" "$work/pkg-config-$name" 2> "$work/pkg-config-$name.log" \
    || { tail -40 "$work/pkg-config-$name.log" >&2; fail "example $name does not build with pkg-config"; continue; }
  run_example pkg-config "$name" "$work/pkg-config-$name"
done

if [ $failures -ne 0 ]; then
  echo "$failures check(s) failed; logs in $work" >&2
  exit 1
fi
echo "install, viewer and ${#examples[@]} example(s) checked"
