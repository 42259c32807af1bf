// A small host for the terminal test: shows the vehicle identification window
// with the terminal front end (VIN, mileage and date all asked, entry
// mandatory), then prints the three values and the key that ended it, on
// standard output and, when a path is given, into that file.
#include <sesmark/TSaisieVINKMWindow.h>
#include <sesmark/forms.h>

#include <cstdio>
#include <string>

int main(int argc, char** argv) {
    if (!sesmark::SetFormFrontEnd("terminal"))
        return 2;
    std::string result;
    {
        TSaisieVINKMWindow window(nullptr, "sesmark driver", "Vehicle data", "", "", "",
                                  SAISIE_VIN_KM_DAM, 1);
        const int key = window.Execute();
        result = "VIN=" + window.GetCodeVINChoisi() + "\nKM=" + window.GetCodeKMChoisi() +
                 "\nDAM=" + window.GetCodeDAMChoisi() + "\nKEY=" + std::to_string(key) + "\n";
    }
    std::fputs(result.c_str(), stdout);
    std::fflush(stdout);
    if (argc > 1) {
        if (std::FILE* out = std::fopen(argv[1], "w")) {
            std::fputs(result.c_str(), out);
            std::fclose(out);
        }
    }
    return 0;
}
