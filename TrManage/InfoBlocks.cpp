/*
 * Holds up to five owned blocks in an array and translates a block index into its slot, element
 * kind, class and layout. Get, Set and Ensure reach the array through Slot, so an index value
 * never serves as an array position. Replacing or clearing a block destroys the old one, and
 * pointers or references that earlier calls handed out end with it.
 */
#include "TrManage/InfoBlocks.h"

#include "TrManage/CTrFile.h"
#include "TrManage/CTrICstm.h"
#include "TrManage/CTrIMemo.h"
#include "TrManage/CTrIPdV.h"
#include "TrManage/CTrITr.h"
#include "TrManage/CTrIVhc.h"

// Searches the document order for the index: kCustomerBlock has the value 1 but stands fourth
// there, so its slot is 3.
std::size_t InfoBlocks::Slot(InfoBlockIndex index) {
    for (std::size_t i = 0; i < kDocumentOrder.size(); ++i)
        if (kDocumentOrder[i] == index)
            return i;
    return 0; // an index outside the enumeration is never passed
}

int InfoBlocks::ElementKind(InfoBlockIndex index) {
    switch (index) {
    case kMemoBlock:
        return 6;
    case kWorkplaceBlock:
        return 7;
    case kCustomerBlock:
        return 8;
    case kVehicleBlock:
        return 9;
    case kVersionBlock:
        return 10;
    }
    return 0;
}

std::unique_ptr<CTrInfo> InfoBlocks::NewBlock(InfoBlockIndex index) {
    switch (index) {
    case kCustomerBlock:
        return std::make_unique<CTrICstm>();
    case kMemoBlock:
        return std::make_unique<CTrIMemo>();
    case kWorkplaceBlock:
        return std::make_unique<CTrIPdV>();
    case kVersionBlock:
        return std::make_unique<CTrITr>();
    case kVehicleBlock:
        return std::make_unique<CTrIVhc>();
    }
    return nullptr;
}

InfoBlocks InfoBlocks::Clone() const {
    InfoBlocks copy;
    for (std::size_t i = 0; i < m_Blocks.size(); ++i)
        if (m_Blocks[i])
            copy.m_Blocks[i] = m_Blocks[i]->Clone();
    return copy;
}

CTrInfo* InfoBlocks::Get(InfoBlockIndex index) const {
    return m_Blocks[Slot(index)].get();
}

// Only a null slot is filled; unlike EnsureVehicle and EnsureWorkplace, this does not check the
// class of a block already there.
CTrInfo& InfoBlocks::Ensure(InfoBlockIndex index) {
    std::unique_ptr<CTrInfo>& block = m_Blocks[Slot(index)];
    if (!block)
        block = NewBlock(index);
    return *block;
}

void InfoBlocks::Set(InfoBlockIndex index, std::unique_ptr<CTrInfo> block) {
    m_Blocks[Slot(index)] = std::move(block);
}

void InfoBlocks::Clear() {
    for (auto& block : m_Blocks)
        block.reset();
}

void InfoBlocks::Renew() {
    for (InfoBlockIndex index : kDocumentOrder)
        Set(index, NewBlock(index));
}

void InfoBlocks::ReadFrom(CTrFile& file) {
    for (InfoBlockIndex index : kDocumentOrder) {
        // The empty block goes in before the read, so the slot is filled even when the cast below
        // fails on a null or unrelated element.
        Set(index, NewBlock(index));
        std::unique_ptr<CTrElmt> read = file.ReadElement(ElementKind(index));
        if (auto* block = dynamic_cast<CTrInfo*>(read.get()))
            Get(index)->CopyFrom(*block);
    }
}

const InfoLayout& InfoBlocks::Layout(InfoBlockIndex index) {
    switch (index) {
    case kCustomerBlock:
        return CTrICstm::Layout();
    case kMemoBlock:
        return CTrIMemo::Layout();
    case kWorkplaceBlock:
        return CTrIPdV::Layout();
    case kVersionBlock:
        return CTrITr::Layout();
    case kVehicleBlock:
        // The vehicle case leaves the switch for the final return, which gives every path a layout
        // to refer to.
        break;
    }
    return CTrIVhc::Layout();
}

bool InfoBlocks::IndexOfKind(int kind, InfoBlockIndex& index) {
    for (InfoBlockIndex i : kDocumentOrder) {
        if (ElementKind(i) == kind) {
            index = i;
            return true;
        }
    }
    return false;
}

CTrIVhc* InfoBlocks::Vehicle() const {
    return dynamic_cast<CTrIVhc*>(Get(kVehicleBlock));
}

CTrICstm* InfoBlocks::Customer() const {
    return dynamic_cast<CTrICstm*>(Get(kCustomerBlock));
}

CTrIPdV* InfoBlocks::Workplace() const {
    return dynamic_cast<CTrIPdV*>(Get(kWorkplaceBlock));
}

// A null from Vehicle means a missing block or one of another class; in the second case Set
// destroys that block.
CTrIVhc& InfoBlocks::EnsureVehicle() {
    if (Vehicle() == nullptr)
        Set(kVehicleBlock, std::make_unique<CTrIVhc>());
    return *Vehicle();
}

CTrIPdV& InfoBlocks::EnsureWorkplace() {
    if (Workplace() == nullptr)
        Set(kWorkplaceBlock, std::make_unique<CTrIPdV>());
    return *Workplace();
}
