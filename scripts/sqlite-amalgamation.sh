#!/usr/bin/env bash
# Makes SQLite's amalgamation (sqlite3.c, sqlite3.h) from Debian's sqlite3 source package and caches it
# outside the tree. The deb-src entries are derived from the machine's own configured archive, so no
# host name lives in the project. Prints the folder that holds the two files.
set -euo pipefail

# The version every lane builds, and the digest of the sqlite3.c it generates.
SQLITE_DEB_VERSION="${SQLITE_DEB_VERSION:-3.40.1-2+deb12u2}"
SQLITE_C_SHA256="${SQLITE_C_SHA256:-9103996659b43b18d2fddac6c86ccf74b00afed17ada2275433be2fd01607f4a}"

cache_root="${TRAFNIX_CACHE:-${XDG_CACHE_HOME:-$HOME/.cache}/trafnix}"
out="$cache_root/sqlite-$SQLITE_DEB_VERSION"

check() {
  [ -f "$out/sqlite3.c" ] && [ -f "$out/sqlite3.h" ] || return 1
  [ "$SQLITE_C_SHA256" = PENDING ] && return 0
  echo "$SQLITE_C_SHA256  $out/sqlite3.c" | sha256sum -c --status
}

if check; then echo "$out"; exit 0; fi

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/lists/partial" "$work/archives/partial"

# deb-src twins of the configured binary entries, both the one-line and the deb822 formats.
{
  for f in /etc/apt/sources.list /etc/apt/sources.list.d/*.list; do
    [ -f "$f" ] || continue
    sed -n 's/^[[:space:]]*deb[[:space:]]\+/deb-src /p' "$f"
  done
  for f in /etc/apt/sources.list.d/*.sources; do
    [ -f "$f" ] || continue
    awk 'BEGIN{RS="";FS="\n"}
         { t=""; body="";
           for(i=1;i<=NF;i++){ if($i ~ /^#/) continue;
             if($i ~ /^Types:/){ t=$i } else if($i !~ /^Enabled:[[:space:]]*no/){ body=body $i "\n" } }
           if(t ~ /deb([[:space:]]|$)/) printf "Types: deb-src\n%s\n", body }' "$f" > "$work/src.sources.tmp"
    cat "$work/src.sources.tmp" >> "$work/derived.sources"
  done
} > "$work/derived.list"
mkdir -p "$work/parts"
[ -s "$work/derived.list" ] && cp "$work/derived.list" "$work/parts/derived.list"
[ -s "$work/derived.sources" ] 2>/dev/null && cp "$work/derived.sources" "$work/parts/derived.sources"

apt_opts=(-o "Dir::Etc::SourceList=/dev/null" -o "Dir::Etc::SourceParts=$work/parts"
          -o "Dir::State::Lists=$work/lists" -o "Dir::Cache::Archives=$work/archives"
          -o "Debug::NoLocking=1" -o "APT::Sandbox::User=root")
apt-get "${apt_opts[@]}" -qq update >&2
(cd "$work" && apt-get "${apt_opts[@]}" -qq source --download-only "sqlite3=$SQLITE_DEB_VERSION" >&2)
(cd "$work" && dpkg-source -x --no-check sqlite3_*.dsc src >/dev/null)

# The source package ships the canonical tree; tclsh generates the amalgamation from it.
mkdir -p "$work/bld"
(cd "$work/bld" && "$work/src/configure" --disable-tcl >/dev/null && make -s sqlite3.c >/dev/null)

digest=$(sha256sum "$work/bld/sqlite3.c" | cut -d' ' -f1)
if [ "$SQLITE_C_SHA256" != PENDING ] && [ "$digest" != "$SQLITE_C_SHA256" ]; then
  echo "sqlite3.c digest $digest differs from the pinned $SQLITE_C_SHA256" >&2
  exit 1
fi
mkdir -p "$out"
cp "$work/bld/sqlite3.c" "$work/bld/sqlite3.h" "$out/"
echo "$digest" > "$out/sqlite3.c.sha256"
echo "$out"
