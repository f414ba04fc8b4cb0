#!/usr/bin/env python3
"""Writes the release zip so that the same inputs always give the same bytes.

Every entry gets the same time (SOURCE_DATE_EPOCH, else the time of the
source tree's last commit, else a fixed date), the same permissions and the
same compression, and the entries are stored in the order of their names.
The build's own times, umask and user never reach the zip.

    make-zip.py --output X.zip --folder NAME --source-dir DIR
                [--checksums SUMS] [--crlf NAME=PATH]... NAME=PATH...

Each NAME=PATH stores the file PATH as NAME inside the zip's top folder.
With --crlf, a text file that the repository keeps with LF line ends (the
licence) is stored with CR LF, as Notepad shows it. With --checksums, the
file SUMS gets the zip's SHA-256 in the form that `sha256sum -c` reads.
"""

import argparse
import hashlib
import os
import subprocess
import sys
import time
import zipfile

# 2026-01-01 00:00:00 UTC: the time of a tree that is not a git checkout.
FALLBACK_EPOCH = 1767225600
# The earliest time a zip entry can carry.
ZIP_EPOCH = 315532800  # 1980-01-01 00:00:00 UTC


def source_date_epoch(source_dir):
    """The time every entry carries, in seconds since 1970."""
    if os.environ.get("SOURCE_DATE_EPOCH"):
        return int(os.environ["SOURCE_DATE_EPOCH"])
    try:
        commit_time = subprocess.run(
            ["git", "-C", source_dir, "log", "-1", "--format=%ct"],
            check=True, capture_output=True, text=True).stdout.strip()
        return int(commit_time)
    except (OSError, subprocess.CalledProcessError, ValueError):
        return FALLBACK_EPOCH


def parse_entry(text):
    name, sep, path = text.partition("=")
    if not sep or not name:
        raise argparse.ArgumentTypeError(f"expected NAME=PATH, got {text!r}")
    return name, path


UTF8_BOM = b"\xef\xbb\xbf"


def check_line_ends(name, data):
    """Text for Windows users and the host ends its lines in CR LF."""
    if name.endswith(".txt") and data.replace(b"\r\n", b"").count(b"\n"):
        sys.exit(f"make-zip.py: {name} has lines that do not end in CR LF")


def check_guide_encoding(name, data):
    """A guide beyond ASCII starts with the UTF-8 byte-order mark, without
    which Notepad may read it in the system's code page."""
    if name.startswith("README") and name.endswith(".txt") and not data.isascii() \
            and not data.startswith(UTF8_BOM):
        sys.exit(f"make-zip.py: {name} is not ASCII and lacks the UTF-8 byte-order mark")


def to_crlf(data):
    """LF line ends made CR LF; a CR LF already there stays one."""
    return data.replace(b"\r\n", b"\n").replace(b"\n", b"\r\n")


def write_zip(output, folder, entries, crlf_names, epoch):
    date_time = time.gmtime(max(epoch, ZIP_EPOCH))[:6]
    partial = output + ".partial"
    with zipfile.ZipFile(partial, "w") as archive:
        for name, path in sorted(entries):
            with open(path, "rb") as f:
                data = f.read()
            if name in crlf_names:
                data = to_crlf(data)
            check_line_ends(name, data)
            check_guide_encoding(name, data)
            info = zipfile.ZipInfo(f"{folder}/{name}", date_time=date_time)
            info.create_system = 3  # Unix, so that the mode below counts
            mode = 0o755 if name.endswith(".exe") else 0o644
            info.external_attr = (0o100000 | mode) << 16
            info.compress_type = zipfile.ZIP_DEFLATED
            archive.writestr(info, data, compresslevel=9)
    os.replace(partial, output)


def write_checksums(path, output):
    """One line for the zip: its SHA-256, two blanks and its file name."""
    with open(output, "rb") as f:
        digest = hashlib.sha256(f.read()).hexdigest()
    partial = path + ".partial"
    with open(partial, "w", newline="\n") as f:
        f.write(f"{digest}  {os.path.basename(output)}\n")
    os.replace(partial, path)


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--output", required=True)
    parser.add_argument("--folder", required=True)
    parser.add_argument("--source-dir", required=True)
    parser.add_argument("--checksums", metavar="SUMS")
    parser.add_argument("--crlf", action="append", default=[], type=parse_entry,
                        metavar="NAME=PATH")
    parser.add_argument("entries", nargs="+", type=parse_entry)
    args = parser.parse_args()

    entries = list(args.entries) + args.crlf
    crlf_names = {name for name, _ in args.crlf}
    for name, path in entries:
        if not os.path.isfile(path):
            sys.exit(f"make-zip.py: no file at '{path}' for {name}")
    epoch = source_date_epoch(args.source_dir)
    write_zip(args.output, args.folder, entries, crlf_names, epoch)
    if args.checksums:
        write_checksums(args.checksums, args.output)
    listed = ", ".join(sorted(name for name, _ in entries))
    print(f"{args.output}: {listed}")


if __name__ == "__main__":
    main()
