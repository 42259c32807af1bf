// Text written now and copied out later, in one piece, after text that is
// only known once it is all written (a report's heading and summary come
// before its body). Up to 1 MiB stays in memory; past that the text goes to an
// unnamed temporary file (O_TMPFILE in the temporary directory, else a file
// created there and unlinked at once), so that memory stays flat whatever the
// text's size and nothing is left behind, however the process ends.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

namespace cli {

class TextSpool : public std::ostream {
public:
    TextSpool();
    ~TextSpool() override;

    // Bytes written so far: the offset of the next byte.
    std::uint64_t Size() const { return m_Buffer.Size(); }

    // Writes everything spooled to `out`. Before the byte at each offset of
    // `marks` (ascending, each at most Size()), insert(i) writes what belongs
    // there, i being the mark's index. CliError(1) when the temporary file
    // could not be written or read back.
    void CopyTo(std::ostream& out, const std::vector<std::uint64_t>& marks,
                const std::function<void(std::size_t)>& insert);

    static constexpr std::size_t kInMemory = 1 << 20;

private:
    class Buffer : public std::streambuf {
    public:
        Buffer();
        ~Buffer() override;
        std::uint64_t Size() const {
            return m_Drained + static_cast<std::uint64_t>(pptr() - pbase());
        }
        // Moves the block written to memory or to the file; false on a write error.
        bool Drain();
        // Hands each spooled piece, in order, to `piece`; false on a read error.
        bool ForEachPiece(const std::function<void(const char*, std::size_t)>& piece);
        int Error() const { return m_Error; }

    protected:
        int_type overflow(int_type c) override;
        std::streamsize xsputn(const char* s, std::streamsize n) override;

    private:
        bool Spill(const char* data, std::size_t size);
        std::unique_ptr<char[]> m_Block;
        std::string m_Memory;        // the text while it is small
        int m_Fd = -1;               // the temporary file, once it is not
        std::uint64_t m_Drained = 0; // bytes moved out of the block
        int m_Error = 0;             // errno of the first failure
    };
    Buffer m_Buffer;
};

} // namespace cli
