#!/usr/bin/env bash
# Makes an update release: the package (a gzip-compressed tar of the program's install
# directory), its minisign signature and the manifest the update endpoint serves.
#
#   scripts/release-package.sh --install-dir DIR --version 1.0.74 --secret-key KEY \
#       --public-key KEY.pub --base-url https://example.org/updates/1.0.74 --out OUTDIR \
#       [--notes-file NOTES] [--arch x86_64|aarch64] [--program velmorant_desktop]
#
# Writes OUTDIR/velmorant-<version>-linux-<arch>.tar.gz, the .minisig beside it, and
# OUTDIR/latest.json; the signature is checked with minisign before the manifest is written.
# OUTDIR/pubkey-setting.txt holds the value of the build setting VELMORANT_UPDATE_PUBKEY: the
# base64 of the public-key file, its comment naming the key id with all 16 digits (minisign
# drops leading zeros there). The public key must be a minisign Ed25519 key, and the program in
# the install directory must have been built with it (a program without a key, or with another
# one, could never take the update): the package is refused otherwise. The key pair comes from
# `minisign -G`; a key with a password asks for it.
set -euo pipefail

usage() { sed -n '2,17p' "$0" >&2; exit 2; }

install_dir="" version="" secret_key="" public_key="" base_url="" out="" notes_file=""
arch="$(uname -m)" program="velmorant_desktop"
while (($#)); do
  case "$1" in
    --install-dir) install_dir="$2"; shift 2 ;;
    --version) version="$2"; shift 2 ;;
    --secret-key) secret_key="$2"; shift 2 ;;
    --public-key) public_key="$2"; shift 2 ;;
    --base-url) base_url="$2"; shift 2 ;;
    --out) out="$2"; shift 2 ;;
    --notes-file) notes_file="$2"; shift 2 ;;
    --arch) arch="$2"; shift 2 ;;
    --program) program="$2"; shift 2 ;;
    *) usage ;;
  esac
done
[[ -n "$install_dir" && -n "$version" && -n "$secret_key" && -n "$base_url" && -n "$out" ]] || usage

die() { echo "release-package: $*" >&2; exit 1; }
[[ -n "$public_key" ]] || die "a release needs the update public key (--public-key KEY.pub)"
[[ -f "$public_key" ]] || die "no public key file: $public_key"
[[ "$version" =~ ^(0|[1-9][0-9]*)\.(0|[1-9][0-9]*)\.(0|[1-9][0-9]*)(-[0-9A-Za-z.-]+)?(\+[0-9A-Za-z.-]+)?$ ]] \
  || die "version is not a semantic version: $version"
[[ "$arch" == x86_64 || "$arch" == aarch64 ]] || die "unsupported processor: $arch"
[[ "$base_url" == https://* ]] || die "the base URL must be https"
[[ -d "$install_dir" ]] || die "no install directory: $install_dir"
[[ -f "$install_dir/$program" && -x "$install_dir/$program" && ! -L "$install_dir/$program" ]] \
  || die "the install directory has no executable $program"
[[ -z "$notes_file" || -f "$notes_file" ]] || die "no notes file: $notes_file"
# The updater refuses hard links, devices, pipes and links leaving the directory.
if find "$install_dir" \( -type b -o -type c -o -type p -o -type s \) | grep -q .; then
  die "the install directory holds devices, pipes or sockets"
fi
if find "$install_dir" -type f -links +1 | grep -q .; then
  die "the install directory holds hard links"
fi
# The value of VELMORANT_UPDATE_PUBKEY for this key; refused unless it is a minisign Ed25519 key.
setting="$(python3 - "$public_key" <<'PY'
import base64, binascii, sys
try:
    lines = open(sys.argv[1], encoding="ascii").read().split("\n")
    raw = base64.b64decode(lines[1], validate=True)
except (OSError, UnicodeError, IndexError, binascii.Error):
    sys.exit("the update public key is not a minisign public-key file")
if len(raw) != 42 or raw[:2] != b"Ed":
    sys.exit("the update public key is not a minisign Ed25519 public key")
key_id = int.from_bytes(raw[2:10], "little")
text = "untrusted comment: minisign public key %016X\n%s\n" % (key_id, lines[1])
print(base64.b64encode(text.encode("ascii")).decode("ascii"))
PY
)" || die "unusable update public key: $public_key"
[[ ${#setting} -eq 152 ]] || die "unusable update public key: $public_key"
grep -qF -- "$setting" "$install_dir/$program" \
  || die "the program in the install directory was not built with this update key (VELMORANT_UPDATE_PUBKEY)"
root="$(cd "$install_dir" && pwd -P)"
while IFS= read -r -d '' link; do
  target="$(readlink -m -- "$link")"
  [[ "$target" == "$root" || "$target" == "$root"/* ]] || die "link leaves the install directory: $link"
  [[ "$(readlink -- "$link")" != /* ]] || die "absolute link: $link"
done < <(find "$root" -type l -print0)

mkdir -p "$out"
name="velmorant-${version}-linux-${arch}.tar.gz"
package="$out/$name"
epoch="${SOURCE_DATE_EPOCH:-$(date +%s)}"

# Reproducible: sorted names, no owners, fixed times, no gzip time stamp.
tar --sort=name --owner=0 --group=0 --numeric-owner --mtime="@$epoch" --format=pax \
    --pax-option=exthdr.name=%d/PaxHeaders/%f,delete=atime,delete=ctime \
    -C "$root" -cf - . | gzip -n -9 > "$package"

comment="$(printf 'timestamp:%s\tversion:%s\tfile:%s' "$epoch" "$version" "$name")"
rm -f "$package.minisig"
minisign -S -s "$secret_key" -m "$package" -x "$package.minisig" -t "$comment" >/dev/null
minisign -V -q -p "$public_key" -m "$package" -x "$package.minisig" || die "the signature does not verify"
echo "$setting" > "$out/pubkey-setting.txt"

python3 - "$out/latest.json" "$version" "$base_url/$name" "$package.minisig" "linux-$arch" "$notes_file" "$epoch" <<'PY'
import base64, datetime, json, sys
path, version, url, sig_path, platform, notes_path, epoch = sys.argv[1:]
with open(sig_path, "rb") as f:
    signature = base64.b64encode(f.read()).decode("ascii")
manifest = {"version": version}
if notes_path:
    with open(notes_path, encoding="utf-8") as f:
        manifest["notes"] = f.read()
manifest["pub_date"] = datetime.datetime.fromtimestamp(int(epoch), datetime.timezone.utc).strftime("%Y-%m-%dT%H:%M:%SZ")
manifest["platforms"] = {platform: {"url": url, "signature": signature}}
with open(path, "w", encoding="utf-8") as f:
    json.dump(manifest, f, ensure_ascii=False, indent=2)
    f.write("\n")
PY
echo "$package"
echo "$package.minisig"
echo "$out/latest.json"
echo "$out/pubkey-setting.txt"
