// Anchors the game library: every folder's objects are gathered into it.
