# The judging station: keyboard entry, a student scored before, a typing error, an adjustment,
# the card reader's port window and the judged cards.
# The Judge window opens over the Students window; its inside starts at screen (30, 88).
judge_at() { click $((30 + $1)) $((88 + $2)); }

close_welcome
make_event "$work/judging.TVd" --half-judged
open_event "$work/judging.TVd"

# Keyboard entry: the ID, then the three judges' raw scores, Tab after each.
menu 2 4
typ "1002"
key Return
for s in 42 40 38 44 41  39 37 40 42 38  45 43 44 46 42; do
  typ "$s"
  key Tab
done
shot 50-judge-keyboard
judge_at 632 20
sleep 1

# A student scored before: the question, then his stored scores kept.
typ "1001"
key Return
shot_window "Tessivar" 50-scores-found
key Escape
shot 50-judge-stored

# An adjustment of the student on screen.
judge_at 825 476
click_in "Adjust Score" 300 257
key minus
typ "5"
click_in "Adjust Score" 240 292
typ "Over time"
shot_window "Adjust Score" 50-adjust-score
click_in "Adjust Score" 299 325

# The card reader's port window and the judged cards.
menu 3 0
shot 50-port-window
menu 2 5
shot 50-judged-list

# A raw score left out: Accept Scores stops at it.
menu 2 4
judge_at 70 36
typ "1004"
key Return
for s in 42 40; do
  typ "$s"
  key Tab
done
judge_at 632 20
shot 50-keyboard-error
