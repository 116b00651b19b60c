# Sourced by the end-to-end scripts (root only):
#   lane_wine LANE         sets wine and arch for win64 or win32 (fails for another lane)
#   make_isolated_pair NS_A NS_B VETH_A VETH_B ADDR_A ADDR_B
# Two network namespaces joined by one veth pair (a /30 between ADDR_A and ADDR_B, with its broadcast
# address), with IPv6 off so the link carries only the test's own traffic (and ARP). Fails unless each namespace has no default
# route and no link but lo and its end of the pair, so nothing sent there can leave the machine.
lane_wine() {
  case $1 in
    win64) wine=/usr/lib/wine/wine64; arch=win64 ;;
    win32) wine=/usr/lib/wine/wine; arch=win32 ;;
    *) echo "lane: win64 or win32" >&2; return 2 ;;
  esac
}

make_isolated_pair() {
  local nsa=$1 nsb=$2 va=$3 vb=$4 addr_a=$5 addr_b=$6 ns links
  ip netns add "$nsa"
  ip netns add "$nsb"
  ip link add "$va" netns "$nsa" type veth peer name "$vb" netns "$nsb"
  for ns in "$nsa" "$nsb"; do
    ip netns exec "$ns" sysctl -qw net.ipv6.conf.all.disable_ipv6=1 net.ipv6.conf.default.disable_ipv6=1
    ip -n "$ns" link set lo up
  done
  ip -n "$nsa" addr add "$addr_a/30" broadcast + dev "$va"
  ip -n "$nsb" addr add "$addr_b/30" broadcast + dev "$vb"
  ip -n "$nsa" link set "$va" up
  ip -n "$nsb" link set "$vb" up
  for ns in "$nsa" "$nsb"; do
    [ -z "$(ip -n "$ns" route show default)" ] || { echo "unexpected default route in $ns" >&2; return 1; }
    [ -z "$(ip -n "$ns" -6 route show default 2>/dev/null)" ] || { echo "unexpected IPv6 route in $ns" >&2; return 1; }
    links=$(ip -n "$ns" -o link show | awk -F': ' '{print $2}' | sed 's/@.*//' | sort | tr '\n' ' ')
    case $links in
      "lo $va "|"lo $vb "|"$va lo "|"$vb lo ") ;;
      *) echo "unexpected links in $ns: $links" >&2; return 1 ;;
    esac
  done
}
