// The program the window tests' precompiled headers are compiled for: the
// headers are compiled with a Qt program's options, as every window test's.
int main() { return 0; }
