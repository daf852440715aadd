# Roster tools and schedules: the example event set up and registered, saved, and the program
# started afresh on it so that Students stands at the area's top-left corner; then the
# Students window's tools, the Statistics window and the registration counts. The no-shows
# window needs scores: a generated event with half its students judged.
source "$(dirname "${BASH_SOURCE[0]}")/spring-event.bash"
close_welcome
spring_event
spring_save "$work/spring.TVd"

xdrive_stop
xdrive_start
close_welcome
open_event "$work/spring.TVd"

# Renumber IDs, from 2001, with the roster in its schedule order.
frame_at 476 508
sleep 1
wait_window "Renumber Students" >/dev/null
shot 40-renumber
click_in "Renumber Students" 235 204

# Use My Times: the My Time Schedule window.
frame_at 340 476
wait_window "My Time Schedule" >/dev/null
shot 40-my-time
xdotool key --clearmodifiers alt+F4
sleep 0.5

# View > Statistics.
menu 2 3
sleep 0.5
shot 40-statistics

# The Directors window's Show Registered (Directors opens two cascade steps down, Statistics
# having taken the first).
menu 2 1
frame_at 766 501
wait_window "Registration Counts" >/dev/null
shot 40-registration-counts
xdotool key --clearmodifiers alt+F4
sleep 0.5
xdrive_stop

# No Shows, from the Results window of a generated event with half its students judged.
make_event "$work/half.TVd" --half-judged
xdrive_start
close_welcome
open_event "$work/half.TVd"
menu 2 6
sleep 1
frame_at 433 604
wait_window "No Shows - Missing Scores/Cards" >/dev/null
click_in "No Shows - Missing Scores/Cards" 273 57
typ "All"
key Return
sleep 0.5
shot 40-no-shows
click_in "No Shows - Missing Scores/Cards" 486 436
xdrive_stop
