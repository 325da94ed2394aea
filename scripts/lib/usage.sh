# shellcheck shell=bash
# The usage of a script, for its argument checks (sourced, not run). A
# script's usage is its header comment: the comment lines after the first
# line, up to the first line that is no comment. Every script checks its
# arguments with these before it does any work:
#   usage_show <script>           prints the usage on standard output
#   usage_refuse <script> <text>  prints "<name>: <text>" and the usage on
#                                 standard error, and exits 2
#   usage_args <script> <most> [arguments]...
#                                 for scripts that take words, no options:
#                                 -h or --help among the arguments prints the
#                                 usage and exits 0; any other word that
#                                 starts with '-', or more than <most>
#                                 arguments, is refused as above
#   usage_flavour <script> <word> refuses a word that is no build flavour
#                                 (windows or linux) as above
# A word the user gave is never repeated as it stands: usage_quote writes it
# as the shell would quote it, so no control character and no command reaches
# the terminal through a message.

usage_show() {
  sed -n '2,${/^#/!q;s/^# \{0,1\}//p}' "$1"
}

usage_quote() {
  printf '%q' "$1"
}

usage_refuse() {
  {
    echo "$(basename "$1" .sh): $2"
    usage_show "$1"
  } >&2
  exit 2
}

usage_args() {
  local script=$1 most=$2 word
  shift 2
  for word in "$@"; do
    case "$word" in
      -h | --help)
        usage_show "$script"
        exit 0
        ;;
    esac
  done
  for word in "$@"; do
    case "$word" in
      -*) usage_refuse "$script" "unknown option $(usage_quote "$word")" ;;
    esac
  done
  if [ $# -gt "$most" ]; then
    usage_refuse "$script" "too many arguments"
  fi
}

usage_flavour() {
  case "$2" in
    windows | linux) ;;
    *) usage_refuse "$1" "unknown flavour $(usage_quote "$2") (windows or linux)" ;;
  esac
}
