# The frame as the organiser first meets it: the welcome window over an empty event. Copy this
# file to start a scenario of your own; scripts/lib/xdrive.sh lists the helpers.
shot example-welcome

# The same frame with Setup open from View > Setup, the welcome window gone.
close_welcome
menu 2 0
shot example-setup
# Setup alone: the first window opened stands at the area's top-left corner; its design size is
# 957 x 638, and its frame adds a few pixels at the sides and the title bar at the top.
shot_rect "$area_left" "$area_top" 966 670 example-setup-window

# An event with data: a small judged event written by the generator, opened through File > Open,
# then the Results window from the View menu.
make_event "$work/example.TVd"
open_event "$work/example.TVd"
menu 2 6
shot example-results

# A message box on its own, cropped to its window: Tools > Save Version Number asks first
# (message boxes are titled "Tessivar"); Escape answers No. Force Reader On is greyed out in a
# fresh program, so Save Version Number is the third item the arrow keys reach.
menu 3 2
shot_window "Tessivar" example-question
key Escape

# Help > About opens inside the frame, like every document window: a picture of the frame.
menu 4 0
shot example-about
