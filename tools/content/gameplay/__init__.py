"""Generator of the Gameplay scene and its templates; see docs/house.md. Entry:
python3 tools/content/gen_gameplay.py [--binary PATH] [--out DIR] [--check]."""
