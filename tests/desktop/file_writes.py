#!/usr/bin/python3
"""Reads an `strace -f -e trace=%file` log and lists every call that creates,
changes or removes a file, or opens one for writing, outside the allow-list.

The allow-list: what the libraries below the program keep for themselves.
  - the runtime folder ($XDG_RUNTIME_DIR): the sound server's socket and the
    toolkit's runtime files
  - the sound server's cookie under ~/.config/pulse
  - the font cache under ~/.cache/fontconfig
  - the sound server's shared memory under /dev/shm
  - /dev/null

Usage: file_writes.py TRACE --runtime DIR --home DIR
Exits 1 and prints the calls when there is any.
"""
import argparse
import re
import sys

WRITE_FLAGS = re.compile(r"\bO_(WRONLY|RDWR|CREAT|TRUNC|APPEND)\b")
OPEN_CALL = re.compile(r"\b(open|openat|openat2|creat)\(")
CHANGING_CALL = re.compile(
    r"\b(mkdir|mkdirat|rename|renameat|renameat2|unlink|unlinkat|rmdir|link|linkat|symlink|symlinkat|"
    r"truncate|chmod|fchmodat|chown|lchown|fchownat|utime|utimes|utimensat|futimesat|mknod|mknodat)\(")
FIRST_PATH = re.compile(r'"((?:[^"\\]|\\.)*)"')


def allowed_prefixes(runtime, home):
    return [
        runtime.rstrip("/") + "/",
        home.rstrip("/") + "/.config/pulse/",
        home.rstrip("/") + "/.cache/fontconfig/",
        "/dev/shm/pulse-shm-",
        "/dev/null",
    ]


def writes(lines, allowed):
    for line in lines:
        is_open = OPEN_CALL.search(line)
        if not (CHANGING_CALL.search(line) or (is_open and WRITE_FLAGS.search(line))):
            continue
        match = FIRST_PATH.search(line)
        path = match.group(1) if match else ""
        if path.startswith("/") and any(path.startswith(prefix) or path + "/" == prefix for prefix in allowed):
            continue
        yield line.rstrip()


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("trace")
    parser.add_argument("--runtime", required=True)
    parser.add_argument("--home", required=True)
    args = parser.parse_args()
    with open(args.trace, errors="replace") as f:
        lines = f.readlines()
    found = list(writes(lines, allowed_prefixes(args.runtime, args.home)))
    print(f"{len(lines)} file calls traced, {len(found)} write(s) outside the allow-list")
    for line in found[:40]:
        print("  " + line)
    return 1 if found else 0


if __name__ == "__main__":
    sys.exit(main())
