#!/usr/bin/env python3
"""A D-Bus server that misbehaves as an unlucky or hostile desktop's might.

usage: fake_bus.py MODE WHERE [UPSTREAM]
  WHERE     a Unix socket's path, or "tcp" for a port on 127.0.0.1
  MODE      silent      takes connections and never answers
            http        answers every connection with an HTTP error and holds it open
            random      answers every connection with random bytes and holds it open
            full        never accepts, its listen queue filled
            handshake   completes the handshake, then never answers a message
            slow        forwards each connection to the bus at UPSTREAM (a socket's path) after
                        2.5 s, and counts the connections in WHERE.count
Prints the bus's address on one line once it listens, then serves until killed.
"""
import os
import socket
import sys
import threading
import time

mode, where = sys.argv[1], sys.argv[2]
held = []


def handshake(connection):
    """The server's side of the authentication: accepts any client, agrees to no fds."""
    data = b""
    while True:
        chunk = connection.recv(4096)
        if not chunk:
            return
        data += chunk
        while b"\r\n" in data:
            line, data = data.split(b"\r\n", 1)
            line = line.lstrip(b"\0")
            if line.startswith(b"AUTH"):
                connection.sendall(b"OK 0123456789abcdef0123456789abcdef\r\n")
            elif line.startswith(b"NEGOTIATE_UNIX_FD"):
                connection.sendall(b"ERROR\r\n")
            elif line.startswith(b"BEGIN"):
                # From here on the client sends messages, and none is ever answered.
                while connection.recv(4096):
                    pass
                return


def forward(source, target):
    try:
        while True:
            chunk = source.recv(65536)
            if not chunk:
                break
            target.sendall(chunk)
    except OSError:
        pass
    for end in (source, target):
        try:
            end.shutdown(socket.SHUT_RDWR)
        except OSError:
            pass


def slowly(connection, upstream):
    time.sleep(2.5)
    bus = socket.socket(socket.AF_UNIX)
    bus.connect(upstream)
    threading.Thread(target=forward, args=(connection, bus), daemon=True).start()
    threading.Thread(target=forward, args=(bus, connection), daemon=True).start()


def serve(connection):
    if mode == "http":
        connection.recv(4096)
        connection.sendall(b"HTTP/1.0 400 Bad Request\r\nContent-Length: 0\r\n\r\n")
    elif mode == "random":
        connection.recv(4096)
        connection.sendall(os.urandom(4096))
    elif mode == "handshake":
        handshake(connection)
    elif mode == "slow":
        slowly(connection, sys.argv[3])


if where == "tcp":
    server = socket.socket(socket.AF_INET)
    server.bind(("127.0.0.1", 0))
    address = "tcp:host=127.0.0.1,port=%d" % server.getsockname()[1]
else:
    server = socket.socket(socket.AF_UNIX)
    server.bind(where)
    address = "unix:path=" + where
server.listen(0 if mode == "full" else 16)

if mode == "full":
    # Connections the server never accepts fill its queue until one more would wait.
    while True:
        client = socket.socket(server.family)
        client.setblocking(False)
        try:
            client.connect(server.getsockname())
        except BlockingIOError:
            break
        held.append(client)

print(address, flush=True)
if mode == "full":
    threading.Event().wait()
count = 0
while True:
    connection = server.accept()[0]
    held.append(connection)
    count += 1
    if mode == "slow":
        with open(where + ".count", "w") as counted:
            counted.write("%d\n" % count)
    threading.Thread(target=serve, args=(connection,), daemon=True).start()
