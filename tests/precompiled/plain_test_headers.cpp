// The program the plain tests' precompiled headers are compiled for: the
// headers are compiled with a program's options, as every test program's.
int main() { return 0; }
