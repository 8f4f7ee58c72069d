# Sourced by the scripts: strict mode, and a failing command that ends a script says what failed:
# the command, its status and its line, and the log to read when the step set one in `log_hint`.
# A command substitution's failure is reported once, by the command that holds it.
set -Eeuo pipefail
log_hint=""
report_failure() {
  [ "$BASHPID" = "$$" ] || return 0
  echo "${0##*/}: FAILED with status $1 at line $2: $3" >&2
  if [ -n "$log_hint" ]; then echo "${0##*/}: read $log_hint" >&2; fi
}
trap 'report_failure $? "$LINENO" "$BASH_COMMAND"' ERR
