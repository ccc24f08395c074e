// Holds a precompiled header for the programs that reuse it; no code of its own.
int main() { return 0; }
