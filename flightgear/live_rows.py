#!/usr/bin/env python3
"""Records and replays live rows: the datagrams a simulator sends to the panel.

    flightgear/live_rows.py record FILE [--port 5700] [--seconds S] [--until-ground]
    flightgear/live_rows.py replay FILE [--port 5700] [--address 127.0.0.1] [--speed 1] [--from S] [--to S]

record listens on udp:127.0.0.1:PORT and writes each datagram as it arrives,
one line each: the seconds since the first datagram, a tab, the datagram
without its newline. It stops after --seconds, once the aircraft rests on
the ground (--until-ground: ground_flag 1 and ground_speed below 10 ft/s),
or on Ctrl-C. replay sends such a file's datagrams to ADDRESS:PORT at their
times (--speed 2: twice as fast), so that panel fly --live or ./run web
--serve --live shows the flight again without the simulator. Lines starting
with '#' are comments. Python's standard library only.
"""
import argparse
import socket
import sys
import time


def read_recording(path, start=0.0, end=None):
    """The (seconds, datagram bytes) of a recording, from `start` to `end` seconds."""
    rows = []
    with open(path, encoding="utf-8") as f:
        for number, line in enumerate(f, 1):
            if line.startswith("#") or not line.strip():
                continue
            stamp, sep, datagram = line.rstrip("\n").partition("\t")
            try:
                t = float(stamp)
            except ValueError:
                sys.exit(f"{path}:{number}: no time before the tab: {line[:40]!r}")
            if not sep:
                sys.exit(f"{path}:{number}: no tab between the time and the datagram")
            if t >= start and (end is None or t <= end):
                rows.append((t, (datagram + "\n").encode()))
    return rows


def replay(rows, address, port, speed=1.0, sock=None):
    """Sends the rows to address:port at their times, `speed` times real time."""
    sock = sock or socket.socket(socket.AF_INET, socket.SOCK_DGRAM)
    if not rows:
        return 0
    t0 = rows[0][0]
    started = time.monotonic()
    for t, datagram in rows:
        wait = (t - t0) / speed - (time.monotonic() - started)
        if wait > 0:
            time.sleep(wait)
        sock.sendto(datagram, (address, port))
    return len(rows)


def cells(datagram):
    out = {}
    for cell in datagram.strip().split(","):
        name, _, value = cell.partition("=")
        out[name.strip()] = value.strip()
    return out


def record(path, port, seconds, until_ground):
    sock = socket.socket(socket.AF_INET, socket.SOCK_DGRAM)
    try:
        sock.bind(("127.0.0.1", port))
    except OSError as e:
        sys.exit(f"record: cannot listen on udp:127.0.0.1:{port}: {e.strerror}")
    sock.settimeout(1.0)
    print(f"record: listening on udp:127.0.0.1:{port}, writing {path}", file=sys.stderr, flush=True)
    count, first, deadline = 0, None, time.monotonic() + seconds if seconds else None
    with open(path, "w", encoding="utf-8") as out:
        out.write(f"# live rows received on udp:127.0.0.1:{port}: seconds since the first, a tab, the datagram\n")
        try:
            while deadline is None or time.monotonic() < deadline:
                try:
                    data = sock.recv(65536)
                except socket.timeout:
                    continue
                now = time.monotonic()
                first = now if first is None else first
                text = data.decode("utf-8", "replace").rstrip("\n")
                out.write(f"{now - first:.4f}\t{text}\n")
                count += 1
                if count % 180 == 0:
                    print(f"record: {count} datagrams, {now - first:.0f} s", file=sys.stderr, flush=True)
                c = cells(text)
                if until_ground and c.get("ground_flag") == "1" and float(c.get("ground_speed", "99")) < 10:
                    break
        except KeyboardInterrupt:
            pass
    print(f"record: {count} datagrams in {path}", file=sys.stderr)


def main():
    parser = argparse.ArgumentParser(description="Record or replay the panel's live rows over UDP.")
    sub = parser.add_subparsers(dest="command", required=True)
    r = sub.add_parser("record", help="write the datagrams arriving on a port to FILE")
    r.add_argument("file")
    r.add_argument("--port", type=int, default=5700)
    r.add_argument("--seconds", type=float, default=0, help="stop after this long (default: Ctrl-C)")
    r.add_argument("--until-ground", action="store_true", help="stop once the aircraft rests on the ground")
    p = sub.add_parser("replay", help="send FILE's datagrams at their times")
    p.add_argument("file")
    p.add_argument("--port", type=int, default=5700)
    p.add_argument("--address", default="127.0.0.1")
    p.add_argument("--speed", type=float, default=1.0, help="times real time (default 1)")
    p.add_argument("--from", dest="start", type=float, default=0.0, help="start at this second of the file")
    p.add_argument("--to", dest="end", type=float, default=None, help="end at this second of the file")
    args = parser.parse_args()
    if args.command == "record":
        record(args.file, args.port, args.seconds, args.until_ground)
    else:
        if args.speed <= 0:
            sys.exit("replay: --speed must be above 0")
        rows = read_recording(args.file, args.start, args.end)
        print(f"replay: {len(rows)} datagrams to udp:{args.address}:{args.port} at {args.speed}x", file=sys.stderr)
        replay(rows, args.address, args.port, args.speed)


if __name__ == "__main__":
    main()
