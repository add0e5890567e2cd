// The game library's anchor: every game type registers itself from its own source file.
