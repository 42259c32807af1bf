// The smallest host of libsesmark: chooses a tool directory, restarts the
// library's trace manager on it and prints the directory the library uses.
//
//   minimal_host [tool-directory]
#include <sesmark/host.h>

#include <iostream>

int main(int argc, char** argv) {
    if (argc > 1)
        sesmark::SetToolDirectory(argv[1]);
    sesmark::Reattach();
    std::cout << sesmark::ToolDirectory() << '\n';
    return 0;
}
