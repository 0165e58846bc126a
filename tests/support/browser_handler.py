#!/usr/bin/python3
"""A stand-in for the default web browser: records the URLs it is started with
and, with --fetch, downloads each one (inside the caller's namespace) and notes
its size and SHA-256.

    browser_handler.py --record FILE [--fetch DIR] URL...

The record (JSON) appears in one step, once everything is done.
"""
import argparse
import hashlib
import json
import os
import sys
import time
import urllib.parse
import urllib.request


def fetch(url, folder):
    name = os.path.basename(urllib.parse.urlsplit(url).path) or "download"
    target = os.path.join(folder, name)
    opener = urllib.request.build_opener(urllib.request.ProxyHandler({}))
    digest, size = hashlib.sha256(), 0
    try:
        with opener.open(url, timeout=10) as reply, open(target, "wb") as out:
            status = reply.status
            while True:
                chunk = reply.read(65536)
                if not chunk:
                    break
                digest.update(chunk)
                size += len(chunk)
                out.write(chunk)
    except Exception as error:  # reported, not raised: the record must appear
        return {"url": url, "error": str(error)}
    return {"url": url, "status": status, "file": target, "size": size, "sha256": digest.hexdigest()}


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--record", required=True)
    parser.add_argument("--fetch")
    parser.add_argument("urls", nargs="*")
    options = parser.parse_args()
    record = {"time": time.time(), "urls": options.urls, "downloads": []}
    if options.fetch:
        record["downloads"] = [fetch(url, options.fetch) for url in options.urls]
    partial = options.record + ".part"
    with open(partial, "w") as f:
        json.dump(record, f)
    os.replace(partial, options.record)
    return 0


if __name__ == "__main__":
    sys.exit(main())
