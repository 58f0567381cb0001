# The CPU the program under test uses, for the benchmarks that drive the real window. Sourced
# after tests/e2e/lib.sh, once start_app has set E2E_APP_PID.

# Nanoseconds of CPU all the program's threads have used so far (0 once it is gone).
cpu_ns() {
    { cat /proc/"$E2E_APP_PID"/task/*/schedstat 2>/dev/null || true; } |
        awk '{ n += $1 } END { printf "%.0f\n", n }'
}
# How many times its threads were run so far: it grows whenever the program woke up.
runs() {
    { cat /proc/"$E2E_APP_PID"/task/*/schedstat 2>/dev/null || true; } |
        awk '{ n += $3 } END { printf "%.0f\n", n }'
}
# Waits until the program has used no CPU for 0.4 s (it has drawn every frame it was asked
# for), at most 0.4 s x LIMIT (600 unless given).
settle() {
    local last now
    last=$(cpu_ns)
    for ((i = 0; i < ${1:-600}; i++)); do
        sleep 0.4
        now=$(cpu_ns)
        [[ "$now" == "$last" ]] && return 0
        last=$now
    done
    fail "the program never went idle"
}

# Busy processes of another program, as on a desktop where something else keeps every core
# busy: start_busy N starts N endless shell loops at the ordinary priority, stop_busy ends them
# (by the PIDs started here). A script that uses them calls stop_busy before it ends.
BUSY_PIDS=()
start_busy() {
    for ((i = 0; i < $1; i++)); do
        sh -c 'while :; do :; done' &
        BUSY_PIDS+=($!)
    done
}
stop_busy() {
    ((${#BUSY_PIDS[@]} == 0)) && return 0
    kill "${BUSY_PIDS[@]}" 2>/dev/null || true
    wait "${BUSY_PIDS[@]}" 2>/dev/null || true
    BUSY_PIDS=()
}
# For `trap busy_cleanup EXIT` after e2e_init: the busy processes end first, then the rest as
# e2e_cleanup ends it, with the script's status kept.
busy_cleanup() {
    local status=$?
    stop_busy
    (exit "$status")
    e2e_cleanup
}
