#include "readers.h"

#include <sesmark/host.h>
#include <sesmark/sesmark.h>

#include <expat.h>
#include <fcntl.h>
#include <libxml/xmlreader.h>
#include <pugixml.hpp>
#include <stdexcept>
#include <unistd.h>

namespace {

// The attributes a measured-parameter card (type 105) holds.
constexpr int kCardAttributes[] = {12, 31, 19, 100};

} // namespace

std::uint64_t ReadWithSesmark(const std::string& toolDir, int slot) {
    sesmark::Reattach(toolDir);
    if (Print(slot, 0) != 1)
        throw std::runtime_error("Print found no memorised trace");
    std::uint64_t sum = 0;
    for (int kind; (kind = GetInfoDiag()) != 0;) {
        sum += static_cast<std::uint64_t>(kind);
        if (kind != TR_CARD)
            continue;
        sum += static_cast<std::uint64_t>(GiveCardType());
        for (int attribute : kCardAttributes) {
            char* value = nullptr;
            if (Play(TR_PARAM, static_cast<E_Parametrer>(attribute),
                     reinterpret_cast<char*>(&value)) == 1) {
                for (const char* p = value; *p; ++p)
                    sum += static_cast<unsigned char>(*p);
                delete[] value;
            }
        }
    }
    EndPrint();
    return sum;
}

std::uint64_t ReadWithLibxml2(const std::string& path) {
    xmlTextReaderPtr reader = xmlReaderForFile(path.c_str(), nullptr, XML_PARSE_HUGE);
    if (!reader)
        throw std::runtime_error("libxml2 cannot open the file");
    std::uint64_t sum = 0;
    int ret;
    while ((ret = xmlTextReaderRead(reader)) == 1) {
        if (xmlTextReaderNodeType(reader) != XML_READER_TYPE_ELEMENT)
            continue;
        ++sum;
        while (xmlTextReaderMoveToNextAttribute(reader) == 1) {
            for (const xmlChar* p = xmlTextReaderConstValue(reader); p && *p; ++p)
                sum += *p;
        }
    }
    xmlFreeTextReader(reader);
    if (ret != 0)
        throw std::runtime_error("libxml2 reported a parse error");
    return sum;
}

namespace {
void XMLCALL ExpatStart(void* data, const XML_Char*, const XML_Char** attributes) {
    auto& sum = *static_cast<std::uint64_t*>(data);
    ++sum;
    for (int i = 1; attributes[i - 1]; i += 2)
        for (const XML_Char* p = attributes[i]; *p; ++p)
            sum += static_cast<unsigned char>(*p);
}
} // namespace

std::uint64_t ReadWithExpat(const std::string& path) {
    const int fd = ::open(path.c_str(), O_RDONLY);
    if (fd < 0)
        throw std::runtime_error("expat: cannot open the file");
    XML_Parser parser = XML_ParserCreate(nullptr);
    std::uint64_t sum = 0;
    XML_SetUserData(parser, &sum);
    XML_SetStartElementHandler(parser, ExpatStart);
    bool ok = true;
    for (;;) {
        void* buffer = XML_GetBuffer(parser, 64 * 1024);
        const ssize_t n = ::read(fd, buffer, 64 * 1024);
        if (n < 0) {
            ok = false;
            break;
        }
        if (XML_ParseBuffer(parser, static_cast<int>(n), n == 0) != XML_STATUS_OK) {
            ok = false;
            break;
        }
        if (n == 0)
            break;
    }
    XML_ParserFree(parser);
    ::close(fd);
    if (!ok)
        throw std::runtime_error("expat reported a parse error");
    return sum;
}

std::uint64_t ReadWithPugixml(const std::string& path) {
    pugi::xml_document doc;
    if (!doc.load_file(path.c_str()))
        throw std::runtime_error("pugixml reported a parse error");
    std::uint64_t sum = 0;
    // Iterative walk: a deep document must not exhaust the stack.
    for (pugi::xml_node node = doc.first_child(); node;) {
        if (node.type() == pugi::node_element) {
            ++sum;
            for (pugi::xml_attribute a : node.attributes())
                for (const char* p = a.value(); *p; ++p)
                    sum += static_cast<unsigned char>(*p);
        }
        if (node.first_child()) {
            node = node.first_child();
            continue;
        }
        while (node && !node.next_sibling())
            node = node.parent();
        if (node)
            node = node.next_sibling();
    }
    return sum;
}
