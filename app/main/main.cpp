// Program entry. The main window is not part of the program yet; until it is, the program says so
// and ends.
#include <cstdio>

int main() {
    std::puts("Qorvel: the main window is not available yet.");
    return 0;
}
