# File > Print over the Students window (the list's choices, the label style) and the Results
# window's Print Results.
close_welcome
make_event "$work/printing.TVd"
open_event "$work/printing.TVd"

# A list: "Would you like to print labels?" No (the default), "Break between judges?" No, then
# the Print? window, left with Abort.
key ctrl+p
wait_window "Tessivar" >/dev/null
key Return
wait_window "Tessivar" >/dev/null
key Return
shot_window "Print?" 70-print-list
click_in "Print?" 172 56

# Labels: Yes to the first question, then the label style window.
key ctrl+p
wait_window "Tessivar" >/dev/null
click 586 362
shot 70-label-style
click 793 478

# The results: the Results window's Print Results opens the Print Results window.
menu 2 6
click 609 665
shot 70-print-results
