# shellcheck shell=bash
# Sourced by the namespace test scripts: two network namespaces of their own,
# the client side "$CLI" and the device side "$DEV", joined by a veth pair.
# The client side holds <subnet>.1, the device side <subnet>.2 and any further
# host numbers given. Nothing is sent from the calling namespace.

# netns_pair_up <tag> <subnet> [device host number...]: sets CLI and DEV.
# Returns 77 (skipped) when the namespaces cannot be made.
netns_pair_up() {
    local tag=$1 subnet=$2
    shift 2
    CLI="${tag}c"
    DEV="${tag}d"
    if ! ip netns add "$CLI" 2>/dev/null || ! ip netns add "$DEV" 2>/dev/null; then
        echo "cannot make network namespaces (needs root): skipped"
        return 77
    fi
    ip -n "$CLI" link add veth0 type veth peer name veth1 netns "$DEV" &&
        ip -n "$CLI" link set lo up &&
        ip -n "$DEV" link set lo up &&
        ip -n "$CLI" addr add "$subnet.1/24" dev veth0 &&
        ip -n "$DEV" addr add "$subnet.2/24" dev veth1 || return 1
    local host
    for host in "$@"; do
        ip -n "$DEV" addr add "$subnet.$host/24" dev veth1 || return 1
    done
    ip -n "$CLI" link set veth0 up &&
        ip -n "$DEV" link set veth1 up &&
        # The limited broadcast needs a route; it stays on the veth.
        ip -n "$CLI" route add default dev veth0
}

# Removes both namespaces (and with them the veth pair).
netns_pair_down() {
    ip netns del "$CLI" 2>/dev/null
    ip netns del "$DEV" 2>/dev/null
}
