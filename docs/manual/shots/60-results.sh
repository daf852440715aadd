# The Results window of a judged event, ranked and seated; Statistics; the grade filter.
close_welcome
make_event "$work/results.TVd"
open_event "$work/results.TVd"
menu 2 6
# Sort Groups ranks and seats every category.
click 609 633
shot 60-results-window
menu 2 3
shot 60-statistics
menu 2 6
# Filter Results, then the grades to leave out. Its window stands beside the Results window,
# at its right.
click 277 697
click 1055 372
typ "9,10"
click 1055 405
shot 60-filter-active
