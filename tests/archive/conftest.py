import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

from archive_support import archive, corpus, pg  # noqa: E402,F401  (fixtures)
