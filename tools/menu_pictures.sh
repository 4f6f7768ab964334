#!/bin/sh
# Remakes the menu's pictures (assets/Resources/Menus/*.png, 320×180): one per car on the
# garage stand. Needs xvfb-run and a build.
set -e
cd "$(dirname "$0")/.."
out=assets/Resources/Menus
bin=build/flipdrive
shot() { LIBGL_ALWAYS_SOFTWARE=1 xvfb-run -a -s "-screen 0 640x360x24" "$bin" --width 320 \
    --height 180 --quality 4 --frames 40 --data-dir "$tmp" "$@" >/dev/null 2>&1; }
tmp=$(mktemp -d)
trap 'rm -rf "$tmp" assets/scenes/_CarPortrait.json' EXIT
for car in 0 1 2; do
    python3 tools/main_menu_scene.py --portrait $car 215 > assets/scenes/_CarPortrait.json
    shot --scene _CarPortrait --screenshot "$out/Car $((car + 1)).png"
done
ls -l "$out"/*.png
