// Holds a precompiled header for the targets that reuse it; no code of its own.
