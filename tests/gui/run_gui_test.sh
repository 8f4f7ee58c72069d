#!/usr/bin/env bash
# End-to-end test of the real Hangarscanv4.exe under Wine on a virtual X display (Xvfb):
#  1. a sample installation is made, once for the Windows program and once for the POSIX build,
#     both over the same scenery folder;
#  2. the POSIX build runs a refresh from its console: the reference database and log;
#  3. the Windows program starts, Enter runs the refresh (the default button), a click on the
#     refresh button while the first message box is open must not start another, every box is
#     answered with Enter, the log's closing line is awaited; the window's status text (read by
#     the probe) must be the POSIX build's at start-up, while the first box holds the refresh and
#     at its end, and as many boxes must be answered as the POSIX build showed; without the
#     broken file a second refresh must end without errors; then the about box is opened from
#     the system menu, "Open log" is pressed, and Escape ends the program;
#  4. its database must equal the reference byte for byte, its log of the first refresh line for
#     line (header, paths and durations aside);
#  5. a long refresh (50,000 airports in 10,000 files, 20,000 other files): while it runs the window must answer the probe's message
#     within its second, again and again, and show the progress texts, then the final text; a
#     second one is cut at Escape (pressed twice): the window must say it closes when the
#     refresh ends, and close only then, with the database written whole, as the POSIX build's;
#  6. a second installation without configuration: the Yes/No box is answered No and the window
#     must close by itself.
# Screenshots of the main window at start-up and after the refresh without errors, and of the
# about box, are kept. A failure keeps its evidence in build/test-failures/gui-<time>/: the
# logs of the program, of Wine and of the X server, the boxes the probe watched open and close,
# the outcome line and the status text last read, and a screenshot of the display.
#
# usage: run_gui_test.sh --exe WIN_EXE --probe GUI_PROBE_EXE --posix-exe POSIX_EXE
#                        --generator MAKE_SAMPLE_SCENERY --work DIR [--shots DIR]
scripts=$(cd "$(dirname "$0")/../../scripts" && pwd)
source "$scripts/lib.sh"

exe="" probe_exe="" posix_exe="" generator="" work="" shots=""
while [ $# -gt 0 ]; do
  case "$1" in
    --exe) exe=$2 ;;
    --probe) probe_exe=$2 ;;
    --posix-exe) posix_exe=$2 ;;
    --generator) generator=$2 ;;
    --work) work=$2 ;;
    --shots) shots=$2 ;;
    *) echo "unknown argument: $1" >&2; exit 2 ;;
  esac
  shift 2
done
[ -n "$exe" ] && [ -n "$probe_exe" ] && [ -n "$posix_exe" ] && [ -n "$generator" ] && [ -n "$work" ] ||
  { echo "missing argument" >&2; exit 2; }

gui_test=gui
# What the run had come to, for the evidence of a failure.
outcome="" answered_boxes=()
test_evidence() {
  keep_evidence log.txt "$work/win/Addon/log.txt" long-refresh-log.txt "$work/big/win/Addon/log.txt" \
    boxes.txt "$work/boxes.txt"
}
failure_facts() {
  echo "outcome line found: ${outcome:-(none)}"
  echo "boxes answered by the test: ${#answered_boxes[@]}"
}
source "$(dirname "$0")/gui_session.sh"

require_gui_tools
[ -f "$exe" ] || fail "no Windows program at $exe"
[ -f "$probe_exe" ] || fail "no probe at $probe_exe (build the windows preset)"
[ -x "$posix_exe" ] || fail "no POSIX build at $posix_exe (build the posix preset first)"
[ -x "$generator" ] || fail "no sample generator at $generator (build the posix preset first)"

open_gui_prefix
work=$(realpath -m "$work")
rm -rf "$work"
mkdir -p "$work"
trap stop_display_and_session EXIT
trap 'exit 1' HUP INT TERM

# The refresh button lies centred across the window, 55.5 of the dialog's 127 units down its
# client area (below a caption and frame of about 24 pixels).
click_refresh_button() {
  local id WIDTH HEIGHT X Y SCREEN
  id=$(window "$main_title")
  xdotool windowraise "$id"
  eval "$(xdotool getwindowgeometry --shell "$id")"
  xdotool mousemove --window "$id" $((WIDTH / 2)) $((21 + (HEIGHT - 24) * 555 / 1270)) click 1
}
shoot() {
  [ -n "$shots" ] || return 0
  mkdir -p "$shots"
  import -silent -window "$(window "$1")" "$work/shot.png"
  convert "$work/shot.png" -strip "$shots/$2"
}

# --- The sample installations -------------------------------------------------------------
step "sample scenery"
# Generated airports enough for a database, and among them (walked after about half of them) a
# BGL file cut short, which each build reports with a box and a log line naming its path, and
# entries the walk passes by.
"$generator" "$work/gen" --seed 7 --airports 12000 >/dev/null
p3d="$work/gen/Prepar3D v4"
scenery="$p3d/scenery"
broken="$scenery/Local Scenery/scenery/MyAirport.bgl"
mkdir -p "$(dirname "$broken")" "$scenery/.cache"
head -c 20 /dev/zero >"$broken"
head -c 56 /dev/zero >"$scenery/.cache/hidden.bgl"
printf 'not a scenery file\r\n' >"$scenery/readme.txt"
make_install "$work/win/Addon" "$exe" "$(windows_path "$p3d")"
make_install "$work/posix/Addon" "$posix_exe" "$p3d"

step "reference refresh by the POSIX build"
printf 'refresh\nexit\n' | timeout 600 "$work/posix/Addon/Utilities/$(basename "$posix_exe")" \
  >"$work/posix-console.txt" 2>&1 || fail "the POSIX build failed, see $work/posix-console.txt"
# The status texts the window must show: at start-up, the last before the first box, the last.
status_lines() { grep -E '^(Status|Completed)' "$work/posix-console.txt"; }
ready_status=$(status_lines | sed -n 2p)
box_status=$(sed -n '/^\.------ /q; /^\(Status\|Completed\)/p' "$work/posix-console.txt" | tail -n 1)
final_status=$(status_lines | tail -n 1)
[ "$ready_status" = "Status: not running, no file refreshed. Click on the button above." ] &&
  [[ "$box_status" == "Status: utility running, "* ]] &&
  [[ "$final_status" == "Completed but with ERRORS: "* ]] ||
  fail "unexpected status texts of the POSIX build, see $work/posix-console.txt"

# --- The Wine session on a virtual display --------------------------------------------------
step "virtual display and Wine session"
start_display
start_gui_session

# --- A refresh in the window ----------------------------------------------------------------
step "refresh in the window"
win_log="$work/win/Addon/log.txt"
start_program "$work/win/Addon"
await_main_window
wait_for 30 "the end of installation discovery" log_has "$win_log" "Init completed, ready to use OK."
expect_status 30 "$ready_status"
ping=$(timeout 60 wine "$probe_exe" ping </dev/null 2>>"$work/wine.txt") ||
  fail "the window did not answer the probe: $ping"
echo "window $ping"
activate "$main_title"
shoot "$main_title" main-window.png

# Every box of the program, as it opens and closes, seen from inside Wine: what tells a box the
# test's polls missed from one that never opened.
timeout 1200 wine "$probe_exe" watch </dev/null >"$work/boxes.txt" 2>>"$work/wine.txt" &
wait_for 60 "the watch of the boxes" log_has "$work/boxes.txt" "watching"
press "$main_title" Return
outcome_lines=("Completed in" "Completed WITH ERROR!" "Error no data extracted from BGL"
  "ERROR, there was less than" "Error unable to open file IcaoDbWgdV4.db"
  "Error while writting file IcaoDbWgdV4.db")
box='^(ERROR|Error.*)$'
answer_box() {  # the box's window; each box is counted once, however many polls it stays
  [[ " ${answered_boxes[*]} " == *" $1 "* ]] || answered_boxes+=("$1")
  activate_window "$1"
  xdotool key --delay 100 Return
}
answer_boxes() {  # true once no box is open; every box is answered with Enter
  local id
  id=$(window "$box")
  [ -z "$id" ] || { answer_box "$id"; return 1; }
}
# The program started again on the same installation while a box holds the refresh: it ends by
# itself, bringing the running window to the front, and leaves the log as it was.
start_again() {
  cp "$win_log" "$work/log-before-second-start.txt"
  timeout 120 wine "$work/win/Addon/Utilities/Hangarscanv4.exe" </dev/null >>"$work/wine.txt" 2>&1 ||
    fail "the program started again did not end by itself (status $?), see $work/wine.txt"
  cmp -s "$win_log" "$work/log-before-second-start.txt" ||
    fail "the program started again changed the log"
  echo "started again: it ended, the log as it was"
}
poked=""
# One look at the windows a poll decides both whether the first box is held for the checks
# below and whether a box is answered: a box that opens between two looks is never answered
# unseen.
refresh_ended() {
  local id line
  id=$(window "$box")
  if [ -n "$id" ]; then
    # While the run's first box is open the main window still takes clicks: a second refresh
    # asked for then must be ignored.
    if [ -z "$poked" ]; then
      expect_status 5 "$box_status"
      click_refresh_button
      start_again
      poked=yes
    fi
    answer_box "$id"
    return 1
  fi
  for line in "${outcome_lines[@]}"; do
    if log_has "$win_log" "$line"; then
      outcome=$line
      return 0
    fi
  done
  return 1
}
wait_for 900 "the refresh to end" refresh_ended
echo "outcome line: $outcome"
if log_has "$win_log" "Completed"; then
  wait_for 30 "the summary" log_has "$win_log" "Nbr of memory extension required:"
fi
sleep 0.5
wait_for 30 "the last box to close" answer_boxes
if [ -z "$poked" ]; then
  if grep -q ": box opened:" "$work/boxes.txt"; then
    fail "a box opened and was not seen: the refresh ended with \"$outcome\", the test" \
      "answered no box, the watch saw: $(tr '\n' ';' <"$work/boxes.txt")"
  fi
  fail "the refresh ended with \"$outcome\" before any box opened"
fi
boxes_expected=$(grep -c '^\.------ ' "$work/posix-console.txt")
[ "${#answered_boxes[@]}" -eq "$boxes_expected" ] ||
  fail "${#answered_boxes[@]} boxes answered, $boxes_expected expected as the POSIX build showed;" \
    "the watch saw: $(tr '\n' ';' <"$work/boxes.txt")"
echo "boxes answered: ${#answered_boxes[@]}, as the POSIX build showed"
expect_status 30 "$final_status"
starts=$(grep -c "Refresh database starting..." "$win_log")
[ "$starts" -eq 1 ] || fail "$starts refreshes started, one expected"
cp "$win_log" "$work/win-log-after-refresh.txt"
win_db="$work/win/Addon/Bin/IcaoDbWgdV4.db"
[ -f "$win_db" ] || fail "the Windows program wrote no database"
cp "$win_db" "$work/win-db-after-refresh.db"

step "refresh without errors"
rm "$broken"
press "$main_title" Return
wait_for 900 "the second refresh to end" log_has "$win_log" "Completed in"
airports=${final_status#Completed but with ERRORS: }
expect_status 60 "Completed: ${airports% airports found. See log !} airports found. Database refreshed ok"
activate "$main_title"
shoot "$main_title" main-window-after-refresh.png
has_window "$box" && fail "a box opened in the refresh without errors"

step "about box from the system menu"
press "$main_title" alt+space Up Return
wait_for 30 "the about box" has_window '^About Quillmere$'
activate '^About Quillmere$'
shoot '^About Quillmere$' about-box.png
press '^About Quillmere$' Return
wait_for 30 "the about box to close" no_window '^About Quillmere$'

step "open log"
press "$main_title" Tab space
wait_for 30 "the log line of Open log" log_has "$win_log" "Open log button clicked"
wait_for 60 "the viewer of the log" has_window 'Notepad'

step "Escape ends the program"
log_lines=$(wc -l <"$win_log")
press "$main_title" Escape
wait_for 30 "the program to end" gone "$program_pid"
[ "$(wc -l <"$win_log")" -eq "$log_lines" ] || fail "closing the window wrote to the log"
# Ends the viewer of the log too.
session stop
session start

# --- The same database and log as the POSIX build -------------------------------------------
step "compare with the POSIX build"
normalised() {  # log, work folder as the log writes it; each build has its own add-on folder
  tail -n +6 "$1" |
    sed -e "s|$(printf '%s' "$2" | sed 's/[\\.|*^$[]/\\&/g')|<ROOT>|g" \
      -e '/<ROOT>/ s|\\|/|g' -e 's#<ROOT>/\(posix\|win\)/Addon/#<ADDON>/#' \
      -e 's/[0-9][0-9]*\.[0-9][0-9] seconds/<N> seconds/g'
}
normalised "$work/win-log-after-refresh.txt" "$(windows_path "$work")" >"$work/win-log.norm"
normalised "$work/posix/Addon/log.txt" "$work" >"$work/posix-log.norm"
diff -u "$work/posix-log.norm" "$work/win-log.norm" || fail "the logs differ"
posix_db="$work/posix/Addon/Bin/IcaoDbWgdV4.db"
[ -f "$posix_db" ] || fail "the POSIX build wrote no database"
cmp "$posix_db" "$work/win-db-after-refresh.db" || fail "the databases differ"
# The broken file held no airport: the refresh without it writes the same database.
cmp "$posix_db" "$win_db" || fail "the database of the refresh without errors differs"
echo "databases equal: $(wc -l <"$win_db") lines, $(stat -c %s "$win_db") bytes"

# --- A long refresh: the window answers while it runs, and closing waits for the run --------
step "long refresh: the window answers while it runs"
# Many small files: a refresh of several seconds under Wine, in a tree of about 150 MB.
"$generator" "$work/big" --seed 11 --airports 50000 --airports-per-file 5 \
  --other-bgl-files 10000 --other-bgl-kb 4 --other-files 10000 >/dev/null
big_p3d="$work/big/Prepar3D v4"
make_install "$work/big/win/Addon" "$exe" "$(windows_path "$big_p3d")"
make_install "$work/big/posix/Addon" "$posix_exe" "$big_p3d"
printf 'refresh\nexit\n' | timeout 600 "$work/big/posix/Addon/Utilities/$(basename "$posix_exe")" \
  >"$work/big/posix-console.txt" 2>&1 || fail "the POSIX build failed, see $work/big/posix-console.txt"
big_final=$(grep -E '^Completed' "$work/big/posix-console.txt" | tail -n 1)
[[ "$big_final" == "Completed: "* ]] || fail "unexpected final status of the POSIX build: $big_final"
big_log="$work/big/win/Addon/log.txt"
progress_pattern='^Status: utility running, [0-9]+ airports found so far$'
runs_ended() { [ -f "$big_log" ] && [ "$(grep -c "Nbr of memory extension required:" "$big_log")" -ge "$1" ]; }
start_program "$work/big/win/Addon"
await_main_window
expect_status 30 "$ready_status"
press "$main_title" Return
answers=0 progress=""
until runs_ended 1; do
  ping=$(timeout 60 wine "$probe_exe" ping </dev/null 2>>"$work/wine.txt") ||
    fail "the window did not answer during the refresh: $ping"
  shown=$(status_text) || shown=""
  if grep -qE "$progress_pattern" <<<"$shown"; then progress=$shown; fi
  # Only an answer that came while the run went on counts.
  runs_ended 1 || answers=$((answers + 1))
done
echo "window answered $answers times during the refresh"
[ "$answers" -ge 3 ] ||
  fail "the refresh ended after $answers answers, 3 expected: the tree is too small to tell"
[ -n "$progress" ] || fail "no progress text was read during the refresh"
echo "status text: $progress"
expect_status 30 "$big_final"

step "long refresh: Escape waits for the run to end"
# The full refresh (Alt+F) reads every file again: a refresh would take the saved results.
press "$main_title" alt+f
running() { status_text | grep -qE "$progress_pattern"; }
wait_for 60 "the second refresh's progress" running
press "$main_title" Escape Escape
expect_status 30 "Status: utility running, the program will close when the refresh ends."
runs_ended 2 && fail "the refresh ended before Escape reached the window: the tree is too small"
wait_for 600 "the program to end after the refresh" gone "$program_pid"
runs_ended 2 || fail "the program ended before the refresh"
last_line() { tail -n 1 "$1" | tr -d '\r'; }
[ "$(last_line "$big_log")" = "$(last_line "$work/big/posix/Addon/log.txt")" ] ||
  fail "the log does not end with the refresh's summary: $(last_line "$big_log")"
big_db="$work/big/win/Addon/Bin/IcaoDbWgdV4.db"
cmp "$work/big/posix/Addon/Bin/IcaoDbWgdV4.db" "$big_db" ||
  fail "the database of the refresh Escape waited for differs from the POSIX build's"
echo "databases equal: $(wc -l <"$big_db") lines, $(stat -c %s "$big_db") bytes"

# --- Start-up without configuration ---------------------------------------------------------
step "no configuration: answer No and the window closes by itself"
mkdir -p "$work/bare/Addon/Utilities"
cp "$exe" "$work/bare/Addon/Utilities/"
start_program "$work/bare/Addon"
wait_for 120 "the missing-installation box" has_window '^Missing WingsteadP3Dv4$'
press '^Missing WingsteadP3Dv4$' n
wait_for 30 "the program to end by itself" gone "$program_pid"
log_has "$work/bare/Addon/log.txt" "Unable to find WingsteadP3D v4 - aborting" ||
  fail "no abort line in the log"

echo "PASS"
