#include "TrManage/TagScan.h"

#include "platform/TraceStream.h"

bool ScanTagText(TraceStream& stream, std::string& tag) {
    tag.clear();
    bool inTag = false;
    for (;;) {
        // Only the real end of the file ends the scan: a byte 0xFF is the letter
        // y with diaeresis in ISO-8859-1 and may stand in any name.
        const int c = stream.Get();
        if (c < 0)
            return false;
        if (c == ' ')
            return true;
        if (c == '<') {
            inTag = true;
            tag.push_back('<');
        } else if (c == '>') {
            tag.push_back('>');
            return true;
        } else if (inTag) {
            tag.push_back(static_cast<char>(c));
        }
    }
}

bool IsPassedOverTag(const std::string& tag) {
    return tag == "<INFO>" || tag == "</INFO>" || tag == "</SESMARK>" || tag == "</COMMAND>";
}
