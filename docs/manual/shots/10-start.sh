# Getting started: the frame as it opens, with the welcome window, then the File menu open.
shot 10-start

close_welcome
xdotool windowactivate --sync "$frame"
key alt+f
shot 10-file-menu
key Escape
