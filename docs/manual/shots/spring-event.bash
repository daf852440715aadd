# The example event of the manual's pictures, "Spring Honors", made through the Setup window as
# an organiser makes it. Sourced by the scenarios (this file is no scenario itself: its name does
# not end in .sh). Setup is the first window opened, so it stands at the area's top-left corner
# and frame_at reaches its controls at fixed places; windows opened over it stand one cascade
# step (28 pixels) lower and to the right.
#
#   spring_setup        walks the Setup window from View > Setup to Done; with spring_shots=1
#                       it takes the pictures of the set-up chapter on the way
#   spring_save PATH    File > Save to PATH


# A point of the area in screen coordinates, for the drags below.
sx() { echo $((area_left + 4 + $1)); }
sy() { echo $((area_top + 23 + $1)); }
drag() {
  xdotool mousemove --sync "$(sx "$1")" "$(sy "$2")" mousedown 1
  sleep 0.2
  xdotool mousemove "$(sx $(($1 + 20)))" "$(sy $(($2 + 5)))"
  sleep 0.2
  xdotool mousemove "$(sx "$3")" "$(sy "$4")"
  sleep 0.3
  xdotool mousemove "$(sx $(($3 + 2)))" "$(sy $(($4 + 2)))"
  sleep 0.2
  xdotool mouseup 1
  sleep 0.5
}
cell() {
  frame_at "$1" "$2"
  typ "$3"
  key Return
}
next_page() { frame_at 872 606; sleep 1; }


spring_shot() {
  if [ "${spring_shots:-0}" = 1 ]; then shot "$@"; fi
}

spring_setup() {
  menu 2 0

  # Grouping: the event's name and two groups.
  cell 396 70 "Spring Honors"
  cell 396 88 "Honor Band"
  frame_at 749 75
  cell 396 106 "Concert Band"
  spring_shot 20-setup-grouping
  next_page

  # Categories: five active categories with two judges each, seats in both groups for Flute
  # (the Honor Band's for grades 9 and 10 only), Trumpet and Trombone.
  for y in 132 294 312 330 384; do
    frame_at 300 "$y"
    cell 328 "$y" 2
  done
  cell 512 132 "24-9,10"
  cell 666 132 30
  cell 512 294 16
  cell 666 294 20
  cell 512 330 12
  cell 666 330 16
  spring_shot 20-setup-categories

  # Three categories of our own, the sub-categories of Percussion.
  for name in Timpani Snare Mallets; do
    frame_at 854 64
    typ "$name"
    key Return
  done
  for y in 489 507 525; do
    frame_at 300 "$y"
    cell 328 "$y" 2
  done
  # Percussion, scrolled up to its new place, is double-clicked: the Card Link dialog opens over
  # the frame's middle.
  dclick "$(sx 190)" "$(sy 183)"
  dialog="$(wait_window "Create Sub-Categories for Percussion")"
  for y in 252 270 288; do
    xdotool keydown ctrl mousemove --sync 480 "$y" click 1 keyup ctrl
    sleep 0.3
  done
  spring_shot 20-card-link
  click 848 599
  # Link opens the overview of every link at once; it is closed with its Close button.
  click_in "Showing All Links" 240 277

  # The companion file's settings, shown over Setup; filled in, then left with Abort.
  # It stands as a window of its own, so its controls are clicked in it.
  frame_at 209 556
  sleep 1
  local companion="Create Companion File (Categories.txt) for Remote Registration"
  click_in "$companion" 286 415
  typ "SHON"
  click_in "$companion" 188 478
  typ "registrar@example.org"
  click_in "$companion" 287 543
  typ "SPHO"
  click_in "$companion" 33 511
  click_in "$companion" 33 543
  spring_shot 20-companion-file
  click_in "$companion" 436 544
  sleep 0.5
  next_page

  # Judges: Trumpet and French Horn share one room.
  drag 66 126 456 239
  drag 66 126 456 239
  frame_at 532 554
  spring_shot 20-setup-judges
  next_page

  # Scheduling: every room from 9:00 to 4:00 with a lunch break.
  for y in 78 96 114 132; do
    cell 276 "$y" 5
    cell 336 "$y" 9:00a
    cell 391 "$y" 4:00p
    cell 446 "$y" 3
    cell 501 "$y" 8
    cell 561 "$y" 12:00p
    cell 616 "$y" 45
  done
  frame_at 100 78
  spring_shot 20-setup-scheduling
  next_page

  # Scoring: one score set of five lines, given to every category but the primary one.
  i=0
  for name in Tone Intonation Rhythm Technique Scales; do
    y=$((186 + 30 * i))
    cell 246 "$y" "$name"
    cell 466 "$y" 20
    i=$((i + 1))
  done
  for y in 266 291 316 341 391 416 441; do frame_at 892 "$y"; done
  spring_shot 20-setup-scoring

  # The tie-break rules for ranking, in their own window over Setup.
  frame_at 109 102
  sleep 1
  spring_shot 20-rank-tiebreakers
  frame_at 368 188
  frame_at 872 606
  sleep 1
}

spring_save() {
  xdotool windowactivate --sync "$frame"
  key ctrl+s
  wait_window "Save" >/dev/null
  key ctrl+a
  typ "$1"
  key Return
  sleep 1.5
}

# The schools' registrations as a spreadsheet saves them: tab-delimited, a heading line, the
# school and its director on every student's line. Columns (from 0): School, Director First,
# Director Last, Director Email, First, Last, Grade, Instrument.
spring_students_file() {
  {
    printf 'School\tDirector First\tDirector Last\tDirector Email\tFirst\tLast\tGrade\tInstrument\r\n'
    local school line
    while IFS='|' read -r school line; do
      printf '%s\t%s\r\n' "$school" "$line"
    done <<'ROWS'
Lakeside High|Dana	Moreno	dmoreno@example.org	Ava	Lindqvist	10	Flute
Lakeside High|Dana	Moreno	dmoreno@example.org	Ben	Okafor	11	Trumpet
Lakeside High|Dana	Moreno	dmoreno@example.org	Cora	Haines	9	Flute
Lakeside High|Dana	Moreno	dmoreno@example.org	Dev	Patel	12	Trombone
Lakeside High|Dana	Moreno	dmoreno@example.org	Elin	Sato	10	Horn
Lakeside High|Dana	Moreno	dmoreno@example.org	Finn	Walsh	11	Percussion
Hillcrest Middle|Chris	Avery	cavery@example.org	Gia	Romano	8	Flute
Hillcrest Middle|Chris	Avery	cavery@example.org	Hugo	Becker	8	Trumpet
Hillcrest Middle|Chris	Avery	cavery@example.org	Ines	Duarte	7	Trombone
Hillcrest Middle|Chris	Avery	cavery@example.org	Jon	Kim	8	Horn
Riverside Academy|Pat	Nguyen	pnguyen@example.org	Kai	Jensen	12	Trumpet
Riverside Academy|Pat	Nguyen	pnguyen@example.org	Lena	Fischer	11	Flute
Riverside Academy|Pat	Nguyen	pnguyen@example.org	Milo	Grant	10	Percussion
Riverside Academy|Pat	Nguyen	pnguyen@example.org	Nora	Quinn	9	Trombone
Riverside Academy|Pat	Nguyen	pnguyen@example.org	Omar	Haddad	12	Trumpet
ROWS
  } >"$1"
}

# File > Import Text File with the file above, step by step; with spring_shots=1 it takes the
# registration chapter's pictures of the wizard. Ends with the wizard closed and the roster shown.
spring_import() {
  local file="$1" v
  spring_students_file "$file"
  xdotool windowactivate --sync "$frame"
  # File > Import Text File: the ninth item, Merge Results (greyed out) being passed over.
  key alt+f
  for v in 1 2 3 4 5 6 7 8; do key Down; done
  key Return
  wait_window "Text File Import" >/dev/null
  click_in "Text File Import" 898 487
  wait_window "Open Tab Delimited Text File" >/dev/null
  key ctrl+a
  typ "$file"
  key Return
  sleep 1.5
  # List #2: the column of each field, the first column being 0.
  for v in 1 2 0 "" "" "" "" 3 "" "" "" "" "" "" "" 4 5 7 6; do
    if [ -n "$v" ]; then typ "$v"; fi
    key Tab
  done
  spring_shot 30-text-import
  click_in "Text File Import" 898 487
  sleep 1
  # The first line is a heading.
  click_in "Text File Import" 595 469
  click_in "Text File Import" 898 487
  sleep 1
  # List #3: each of the file's categories gets the number of the event's category.
  click_in "Text File Import" 585 52
  for v in 0 2 4 3 1; do typ "$v"; key Tab; done
  spring_shot 30-text-import-categories
  click_in "Text File Import" 898 487
  sleep 1
  click_in "Text File Import" 898 487
  sleep 3
  click_in "Text File Import" 806 487
  sleep 1
}

# The whole example event, set up and registered, for the chapters after set-up; when
# spring_cache names an event file saved before, it is opened instead (quicker trials).
spring_event() {
  if [ -n "${spring_cache:-}" ] && [ -f "$spring_cache" ]; then
    open_event "$spring_cache"
    return
  fi
  spring_setup
  spring_import "$work/spring-students.txt"
}
