// Placeholder entry routine until the scene lands.
int main() { return 0; }
