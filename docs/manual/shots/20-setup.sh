# Setting up an event: the Setup window page by page, as an organiser fills it in.
source "$(dirname "${BASH_SOURCE[0]}")/spring-event.bash"
close_welcome
spring_shots=1
spring_setup
