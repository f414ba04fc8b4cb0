# Sourced by the preview's scripts: builds shadowbox and shadowbox-preview
# (without the tests) and sets SHADOWBOX and SHADOWBOX_PREVIEW to their paths.
# The build directory is build/tools, or $SHADOWBOX_BUILD_DIR.
build_tools() {
  local root dir
  root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
  dir="${SHADOWBOX_BUILD_DIR:-$root/build/tools}"
  mkdir -p "$dir"
  dir="$(cd "$dir" && pwd)"
  local generator=()
  if [ ! -f "$dir/CMakeCache.txt" ] && command -v ninja >/dev/null; then
    generator=(-G Ninja)
  fi
  cmake -S "$root" -B "$dir" "${generator[@]}" -DCMAKE_BUILD_TYPE=Release \
    -DSHADOWBOX_TESTS=OFF >/dev/null
  cmake --build "$dir" --target shadowbox shadowbox-preview >/dev/null
  SHADOWBOX="$dir/shadowbox"
  SHADOWBOX_PREVIEW="$dir/preview/shadowbox-preview"
}
