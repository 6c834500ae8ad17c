# Sourced by the tests that build GBA projects as games are built, against the
# decoder and the package installed into PREFIX: a scratch folder, the README's
# blocks, and the installed converter and pkg-config first on the paths.
# usage: . project_common.sh PREFIX SOURCE_DIR GBA_RUN
set -u
prefix=$(realpath "$1")
source_dir=$(realpath "$2")
gba_run=$(realpath "$3")
readme=$source_dir/README.md
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work" || exit 1
export PATH="$prefix/bin:$PATH" PKG_CONFIG_PATH="$prefix/share/pkgconfig"
gbadir=$(pkg-config --variable=gbadir pixpack)

failed=0
bad() { echo "FAIL: $*"; failed=1; }

# readme_block SECTION LANG [N]: the Nth (first) fenced block of LANG under the
# README's heading "## SECTION", or in the whole README for SECTION "".
readme_block() {
  awk -v section="$1" -v lang="$2" -v want="${3:-1}" '
    /^## / { inside = section == "" || $0 == "## " section }
    on && /^```/ { if (n == want) exit; on = 0; next }
    on && n == want { print }
    inside && $0 == "```" lang { n++; on = 1 }
  ' "$readme"
}

# The picture every project shows: a photograph that fills the screen.
picture=$source_dir/samples/coffee.png

# shows ROM: the ROM, run in mGBA as a game runs, shows the picture.
shows() {
  "$gba_run" "$1" --frames 30 --picture "$picture" || bad "$1 does not show the picture"
}
