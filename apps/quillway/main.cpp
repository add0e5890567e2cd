#include <cstdio>

int main() {
    std::puts("quillway");
    return 0;
}
