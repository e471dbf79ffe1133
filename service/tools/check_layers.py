#!/usr/bin/env python3
"""Fails when a service source includes a header of a layer above its own.

The service is built in layers that depend in one direction:

    core <- store <- security <- files <- domain <- pdf, mail (adapters) <- http <- routes <- app

A file may include headers of its own layer and of the layers its layer lists below. The
domain never includes HTTP, PDF or mail code: it composes values (a mail message, a printed
document) that the adapters render and send. Usage: check_layers.py SERVICE_SRC_DIR
"""
import re
import sys
from pathlib import Path

# Layer of each source, by its path under src/ (first match wins). A file matching nothing is
# an error: a new top-level file is given its layer here.
LAYER_OF = [
    ("core/", "core"),
    ("store/", "store"),
    ("security/", "security"),
    ("files/", "files"),
    ("domain/", "domain"),
    ("config.", "domain"),  # settings: read by the domain and everything above
    ("pdf/", "pdf"),
    ("mail/", "mail"),
    ("http/", "http"),
    ("app.hpp", "http"),  # the App handlers reach through RequestContext
    ("routes/", "routes"),
    ("ops/", "routes"),  # backup and affiliate commands, with their routes
    ("families.", "routes"),
    ("app.cpp", "app"),
    ("main.cpp", "app"),
    ("commands.", "app"),
    ("demo", "app"),
]

# What each layer may include besides itself.
MAY_INCLUDE = {
    "core": set(),
    "store": {"core"},
    "security": {"core", "store"},
    "files": {"core", "store", "security"},
    "domain": {"core", "store", "security", "files"},
    "pdf": {"core", "store", "security", "files", "domain"},
    "mail": {"core", "store", "security", "domain"},
    "http": {"core", "store", "security", "files", "domain", "mail"},
    "routes": {"core", "store", "security", "files", "domain", "pdf", "mail", "http"},
    "app": {"core", "store", "security", "files", "domain", "pdf", "mail", "http", "routes"},
}

# Third-party headers that belong to one part of the service only.
SYSTEM_HEADER_LAYERS = {
    "httplib.h": {"http", "routes", "app"},
}

INCLUDE = re.compile(r'^\s*#\s*include\s*([<"])([^>"]+)[>"]')


def layer_of(relative: str):
    for prefix, layer in LAYER_OF:
        if relative.startswith(prefix):
            return layer
    return None


def main() -> int:
    src = Path(sys.argv[1]).resolve()
    problems = []
    for path in sorted(src.rglob("*")):
        if path.suffix not in (".cpp", ".hpp", ".h"):
            continue
        relative = path.relative_to(src).as_posix()
        own = layer_of(relative)
        if own is None:
            problems.append(f"{relative}: no layer (give it one in service/tools/check_layers.py)")
            continue
        for number, line in enumerate(path.read_text(encoding="utf-8").splitlines(), 1):
            match = INCLUDE.match(line)
            if not match:
                continue
            kind, name = match.groups()
            if kind == "<":
                allowed = SYSTEM_HEADER_LAYERS.get(name)
                if allowed is not None and own not in allowed:
                    problems.append(f"{relative}:{number}: the {own} layer includes <{name}>")
                continue
            target = path.parent / name
            target_relative = (target.resolve().relative_to(src).as_posix() if target.exists() else name)
            theirs = layer_of(target_relative)
            if theirs is None or theirs == own or theirs in MAY_INCLUDE[own]:
                continue
            problems.append(f'{relative}:{number}: the {own} layer includes "{name}" of the {theirs} layer')
    for problem in problems:
        print(f"layer check: {problem}", file=sys.stderr)
    if problems:
        print(f"layer check: {len(problems)} include(s) against the direction "
              "core <- store <- security <- files <- domain <- pdf, mail <- http <- routes <- app "
              "(service/README.md, \"Layers\")", file=sys.stderr)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
