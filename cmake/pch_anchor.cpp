// Anchor of a shared precompiled header: the header is built with this empty unit.
