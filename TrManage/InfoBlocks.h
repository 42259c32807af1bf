// The five information blocks of a trace's <INFO> header. This is the one place
// that knows their document order (memo, version, workplace, customer,
// vehicle), the element kind of each, how to create a missing one and how to
// copy a whole set.
#pragma once

#include "TrManage/CTrInfo.h"

#include <array>
#include <memory>

class CTrFile;
struct InfoLayout;
class CTrICstm;
class CTrIPdV;
class CTrIVhc;

// The numbers by which the manager and the host name the blocks.
enum InfoBlockIndex {
    kCustomerBlock = 1,
    kMemoBlock = 2,
    kWorkplaceBlock = 3,
    kVersionBlock = 4,
    kVehicleBlock = 5,
};

class InfoBlocks {
public:
    // The blocks in the order in which a trace holds them.
    static constexpr std::array<InfoBlockIndex, 5> kDocumentOrder = {
        kMemoBlock, kVersionBlock, kWorkplaceBlock, kCustomerBlock, kVehicleBlock};

    // The element kind a block is read back as: 6 memo, 10 version, 7
    // workplace, 8 customer, 9 vehicle.
    static int ElementKind(InfoBlockIndex index);
    // A new, empty block of that index.
    static std::unique_ptr<CTrInfo> NewBlock(InfoBlockIndex index);
    // How the block of that index is written: its lines' leads, names and
    // widths, and so its length.
    static const InfoLayout& Layout(InfoBlockIndex index);
    // The index of the block read back as that element kind; false for a kind
    // that is no block.
    static bool IndexOfKind(int kind, InfoBlockIndex& index);

    InfoBlocks() = default;
    InfoBlocks(InfoBlocks&&) = default;
    InfoBlocks& operator=(InfoBlocks&&) = default;
    InfoBlocks(const InfoBlocks&) = delete;
    InfoBlocks& operator=(const InfoBlocks&) = delete;

    // A set of copies of the blocks held (values, positions and flags).
    InfoBlocks Clone() const;

    // The block of that index, or null.
    CTrInfo* Get(InfoBlockIndex index) const;
    // The block of that index, created empty when missing.
    CTrInfo& Ensure(InfoBlockIndex index);
    void Set(InfoBlockIndex index, std::unique_ptr<CTrInfo> block);
    void Reset(InfoBlockIndex index) { Set(index, nullptr); }
    void Clear();
    // Every block new and empty.
    void Renew();
    // Every block new, each filled from the next element of its kind read from
    // the file, in document order; a block the file lacks stays empty.
    void ReadFrom(CTrFile& file);

    // The typed blocks: null when missing (or of another kind); the Ensure forms
    // put a new empty block in place of either.
    CTrIVhc* Vehicle() const;
    CTrICstm* Customer() const;
    CTrIPdV* Workplace() const;
    CTrIVhc& EnsureVehicle();
    CTrIPdV& EnsureWorkplace();

    // Calls f(block) for every block held, in document order.
    template <class F> void ForEach(F f) const {
        for (InfoBlockIndex index : kDocumentOrder)
            if (CTrInfo* block = Get(index))
                f(*block);
    }

private:
    static std::size_t Slot(InfoBlockIndex index);

    std::array<std::unique_ptr<CTrInfo>, 5> m_Blocks; // in document order
};
