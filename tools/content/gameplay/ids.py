"""Stable object ids: a referenced object's id follows from its path in its file, so adding,
removing or reordering other objects leaves every other id (and every line that holds it) as it
was. Ids stay below 2^31: the scene loader places template copies' ids from 2^32 upwards."""

import hashlib


def stable_id(path):
    h = int.from_bytes(hashlib.sha256(path.encode("utf-8")).digest()[:4], "big") & 0x7FFFFFFF
    return h or 1
