// The whole program of a layering check: one library, all of its objects, linked with nothing
// but the libraries it declares (see skyloop_library in CMakeLists.txt).
int main() { return 0; }
