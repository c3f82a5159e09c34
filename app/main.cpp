// The game binary; start-up and the command line are being written.
int main() { return 0; }
