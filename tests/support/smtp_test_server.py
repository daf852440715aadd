#!/usr/bin/python3
"""A mail server for the tests, on 127.0.0.1 and a port the system picks.

It prints the port on its first line, then serves until it is killed. Every
accepted message is saved in the --out folder as NNN.eml (the DATA bytes as
received, after the dots are unstuffed) and NNN.json (sender, recipients,
whether TLS was on, the login). A recipient whose name begins with the refuse
prefix gets a fixed 550; one beginning with the drop prefix gets its
connection closed without a reply. A message to a recipient beginning with the
hold prefix is held before its reply to DATA: the file "holding" stands in the
--out folder while it waits, and the test lets it go on by making the file
"release" there (each release lets one held message go). It ends when its
stdin closes.
"""

import argparse
import asyncio
import contextlib
import json
import os
import ssl
import sys
import threading

from aiosmtpd.smtp import SMTP, AuthResult


class Handler:
    def __init__(self, out, refuse_prefix, drop_prefix, hold_prefix):
        self.out = out
        self.refuse_prefix = refuse_prefix
        self.drop_prefix = drop_prefix
        self.hold_prefix = hold_prefix
        self.count = 0

    async def hold(self):
        holding = os.path.join(self.out, 'holding')
        release = os.path.join(self.out, 'release')
        open(holding, 'w').close()
        while not os.path.exists(release):
            await asyncio.sleep(0.01)
        os.remove(release)
        with contextlib.suppress(FileNotFoundError):
            os.remove(holding)

    async def handle_RCPT(self, server, session, envelope, address, rcpt_options):
        name = address.split('@')[0].lower()
        if name.startswith(self.refuse_prefix):
            return '550 5.1.1 No such mailbox here'
        if name.startswith(self.drop_prefix):
            server.transport.abort()
            return '250 OK'
        envelope.rcpt_tos.append(address)
        return '250 OK'

    async def handle_DATA(self, server, session, envelope):
        if any(a.split('@')[0].lower().startswith(self.hold_prefix) for a in envelope.rcpt_tos):
            await self.hold()
        self.count += 1
        base = os.path.join(self.out, '%03d' % self.count)
        with open(base + '.eml', 'wb') as f:
            f.write(envelope.original_content)
        login = session.auth_data.decode() if isinstance(session.auth_data, bytes) else None
        with open(base + '.json.part', 'w') as f:
            json.dump({'from': envelope.mail_from, 'to': envelope.rcpt_tos,
                       'tls': session.ssl is not None, 'login': login}, f)
        # The JSON file appears last and whole: a message counts once it is there.
        os.rename(base + '.json.part', base + '.json')
        return '250 OK queued as %03d' % self.count


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument('--out', required=True)
    parser.add_argument('--refuse-prefix', default='refuse')
    parser.add_argument('--drop-prefix', default='drop')
    parser.add_argument('--hold-prefix', default='hold')
    parser.add_argument('--user')
    parser.add_argument('--password')
    parser.add_argument('--mechanisms', default='PLAIN,LOGIN')
    parser.add_argument('--cert')
    parser.add_argument('--key')
    args = parser.parse_args()

    handler = Handler(args.out, args.refuse_prefix.lower(), args.drop_prefix.lower(),
                      args.hold_prefix.lower())
    options = {'hostname': 'mail.test', 'ident': 'test server', 'timeout': 60}
    if args.user is not None:
        def authenticator(server, session, envelope, mechanism, auth_data):
            ok = (auth_data.login.decode() == args.user
                  and auth_data.password.decode() == (args.password or ''))
            if ok:
                return AuthResult(success=True, auth_data=auth_data.login)
            # Not handled here: the server itself answers 535.
            return AuthResult(success=False, handled=False)
        offered = {m.strip().upper() for m in args.mechanisms.split(',') if m.strip()}
        options.update(authenticator=authenticator, auth_required=True, auth_require_tls=False,
                       auth_exclude_mechanism=[m for m in ('PLAIN', 'LOGIN') if m not in offered])
    if args.cert:
        context = ssl.create_default_context(ssl.Purpose.CLIENT_AUTH)
        context.load_cert_chain(args.cert, args.key)
        options.update(tls_context=context, require_starttls=True)

    async def serve():
        loop = asyncio.get_running_loop()
        server = await loop.create_server(lambda: SMTP(handler, loop=loop, **options),
                                          host='127.0.0.1', port=0)
        print(server.sockets[0].getsockname()[1], flush=True)
        # The test holds our stdin open; when it goes (even by a crash), so do we.
        threading.Thread(target=lambda: (sys.stdin.buffer.read(), os._exit(0)), daemon=True).start()
        await server.serve_forever()

    asyncio.run(serve())


if __name__ == '__main__':
    main()
