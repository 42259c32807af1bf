"""The Python package's tests reuse the archive tests' programs and server:
generated corpora of invented sessions, the sesmark command, and a PostgreSQL
server of the tests' own."""

import os
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "..", "tests", "archive"))
sys.path.insert(0, os.path.join(HERE, ".."))

from archive_support import corpus, pg  # noqa: E402,F401  (fixtures of tests/archive)
