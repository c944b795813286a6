#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Retakes the user manual's pictures from the running program under a virtual display:
#
#   scripts/manual-screenshots.sh [e|c]     e: English (default), c: Chinese (language code 1)
#
# The built program folder (build/bin, or $ORV_BUILD_DIR/bin) is copied to a temporary folder with
# factory setup files, the program runs there with the simulated instrument (and once without an
# instrument, for the search dialog) and is driven with xdotool through its keyboard accelerators
# and clicks at places measured on the screen. The pictures go to
# resources/manual/pictures/<lang>-<name>.png, cropped to the window that matters and reduced to
# a small palette. Rebuild afterwards: the build copies them beside the manuals.
set -euo pipefail

lang=${1:-e}
case $lang in
e | c) ;;
*)
    echo "usage: $0 [e|c]" >&2
    exit 2
    ;;
esac
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build=${ORV_BUILD_DIR:-$root/build}
out=$root/resources/manual/pictures

if [[ -z ${ORV_SHOTS_INSIDE:-} ]]; then
    for tool in xvfb-run xdotool import convert; do
        command -v "$tool" >/dev/null || {
            echo "$tool is missing: install scripts/debian-packages.txt" >&2
            exit 1
        }
    done
    [[ -x $build/bin/ORV_5800 && -x $build/tools/make_setup_files ]] || {
        echo "build the program first ($build/bin/ORV_5800)" >&2
        exit 1
    }
    ORV_SHOTS_INSIDE=1 exec xvfb-run -a -s "-screen 0 1280x800x24" "$0" "$lang"
fi

# ---------------------------------------------------------------- the program folder

tmp=$(mktemp -d "${TMPDIR:-/tmp}/orv-manual.XXXXXX")
program_pid=
stop_program() {
    if [[ -n $program_pid ]]; then
        kill "$program_pid" 2>/dev/null || true
        wait "$program_pid" 2>/dev/null || true
        program_pid=
    fi
}
trap 'stop_program; rm -rf "$tmp"' EXIT

cp -a "$build/bin/." "$tmp/"
# Factory settings, whatever the build folder's own copy of the program was left with.
rm -rf "$tmp/setup" "$tmp/images/manual"
mkdir -p "$tmp/setup" "$tmp/no-devices" "$out"
"$build/tools/make_setup_files" "$tmp/setup" >/dev/null
if [[ $lang == c ]]; then
    option=$(od -An -tx1 -j2 -N1 "$tmp/setup/language.vit" | tr -d ' \n')
    printf "\\x01\\x00\\x${option:-01}" >"$tmp/setup/language.vit"
fi

font=$(fc-match -f '%{file}' "sans-serif:lang=$([[ $lang == c ]] && echo zh-cn || echo en)")

# ---------------------------------------------------------------- helpers

note() { echo "manual-screenshots: $*" >&2; }

windows() { xdotool search --onlyvisible --class . 2>/dev/null | sort; }

# The window that appeared since the list in $1, waited for up to $2 tenths of a second.
new_window() {
    local before=$1 tries=${2:-30} id
    for ((i = 0; i < tries; i++)); do
        id=$(comm -13 <(echo "$before") <(windows) | tail -1)
        if [[ -n $id ]]; then
            echo "$id"
            return 0
        fi
        sleep 0.1
    done
    return 1
}

main_window() { xdotool search --onlyvisible --name '^Talvor' 2>/dev/null | head -1; }

focus_main() {
    xdotool windowfocus "$(main_window)" 2>/dev/null || true
    sleep 0.2
}

# A window with a caption of its own: a drop-down menu is named after the program only.
has_caption() {
    local name
    name=$(xdotool getwindowname "$1" 2>/dev/null) || return 1
    [[ -n $name && $name != ORV_5800 && $name != RTM5800 ]]
}

# Presses the keys on the main window until a new window shows: a menu, or with "dialog" first a
# window with a caption of its own (a menu whose item is disabled stays open and does not count).
open_with_keys() {
    local want=menu before id
    if [[ $1 == dialog ]]; then
        want=dialog
        shift
    fi
    for attempt in 1 2 3; do
        focus_main
        before=$(windows)
        for k in "$@"; do
            xdotool key --clearmodifiers "$k"
            sleep 0.35
        done
        if id=$(new_window "$before" 20) && { [[ $want == menu ]] || has_caption "$id"; }; then
            sleep 0.4
            echo "$id"
            return 0
        fi
        xdotool key Escape Escape
        sleep 0.3
    done
    note "nothing opened with: $*"
    return 1
}

close_window() {
    xdotool windowfocus "$1" 2>/dev/null || true
    sleep 0.15
    xdotool key Escape
    for ((i = 0; i < 20; i++)); do
        windows | grep -qx "$1" || return 0
        sleep 0.1
    done
}

title_of() {
    local t
    t=$(xdotool getwindowname "$1")
    echo "${t% — *}"
}

geometry_of() { # x y w h
    xdotool getwindowgeometry --shell "$1" | awk -F= '/^X=/{x=$2}/^Y=/{y=$2}/^WIDTH=/{w=$2}/^HEIGHT=/{h=$2}END{print x, y, w, h}'
}

# Writes a picture with a small palette; $3 adds a title bar with that caption, as the desktop
# would frame the window.
save() {
    local from=$1 name=$2 title=${3:-} colors=${4:-48}
    local target="$out/$lang-$name.png"
    if [[ -n $title ]]; then
        convert "$from" -background '#3d5f8a' -gravity north -splice 0x24 \
            -font "$font" -pointsize 13 -fill white -gravity northwest -annotate +8+4 "$title" \
            -bordercolor '#3d5f8a' -border 1 +dither -colors "$colors" -strip "PNG8:$target"
    else
        convert "$from" +dither -colors "$colors" -strip "PNG8:$target"
    fi
    note "$(basename "$target") $(identify -format '%wx%h' "$target") $(stat -c %s "$target") bytes"
}

shoot_window() { # id name [colors]
    import -window "$1" "$tmp/shot.png"
    save "$tmp/shot.png" "$2" "$(title_of "$1")" "${3:-48}"
}

# A menu as it drops from the bar: the screen around it, the highlighted title included.
shoot_menu() { # id name
    local x y w h
    read -r x y w h < <(geometry_of "$1")
    import -window root "$tmp/root.png"
    local left=$((x > 12 ? x - 12 : 0))
    convert "$tmp/root.png" -crop "$((w + 24))x$((y + h + 8))+$left+0" +repage "$tmp/menu.png"
    save "$tmp/menu.png" "$2" "" 32
}

# The first row, from the top, where column $1 of the screen turns dark for $2 pixels running.
first_dark_run() { # column run
    import -window root "$tmp/scan.png"
    convert "$tmp/scan.png" -crop "1x800+$1+0" +repage -colorspace gray -depth 8 txt:- |
        awk -v run="$2" 'NR > 1 && !found {
            split($1, p, "[,:]")
            v = $NF; gsub(/[^0-9.]/, "", v)
            if (v + 0 < 40) { if (++n == run) { print p[2] - run + 1; found = 1 } } else n = 0
        }'
}

# The box "W H X Y" where two pictures of the same size differ, or nothing when they do not.
changed_box() { # before after
    convert "$1" "$2" -compose difference -composite -colorspace gray -threshold 6% \
        -format '%@' info: 2>/dev/null | awk -F'[x+]' '$1 > 1 && $2 > 1 {print $1, $2, $3, $4}'
}

# The control panel of the screen as it is now, into $1.
grab_panel() {
    import -window root "$tmp/root.png"
    convert "$tmp/root.png" -crop "$((1280 - panel_left))x$((800 - view_top))+$panel_left+$view_top" +repage "$1"
}

# Types a file name into the file window that has just opened and accepts it.
type_file_name() {
    sleep 0.6
    xdotool type --delay 40 "$1"
    sleep 0.2
    xdotool key Return
    sleep 1
}

start_program() { # extra arguments
    "$tmp/ORV_5800" --home "$tmp" "$@" >>"$tmp/program.log" 2>&1 &
    program_pid=$!
    for ((i = 0; i < 100; i++)); do
        [[ -n $(main_window) ]] && return 0
        sleep 0.1
    done
    note "the program did not start:"
    cat "$tmp/program.log" >&2
    exit 1
}

# ---------------------------------------------------------------- without an instrument

ORBLINK_DEVICE_DIR=$tmp/no-devices start_program
search=$(new_window "$(main_window)" 50) || {
    note "no search dialog"
    exit 1
}
# The text blinks every 400 ms: the largest of a few pictures is one with the text showing.
best=0
for n in 1 2 3 4 5 6; do
    import -window "$search" "$tmp/search$n.png"
    size=$(stat -c %s "$tmp/search$n.png")
    if ((size > best)); then
        best=$size
        cp "$tmp/search$n.png" "$tmp/search.png"
    fi
    sleep 0.15
done
save "$tmp/search.png" search "$(title_of "$search")"
stop_program

# ---------------------------------------------------------------- the simulated instrument

start_program --simulate
sleep 1.5
# A simulated instrument has no calibration file: the program says so in its error window.
if calibration=$(comm -13 <(main_window) <(windows) | tail -1) && [[ -n $calibration ]]; then
    shoot_window "$calibration" calibration-error
    close_window "$calibration"
fi

# Where the panels are: the window fills the screen, the control panel is 410 pixels wide and
# the measurement panel a fifth of the screen high; the bars above the view take what the fonts
# need, so the view's top is found where its black starts.
panel_left=$((1280 - 410))
measure_top=$((800 - 800 / 5))
view_top=$(first_dark_run $((panel_left - 20)) 12)
note "view from y $view_top, control panel from x $panel_left, measurement panel from y $measure_top"

# 1 V/div on both channels: a click on the "1" of each Volt/Div knob.
xdotool mousemove $((panel_left + 34)) $((view_top + 54)) click 1
sleep 0.3
xdotool mousemove $((panel_left + 302)) $((view_top + 54)) click 1
xdotool mousemove 640 790
sleep 2

import -window "$(main_window)" "$tmp/main.png"
save "$tmp/main.png" main-window "$(title_of "$(main_window)")" 64
# The panel's empty foot is cut away.
convert "$tmp/main.png" -crop "$((1280 - panel_left))x$((800 - view_top))+$panel_left+$view_top" +repage "$tmp/panel.png"
used=$(convert "$tmp/panel.png" -fuzz 3% -format '%@' info: | awk -F'[x+]' '{print $2 + $4 + 8}')
convert "$tmp/panel.png" -crop "$((1280 - panel_left))x$used+0+0" +repage "$tmp/panel.png"
save "$tmp/panel.png" control-panel "" 64
convert "$tmp/main.png" -crop "${panel_left}x$((800 - measure_top))+0+$measure_top" +repage "$tmp/measure.png"
save "$tmp/measure.png" measure-panel "" 16
convert "$tmp/main.png" -crop "1280x${view_top}+0+0" +repage "$tmp/bars.png"
save "$tmp/bars.png" menu-and-tool-bar "" 32

# Menus: File, View, Setup, Tools, and Help (one step left of File, the bar wraps round).
for m in "alt+f file" "alt+w view" "alt+e setup" "alt+l tools" "alt+f Left help"; do
    read -r -a keys <<<"$m"
    name=${keys[-1]}
    unset 'keys[-1]'
    if id=$(open_with_keys "${keys[@]}"); then
        shoot_menu "$id" "menu-$name"
        xdotool key Escape Escape
        sleep 0.3
    fi
done

# Dialogs of the Setup, Tools and Help menus (a disabled item opens nothing and is skipped).
for m in "alt+e m main-window-setting" "alt+e b probe-setting" "alt+e f fft-setting" \
    "alt+e x xy-setting" "alt+l m multimeter" "alt+f Left a about" "alt+e l language-option" \
    "alt+e p playback-setting" "alt+l r standard-daq-setting"; do
    read -r -a keys <<<"$m"
    name=${keys[-1]}
    unset 'keys[-1]'
    if id=$(open_with_keys dialog "${keys[@]}"); then
        sleep 0.5
        shoot_window "$id" "$name"
        close_window "$id"
    fi
done

# The analysis windows, one at a time (the bar's own commands toggle them).
for m in "alt+x xy-plot 48" "alt+m s-map 16" "alt+c c-map 16"; do
    read -r key name colors <<<"$m"
    if id=$(open_with_keys dialog "$key"); then
        sleep 1.2
        shoot_window "$id" "$name" "$colors"
        close_window "$id"
    fi
done

# The view's pop-up menu, then its first item: the time-axis trigger setting.
focus_main
before=$(windows)
xdotool mousemove 300 $((view_top + 380)) click 3
if id=$(new_window "$before"); then
    sleep 0.3
    import -window "$id" "$tmp/popup.png"
    save "$tmp/popup.png" view-popup "" 16
    before=$(windows)
    xdotool key Down Return
    if id=$(new_window "$before"); then
        sleep 0.3
        shoot_window "$id" time-axis-trigger
        close_window "$id"
    fi
fi

# A measurement read-out: its pop-up menu, and a double click for the Measurement window.
focus_main
before=$(windows)
xdotool mousemove 60 $((measure_top + 22)) click 3
if id=$(new_window "$before"); then
    sleep 0.3
    import -window "$id" "$tmp/popup.png"
    save "$tmp/popup.png" measure-popup "" 16
    xdotool key Escape
    sleep 0.3
fi
before=$(windows)
xdotool mousemove 60 $((measure_top + 22)) click --repeat 2 --delay 80 1
if id=$(new_window "$before"); then
    sleep 0.3
    shoot_window "$id" measurement
    close_window "$id"
fi

# The recorder: a set in user_recorder/, the bar while it records, then the same set played back.
focus_main
grab_panel "$tmp/panel-before.png"
if open_with_keys dialog alt+r Return >/dev/null; then
    type_file_name manual
    grab_panel "$tmp/panel-rec.png"
    if read -r bw bh bx by < <(changed_box "$tmp/panel-before.png" "$tmp/panel-rec.png"); then
        # The bar is the box's last row (whatever else the file window left changed above it).
        by=$((by + bh - 22)) bh=22
        note "recorder bar at ${bw}x$bh+$bx+$by of the panel"
        # Pause, Stop and Record share the row left of the counter (about 90 pixels): Record is
        # the last of them.
        xdotool mousemove $((panel_left + bx + (bw - 90) * 5 / 6)) $((view_top + by + bh / 2)) click 1
        xdotool mousemove 640 790
        sleep 3.4
        grab_panel "$tmp/panel-rec.png"
        top=$((by > 130 ? by - 130 : 0))
        convert "$tmp/panel-rec.png" -crop "$((1280 - panel_left))x$((by + bh + 8 - top))+0+$top" +repage "$tmp/recbar.png"
        save "$tmp/recbar.png" recorder-bar "" 32
        focus_main
        xdotool key alt+r
        sleep 0.4
        xdotool key c
        sleep 0.8
        # The set plays: Play, a second later Pause, so the position bar stands inside the set.
        if open_with_keys dialog alt+k Return >/dev/null; then
            type_file_name manual.orv
            xdotool mousemove $((panel_left + bx + (1280 - panel_left - 2 * bx) / 12)) $((view_top + by + bh / 2)) click 1
            sleep 1.6
            xdotool mousemove $((panel_left + bx + (1280 - panel_left - 2 * bx) * 3 / 12)) $((view_top + by + bh / 2)) click 1
            # The position bar ends below the screen: the panel scrolls (the wheel over a button
            # moves the panel, never a setting), and its foot shows from the run buttons down.
            xdotool mousemove $((panel_left + 60)) $((view_top + by - 100)) click --repeat 4 --delay 60 5
            xdotool mousemove 640 790
            sleep 0.8
            grab_panel "$tmp/panel-play.png"
            convert "$tmp/panel-play.png" -gravity south -crop "$((1280 - panel_left))x196+0+0" +repage "$tmp/playbar.png"
            save "$tmp/playbar.png" playback-bar "" 32
            xdotool mousemove $((panel_left + 60)) $((view_top + by - 100)) click --repeat 6 --delay 60 4
            xdotool mousemove 640 790
            focus_main
            xdotool key alt+k
            sleep 0.4
            xdotool key c
            sleep 0.5
        fi
    fi
    focus_main
    xdotool key alt+a
    sleep 0.5
fi

# The FFT of a slower time base shows the sine and the square wave's odd harmonics apart:
# a click on the "10m" of the TimeBase knob.
xdotool mousemove $((panel_left + 168)) $((view_top + 60)) click 1
xdotool mousemove 640 790
sleep 1
if id=$(open_with_keys dialog alt+t); then
    sleep 1.5
    shoot_window "$id" fft-view 48
    close_window "$id"
fi

stop_program
note "done: $out/$lang-*.png"
