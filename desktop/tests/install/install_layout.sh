#!/usr/bin/env bash
# `cmake --install` lays out a prefix as a Linux desktop expects:
#   lib/velmorant/        the program, its update helper and the install marker (nothing else)
#   bin/velmorant         the launcher (a link to the program)
#   share/applications/   the menu entry, starting the launcher
#   share/icons/hicolor/  our icon
#   install_layout.sh BUILD_DIR SOURCE_DIR
# A build the install check refuses (the placeholder origin of a plain configuration, a test build,
# the demo) is not installed: the test then says why and exits 77, which ctest reports as skipped.
set -euo pipefail
build="$1" source="$2"
scratch="$(mktemp -d)"
trap 'rm -rf "$scratch"' EXIT
prefix="$scratch/prefix"
fail() { echo "install layout: $*" >&2; exit 1; }

if ! said="$(cmake --install "$build" --prefix "$prefix" 2>&1)"; then
  # (CMake wraps its messages: the words are looked for across line breaks.)
  if tr -s ' \n' '  ' <<<"$said" | grep -q "so it is not installed"; then
    echo "install layout: skipped, the install check refuses this build:" >&2
    sed -n '/CMake Error/,$p' <<<"$said" >&2
    exit 77
  fi
  fail "cmake --install failed: $said"
fi

expected="bin/velmorant
lib/velmorant/.velmorant-install
lib/velmorant/velmorant-update-install
lib/velmorant/velmorant_desktop
share/applications/systems.quorvast.velmorant.desktop
share/icons/hicolor/scalable/apps/systems.quorvast.velmorant.svg"
actual="$(cd "$prefix" && find . \( -type f -o -type l \) | sed 's|^\./||' | LC_ALL=C sort)"
[ "$actual" = "$expected" ] || fail "installed files differ:
$actual"

[ -x "$prefix/lib/velmorant/velmorant_desktop" ] || fail "the program is not executable"
[ -x "$prefix/lib/velmorant/velmorant-update-install" ] || fail "the update helper is not executable"
cmp -s "$source/desktop/install/velmorant-install" "$prefix/lib/velmorant/.velmorant-install" \
  || fail "the install marker is not the updater's"
[ "$(readlink "$prefix/bin/velmorant")" = "../lib/velmorant/velmorant_desktop" ] || fail "the launcher is not a relative link"
[ "$(readlink -f "$prefix/bin/velmorant")" = "$(readlink -f "$prefix/lib/velmorant/velmorant_desktop")" ] \
  || fail "the launcher does not reach the program"

entry="$prefix/share/applications/systems.quorvast.velmorant.desktop"
for line in "[Desktop Entry]" "Type=Application" "Name=Velmorant" "Exec=$prefix/bin/velmorant" \
            "TryExec=$prefix/bin/velmorant" "Icon=systems.quorvast.velmorant" "Terminal=false" \
            "StartupWMClass=Velmorant"; do
  grep -qxF -- "$line" "$entry" || fail "the menu entry lacks: $line"
done
python3 -c 'import sys, xml.dom.minidom as m; d = m.parse(sys.argv[1]); assert d.documentElement.tagName == "svg"' \
  "$prefix/share/icons/hicolor/scalable/apps/systems.quorvast.velmorant.svg" || fail "the icon is not an SVG image"

# The launcher starts the installed program (here without a display, so it stops and says why).
mkdir -p "$scratch/data"
set +e
said="$(env -u DISPLAY -u WAYLAND_DISPLAY XDG_DATA_HOME="$scratch/data" "$prefix/bin/velmorant" 2>&1)"
status=$?
set -e
[ "$status" -eq 1 ] || fail "the launched program ended with status $status: $said"
case "$said" in
  *"Velmorant desktop shell failed: cannot open a display"*) ;;
  *) fail "the launched program said: $said" ;;
esac

# A second install over the first (an upgrade by hand) works and leaves the same layout.
cmake --install "$build" --prefix "$prefix" >/dev/null
[ "$(cd "$prefix" && find . \( -type f -o -type l \) | sed 's|^\./||' | LC_ALL=C sort)" = "$expected" ] \
  || fail "a second install changed the layout"
echo "install layout ok"
