#include "TrManage/CTrICstm.h"

namespace {
// In the order written. The equal signs stand after 24 characters, except for
// REMARQUE (13) and DATEDEBGARANTIE (20).
constexpr InfoLine kLines[] = {
    {0, "<CLIENT             ", "NAME", 30},  {1, "               ", "FIRSTNAME", 30},
    {2, "       ", "NOM_INTERLOCUTEUR", 30},  {3, "                ", "SECURITE", 30},
    {4, "                   ", "PANNE", 30},  {5, "            ", "CONSTATATION", 120},
    {6, "        ", "DIAGNOSTIC_CAUSE", 120}, {7, "     ", "REMEDE_INTERVENTION", 120},
    {8, "                ", "RESULTAT", 30},  {9, "     ", "REMARQUE", 120},
    {10, "     ", "DATEDEBGARANTIE", 10},
};
constexpr InfoLayout kLayout{kLines, "CLIENT", 11, false};
} // namespace

const InfoLayout& CTrICstm::Layout() {
    return kLayout;
}

CTrICstm::CTrICstm() : CTrTableInfo(kLayout) {}
