"""A real FTP server for the FTP client's tests (Debian's python3-pyftpdlib).

Serves one user's temporary root on 127.0.0.1 at a free port, which it prints as
its first line of output. Options make it misbehave the ways the tests need.
Run it with Debian's own /usr/bin/python3.
"""

import argparse
import logging
import os
import sys

from pyftpdlib.authorizers import DummyAuthorizer
from pyftpdlib.filesystems import AbstractedFS
from pyftpdlib.handlers import FTPHandler
from pyftpdlib.servers import FTPServer

parser = argparse.ArgumentParser()
parser.add_argument("--root", required=True)
parser.add_argument("--user", default="tester")
parser.add_argument("--password", default="secret")
parser.add_argument("--greeting", default="plain",
                    choices=["plain", "multiline", "microsoft", "plainmiddle"])
parser.add_argument("--multiline-226", action="store_true",
                    help='precede every 226 by "226-File successfully transferred"')
parser.add_argument("--retr-226", action="store_true",
                    help='precede the 226 of every RETR by "226-File successfully transferred"')
parser.add_argument("--refuse", action="append", default=[],
                    help="answer RETR, STOR and DELE of this name with 550")
parser.add_argument("--quit-unanswered", action="store_true",
                    help="close the connection at QUIT without a reply")
parser.add_argument("--drop-after", type=int, default=-1,
                    help="drop every RETR's data connection after this many bytes")
parser.add_argument("--cut-short", action="append", default=[],
                    help="NAME=N: send only the first N bytes of the file NAME on RETR, then "
                         "close the data connection and reply 226 as for a whole file")
parser.add_argument("--canned-list", action="append", default=[],
                    help="PATH=FILE: answer LIST of the directory PATH with the bytes of FILE "
                         "(listings in other forms, hostile names)")
parser.add_argument("--list-line-ends", default="crlf",
                    choices=["crlf", "lf", "cr", "crcrlf", "mixed"],
                    help="end the lines of every real LIST with CR LF, LF alone, CR alone, "
                         "CR CR LF, or LF and CR LF by turns (LF first)")
parser.add_argument("--log", help="file receiving every command (PASS masked)")
args = parser.parse_args()

logging.basicConfig(level=logging.WARNING, stream=sys.stderr)

CANNED_LISTS = {}
for item in args.canned_list:
    listed_path, _, listing_file = item.partition("=")
    with open(listing_file, "rb") as f:
        CANNED_LISTS[listed_path] = f.read()

CUT_SHORT = {}
for item in args.cut_short:
    cut_name, _, cut_bytes = item.rpartition("=")
    CUT_SHORT[cut_name] = int(cut_bytes)

GREETINGS = {
    "plain": "Tessivar test server ready.",
    "microsoft": "Microsoft FTP Service",
    # Longer than 75 characters: sent as "220-<text>" and a closing "220 ".
    "multiline": "Tessivar test server ready. This greeting is long enough to be sent "
                 "over two lines.",
    # A middle line without any code, as some servers send.
    "plainmiddle": "Tessivar test server ready.\r\nThis middle line carries no reply code "
                   "at all, as some servers send.",
}


class DroppingFile:
    """A file that fails after a given number of bytes have been read from it."""

    def __init__(self, f, limit):
        self._f = f
        self._limit = limit
        self._given = 0

    def read(self, n=-1):
        if self._given >= self._limit:
            raise OSError(5, "data connection dropped by the test server")
        want = self._limit - self._given if n is None or n < 0 else min(n, self._limit - self._given)
        data = self._f.read(want)
        self._given += len(data)
        return data

    def __getattr__(self, name):
        return getattr(self._f, name)


class ShortFile:
    """A file that ends, as if whole, after a given number of bytes."""

    def __init__(self, f, limit):
        self._f = f
        self._left = limit

    def read(self, n=-1):
        want = self._left if n is None or n < 0 else min(n, self._left)
        data = self._f.read(want) if want > 0 else b""
        self._left -= len(data)
        return data

    def __getattr__(self, name):
        return getattr(self._f, name)


LINE_ENDS = {"crlf": [b"\r\n"], "lf": [b"\n"], "cr": [b"\r"], "crcrlf": [b"\r\r\n"],
             "mixed": [b"\n", b"\r\n"]}


class TestFS(AbstractedFS):
    def open(self, filename, mode):
        f = super().open(filename, mode)
        if "r" in mode and os.path.basename(filename) in CUT_SHORT:
            return ShortFile(f, CUT_SHORT[os.path.basename(filename)])
        if args.drop_after >= 0 and "r" in mode:
            return DroppingFile(f, args.drop_after)
        return f

    def format_list(self, basedir, listing, ignore_err=True):
        ends = LINE_ENDS[args.list_line_ends]
        for number, line in enumerate(super().format_list(basedir, listing, ignore_err)):
            yield line[:-2] + ends[number % len(ends)] if line.endswith(b"\r\n") else line


class Handler(FTPHandler):
    banner = GREETINGS[args.greeting]
    auth_failed_timeout = 0
    abstracted_fs = TestFS
    use_sendfile = False

    def pre_process_command(self, line, cmd, arg):
        self._last_command = cmd.upper()
        if args.log:
            shown = "PASS ******" if cmd.upper() == "PASS" else line
            with open(args.log, "a", encoding="utf-8") as log:
                log.write(shown + "\n")
        # Like LIST, and as most servers do, NLST takes "-a" as an option.
        if cmd.upper() == "NLST" and arg.lower() in ("-a", "-l", "-al", "-la"):
            arg = ""
        return super().pre_process_command(line, cmd, arg)

    def respond(self, resp, logfun=logging.debug):
        retr = args.retr_226 and getattr(self, "_last_command", "") == "RETR"
        if (args.multiline_226 or retr) and resp.startswith("226 "):
            self.push("226-File successfully transferred\r\n")
        return super().respond(resp, logfun)

    def _refused(self, path):
        if os.path.basename(path) in args.refuse:
            self.respond("550 Not allowed by the test server.")
            return True
        return False

    def ftp_RETR(self, file):
        if not self._refused(file):
            return super().ftp_RETR(file)

    def ftp_STOR(self, file, mode="w"):
        if not self._refused(file):
            return super().ftp_STOR(file, mode)

    def ftp_DELE(self, path):
        if not self._refused(path):
            return super().ftp_DELE(path)

    def ftp_LIST(self, path):
        canned = CANNED_LISTS.get(self.fs.fs2ftp(path))
        if canned is None:
            return super().ftp_LIST(path)
        self.push_dtp_data(canned, cmd="LIST")
        return path

    def ftp_QUIT(self, line):
        if args.quit_unanswered:
            self.close()
            return
        return super().ftp_QUIT(line)


authorizer = DummyAuthorizer()
authorizer.add_user(args.user, args.password, args.root, perm="elradfmwMT")
Handler.authorizer = authorizer

server = FTPServer(("127.0.0.1", 0), Handler)
print(server.address[1], flush=True)
server.serve_forever()
