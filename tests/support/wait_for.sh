# Sourced by the test scripts that drive real programs.
# wait_for SECONDS COMMAND...: polls the command every 0.1 s until it succeeds or the time (wall
# clock) is up.
wait_for() {
    local deadline=$((SECONDS + $1))
    shift
    while ((SECONDS < deadline)); do
        "$@" >/dev/null 2>&1 && return 0
        sleep 0.1
    done
    return 1
}
