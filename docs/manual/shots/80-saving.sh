# Saving: the event saved under a name of its own, the file-dates register, the Automatic Backup
# window and the question at quitting.
close_welcome
make_event "$work/event.TVd"
open_event "$work/event.TVd"
key ctrl+s
wait_window "Save" >/dev/null
key ctrl+a
typ "$work/Region Honors 2027.TVd"
key Return
sleep 2
menu 2 12
shot 80-file-dates
menu 0 4
# The generated event was written with backups off: switched on here, as a new event has them.
click 359 427
shot 80-auto-backup
key ctrl+q
shot_window "Tessivar" 80-quit-question
key Escape
