#!/usr/bin/env python3
"""Writes the Gameplay scene and its templates (content/scenes/Gameplay.json, content/templates/**)
from the package beside this file (gameplay/: the house, the HUD, the characters, one module per
level). Run it from anywhere after building the game:

    python3 tools/content/gen_gameplay.py            # writes content/
    python3 tools/content/gen_gameplay.py --check    # compares content/ with what it would write

The registered types and fields come from the game binary (--binary, default build/housebound);
a name the binary does not register fails the run and nothing is written. Same binary and tree
in, same bytes out.
"""

import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

from gameplay.main import main  # noqa: E402

if __name__ == "__main__":
    sys.exit(main())
