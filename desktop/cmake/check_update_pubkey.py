"""Exits 0 when argv[1] is a usable update-key setting: the base64 of a minisign public-key file,
"untrusted comment: minisign public key <ID>" (1 to 16 upper-case hexadecimal digits) and the
56-character base64 of "Ed" + the 8-byte key id + the Ed25519 key, each line ending in a line
feed, the comment naming the key's own id. The program checks the same form at start-up."""
import base64
import binascii
import re
import sys

try:
    text = base64.b64decode(sys.argv[1], validate=True).decode("ascii")
    comment, key_line, rest = text.split("\n")
    raw = base64.b64decode(key_line, validate=True)
except (IndexError, ValueError, UnicodeError, binascii.Error):
    sys.exit("not the base64 of a two-line key file")
match = re.fullmatch(r"untrusted comment: minisign public key ([0-9A-F]{1,16})", comment)
if rest != "" or match is None:
    sys.exit("the comment line does not name a key id")
if len(key_line) != 56 or len(raw) != 42 or raw[:2] != b"Ed":
    sys.exit("not an Ed25519 key")
if int(match.group(1), 16) != int.from_bytes(raw[2:10], "little"):
    sys.exit("the comment names another key id")
