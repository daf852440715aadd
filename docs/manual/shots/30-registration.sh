# Registration: the remote registration windows of an event without students, the text file
# import that fills it, then (the program started afresh on the saved event, so that the
# windows stand at known places) the Directors and Students windows, adding a student and
# finding one.
source "$(dirname "${BASH_SOURCE[0]}")/spring-event.bash"
close_welcome
spring_setup

# File > Download Remote Registration Files from Server (the tenth item the arrow keys reach,
# Merge Results being greyed out), left with its Close button; then File > Remote Registration
# Import (Ctrl+I), which shows the Directors and Students windows with it, closed again.
xdotool windowactivate --sync "$frame"
key alt+f
for i in 1 2 3 4 5 6 7 8 9 10; do key Down; done
key Return
sleep 1
shot 30-download
frame_at 331 353
xdotool windowactivate --sync "$frame"
key ctrl+i
sleep 1
shot 30-remote-import
# Closed with its close box, so that the text import's pictures show nothing of it.
frame_at 387 44
sleep 0.5

spring_shots=1
spring_import "$work/spring-students.txt"
spring_shots=0
spring_save "$work/spring.TVd"

xdrive_stop
xdrive_start
close_welcome
open_event "$work/spring.TVd"

# Students stands at the area's top-left corner; Directors opens one cascade step lower.
menu 2 1
shot 30-directors
menu 2 2
shot 30-students

# Add Student: a new Riverside Academy trumpet player, typed and chosen from the menus.
frame_at 885 476
wait_window "Add Records" >/dev/null
typ "Quinn"
key Tab
typ "Alvarez"
key Tab
typ "10"
click_in "Add Records" 206 463
typ "12-"
key Return
click_in "Add Records" 206 491
typ "Riv"
key Return
shot 30-add-student
click_in "Add Records" 163 552
sleep 1

# Edit > Find Student (Ctrl+F), two cascade steps down (Directors took the first): the last
# name "Walsh", found with the arrows.
key ctrl+f
sleep 1
frame_at 158 122
typ "Walsh"
frame_at 303 96
shot 30-find-student
xdrive_stop
