/*
 * Splits URLs as plain text into scheme, authority, path, query and fragment, and rebuilds them.
 * Both public functions start from Split: ParseHttpUrl narrows the parts down to a host, port and
 * request target, while ResolveUrlReference picks parts from the reference or the base and glues
 * them together with Join. Nothing is percent-decoded or encoded on the way, so the pieces come
 * out as they were written.
 */
#include "common/Url.h"

#include <charconv>
#include <string_view>

namespace {

// The flags tell an absent part from an empty one: "a?" has a query that is empty, and Join must
// write its "?" again.
struct TUrlParts {
  std::string Scheme, Authority, Path, Query, Fragment;
  bool HasScheme = false, HasAuthority = false, HasQuery = false, HasFragment = false;
};

// Never fails: what fits no other part ends up in Path. The order of the cuts matters, as each one
// shortens U for the next.
TUrlParts Split(std::string_view U) {
  TUrlParts P;
  const size_t Colon = U.find(':');
  const size_t FirstDelimiter = U.find_first_of("/?#");
  // A colon after the first "/", "?" or "#" belongs to a later part, so "a/b:c" has no scheme.
  // Without a delimiter FirstDelimiter is npos, the largest value, and the comparison still holds.
  if (Colon != std::string_view::npos && Colon > 0 && Colon < FirstDelimiter) {
    P.HasScheme = true;
    P.Scheme = U.substr(0, Colon);
    U.remove_prefix(Colon + 1);
  }
  // The fragment goes first because it may contain "?", which must not start a query.
  if (const size_t Hash = U.find('#'); Hash != std::string_view::npos) {
    P.HasFragment = true;
    P.Fragment = U.substr(Hash + 1);
    U = U.substr(0, Hash);
  }
  if (const size_t Q = U.find('?'); Q != std::string_view::npos) {
    P.HasQuery = true;
    P.Query = U.substr(Q + 1);
    U = U.substr(0, Q);
  }
  if (U.starts_with("//")) {
    P.HasAuthority = true;
    U.remove_prefix(2);
    const size_t Slash = U.find('/');
    P.Authority = U.substr(0, Slash);
    U = Slash == std::string_view::npos ? std::string_view() : U.substr(Slash);
  }
  P.Path = U;
  return P;
}

// Moves one segment at a time from In to Out, and ".." takes the last one back. "/a/b/../c" fills
// Out with "/a/b", then "/../c" cuts it to "/a" and leaves "/c", giving "/a/c".
std::string RemoveDotSegments(std::string_view In) {
  std::string Out;
  while (!In.empty()) {
    if (In.starts_with("../")) In.remove_prefix(3);
    else if (In.starts_with("./")) In.remove_prefix(2);
    else if (In.starts_with("/./")) In.remove_prefix(2);
    else if (In == "/.") In = "/";
    else if (In.starts_with("/../") || In == "/..") {
      // The slash after the dots stays in In, since it starts the next segment. A ".." above the
      // root finds Out empty and changes nothing.
      In = In.size() == 3 ? std::string_view("/") : In.substr(3);
      const size_t Last = Out.rfind('/');
      Out.erase(Last == std::string::npos ? 0 : Last);
    } else if (In == "." || In == "..") In = {};
    else {
      const size_t Next = In.find('/', In.front() == '/' ? 1 : 0);
      Out += In.substr(0, Next);
      In = Next == std::string_view::npos ? std::string_view() : In.substr(Next);
    }
  }
  return Out;
}

std::string Join(const TUrlParts& P) {
  std::string R;
  if (P.HasScheme) R += P.Scheme + ":";
  if (P.HasAuthority) R += "//" + P.Authority;
  R += P.Path;
  if (P.HasQuery) R += "?" + P.Query;
  if (P.HasFragment) R += "#" + P.Fragment;
  return R;
}

}  // namespace

bool ParseHttpUrl(const std::string& Url, THttpUrl& Parts) {
  const TUrlParts P = Split(Url);
  if (!P.HasScheme || !P.HasAuthority) return false;
  std::string Scheme = P.Scheme;
  for (char& C : Scheme) C = static_cast<char>(C >= 'A' && C <= 'Z' ? C + 32 : C);
  if (Scheme != "http") return false;
  std::string_view Authority = P.Authority;
  // User information before the last "@" is dropped.
  if (const size_t At = Authority.rfind('@'); At != std::string_view::npos) Authority.remove_prefix(At + 1);
  std::string_view Host = Authority, Port;
  // A bracketed host has colons of its own, so the port is looked for only behind the bracket:
  // "[::1]:8080" gives "::1" and 8080.
  if (Authority.starts_with("[")) {
    const size_t Close = Authority.find(']');
    if (Close == std::string_view::npos) return false;
    Host = Authority.substr(1, Close - 1);
    if (Close + 1 < Authority.size()) {
      if (Authority[Close + 1] != ':') return false;
      Port = Authority.substr(Close + 2);
    }
  } else if (const size_t Colon = Authority.rfind(':'); Colon != std::string_view::npos) {
    Host = Authority.substr(0, Colon);
    Port = Authority.substr(Colon + 1);
  }
  if (Host.empty()) return false;
  // Also holds for an empty port, as in "host:". Parts is already changed here even if the port
  // check below returns false.
  Parts.Port = 80;
  if (!Port.empty()) {
    unsigned Value = 0;
    const auto R = std::from_chars(Port.data(), Port.data() + Port.size(), Value);
    // The pointer check refuses trailing characters such as "80x"; 0 and 65536 are out of range.
    if (R.ec != std::errc() || R.ptr != Port.data() + Port.size() || Value == 0 || Value > 65535) return false;
    Parts.Port = static_cast<uint16_t>(Value);
  }
  Parts.Host = Host;
  Parts.Target = P.Path.empty() ? "/" : P.Path;
  if (P.HasQuery) Parts.Target += "?" + P.Query;
  return true;
}

std::string ResolveUrlReference(const std::string& Base, const std::string& Reference) {
  const TUrlParts B = Split(Base);
  const TUrlParts R = Split(Reference);
  TUrlParts T;
  if (R.HasScheme) {
    T = R;
    T.Path = RemoveDotSegments(R.Path);
  } else {
    T.HasScheme = B.HasScheme;
    T.Scheme = B.Scheme;
    T.HasFragment = R.HasFragment;
    T.Fragment = R.Fragment;
    if (R.HasAuthority) {
      T.HasAuthority = true;
      T.Authority = R.Authority;
      T.Path = RemoveDotSegments(R.Path);
      T.HasQuery = R.HasQuery;
      T.Query = R.Query;
      return Join(T);
    }
    T.HasAuthority = B.HasAuthority;
    T.Authority = B.Authority;
    // An empty path means the base document itself: its path is kept unchanged, and its query too
    // unless the reference brings one.
    if (R.Path.empty()) {
      T.Path = B.Path;
      T.HasQuery = R.HasQuery || B.HasQuery;
      T.Query = R.HasQuery ? R.Query : B.Query;
    } else {
      T.HasQuery = R.HasQuery;
      T.Query = R.Query;
      if (R.Path.front() == '/') {
        T.Path = RemoveDotSegments(R.Path);
      } else {
        std::string Merged;
        if (B.HasAuthority && B.Path.empty()) Merged = "/" + R.Path;
        else {
          const size_t Last = B.Path.rfind('/');
          // The base's last segment is replaced: "/a/b" with "c" gives "/a/c", while "/a/b/" gives
          // "/a/b/c".
          Merged = (Last == std::string::npos ? std::string() : B.Path.substr(0, Last + 1)) + R.Path;
        }
        T.Path = RemoveDotSegments(Merged);
      }
    }
  }
  return Join(T);
}
