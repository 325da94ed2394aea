# shellcheck shell=bash
# The demo's push of a scanned page by the simulated device, and what the
# device did with it (sourced, not run):
#   push_next_page <events file>
#       asks the device on file descriptor 3 (its control input) to push
#       page PUSH_PAGE, and reads from its events file what it did: its
#       answer to the command (refused, and why) and the end of the push
#       (sent whole, or failed, and why). Only a page the device sent whole
#       counts: PUSH_PAGE then moves on to the next page and 0 is returned;
#       otherwise PUSH_PAGE stays and 1 is returned. PUSH_RESULT says what
#       happened, in one line.
# Each command carries a "seq" of its own ("demo-push-<n>"), which the
# device's answer repeats, so commands written into the control file by
# hand meanwhile do not confuse it.

PUSH_PAGE=1
PUSH_RESULT=""
push_attempt=0

# How long the device may take to answer the command (it makes the page
# first), and to end the push once it has answered.
PUSH_ANSWER_WAIT_S=10
PUSH_END_WAIT_S=30
# How often the events file is read meanwhile.
PUSH_POLL_S=0.1

# push_event_line <events file> <fixed text>...: the last event line that
# holds every given text.
push_event_line() {
  local file=$1 line
  shift
  line=$(grep -F -- "$1" "$file" 2>/dev/null) || return 1
  shift
  while [ $# -gt 0 ]; do
    line=$(grep -F -- "$1" <<<"$line") || return 1
    shift
  done
  tail -n 1 <<<"$line"
}

# push_json_text <line> <key>: the value of a text member, unescaped.
push_json_text() {
  sed -nE 's/.*"'"$2"'":"(([^"\\]|\\.)*)".*/\1/p' <<<"$1" | sed -E 's/\\(["\\/])/\1/g'
}

# push_json_number <line> <key>: the value of a number member.
push_json_number() {
  sed -nE 's/.*"'"$2"'":(-?[0-9.]+)[,}].*/\1/p' <<<"$1"
}

# push_until <seconds> <command> [arguments]...: runs the command until it
# succeeds (its output is printed) or the time is up.
push_until() {
  local deadline=$((SECONDS + $1))
  shift
  until "$@"; do
    [ "$SECONDS" -lt "$deadline" ] || return 1
    sleep "$PUSH_POLL_S"
  done
}

# push_ended <events file> <push>: the push's last event, once it is its
# end: closed (after its last byte, or cut short by the client) or failed
# (the client could not be reached).
push_ended() {
  local line
  line=$(push_event_line "$1" '"event":"push"' "\"push\":$2,") || return 1
  grep -qE '"state":"(closed|failed)"' <<<"$line" && echo "$line"
}

push_next_page() {
  local events=$1 page=$PUSH_PAGE seq answer id end sent
  push_attempt=$((push_attempt + 1))
  seq="demo-push-$push_attempt"
  echo "{\"cmd\":\"push\",\"page\":$page,\"seq\":\"$seq\"}" >&3
  if ! answer=$(push_until "$PUSH_ANSWER_WAIT_S" push_event_line "$events" '"event":"ack"' \
    "\"seq\":\"$seq\""); then
    PUSH_RESULT="the device did not answer the push of page $page within $PUSH_ANSWER_WAIT_S s"
    return 1
  fi
  if ! grep -qF '"ok":true' <<<"$answer"; then
    PUSH_RESULT="the device refused to push page $page: $(push_json_text "$answer" error)"
    return 1
  fi
  id=$(push_json_number "$answer" push)
  if ! end=$(push_until "$PUSH_END_WAIT_S" push_ended "$events" "$id"); then
    PUSH_RESULT="the device has not ended the push of page $page within $PUSH_END_WAIT_S s"
    return 1
  fi
  if grep -qF '"state":"failed"' <<<"$end"; then
    PUSH_RESULT="the device could not push page $page to the client (address"
    PUSH_RESULT+=" $(push_json_text "$answer" to), port $(push_json_number "$answer" port)):"
    PUSH_RESULT+=" $(push_json_text "$end" error)"
    return 1
  fi
  if ! sent=$(push_event_line "$events" '"event":"push"' "\"push\":$id," '"state":"sent"'); then
    PUSH_RESULT="the client closed the connection before page $page was whole"
    return 1
  fi
  PUSH_RESULT="the device pushed page $page ($(push_json_number "$sent" bytes) bytes)"
  PUSH_PAGE=$((page + 1))
  return 0
}
