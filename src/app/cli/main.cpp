#include <cstdio>

int main() {
    std::puts("skyloop-cli");
    return 0;
}
