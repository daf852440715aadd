# The mail server's settings, and the e-mail window in results mode.
close_welcome
make_event "$work/email.TVd" --settings
open_event "$work/email.TVd"
menu 2 9
shot 75-smtp-settings
menu 2 6
click 465 661
shot 75-email-results
