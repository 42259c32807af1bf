// Shared helpers of the fuzz targets. The readers under test read files, so each
// target writes its input to one temporary file per process; the readers that
// resolve tool files get one temporary tool directory per process, with the
// library reattached to it once. Both are removed when the process exits.
#pragma once

#include <sesmark/host.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>
#include <unistd.h>

namespace fuzz {

// Stops the target loudly when a property the readers promise does not hold;
// libFuzzer records the input as a crash.
inline void Require(bool condition, const char* what) {
    if (!condition) {
        std::fprintf(stderr, "fuzz property broken: %s\n", what);
        std::abort();
    }
}

inline void WriteWhole(const std::string& path, std::string_view content) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(content.data(), static_cast<std::streamsize>(content.size()));
}

inline std::string ReadWhole(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The process's input file, created on first use.
class InputFile {
public:
    static InputFile& Get() {
        static InputFile file;
        // Registered after the object, so that it runs before the object is gone.
        static const bool removed = std::atexit([] { std::remove(Get().m_Path.c_str()); }) == 0;
        (void)removed;
        return file;
    }
    const std::string& Path() const { return m_Path; }
    // Replaces the file's content with the input.
    const std::string& Write(const uint8_t* data, size_t size) {
        WriteWhole(m_Path, std::string_view(reinterpret_cast<const char*>(data), size));
        return m_Path;
    }

private:
    InputFile() {
        char pattern[] = "/tmp/sesmark-fuzz-XXXXXX";
        const int fd = mkstemp(pattern);
        if (fd < 0)
            std::abort();
        close(fd);
        m_Path = pattern;
    }
    std::string m_Path;
};

// The process's tool directory: SETUP.CAD naming hist/, memo/ and the directory
// itself as the preserved-files directory, and the library reattached to it.
class ToolDir {
public:
    static ToolDir& Get() {
        static ToolDir dir;
        static const bool removed = std::atexit([] {
                                        std::error_code ec;
                                        std::filesystem::remove_all(Get().m_Dir, ec);
                                    }) == 0;
        (void)removed;
        return dir;
    }
    const std::string& Dir() const { return m_Dir; } // ends with "/"

private:
    ToolDir() {
        char pattern[] = "/tmp/sesmark-fuzz-tool-XXXXXX";
        if (mkdtemp(pattern) == nullptr)
            std::abort();
        m_Dir = std::string(pattern) + "/";
        std::filesystem::create_directories(m_Dir + "hist");
        std::filesystem::create_directories(m_Dir + "memo");
        WriteWhole(m_Dir + "SETUP.CAD", "PathTraceHistorise=" + m_Dir +
                                            "hist/\nPathTraceMemorise=" + m_Dir +
                                            "memo/\nPathPreservedFiles=" + m_Dir + "\n");
        sesmark::Reattach(m_Dir);
    }
    std::string m_Dir;
};

} // namespace fuzz
