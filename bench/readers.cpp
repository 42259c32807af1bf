/*
 * Runs one trace file through several parsers, each adding the bytes it meets to a local sum that
 * becomes the return value. The pull readers loop over nodes or entries and call Touch themselves.
 * The push parsers get the address of the sum as user data, and their callbacks add to it while
 * blocks are fed in. The pugixml functions build a tree first, then go through it with Walk.
 * Failures to open or parse are thrown as std::runtime_error, so a partial sum is not returned for
 * them. HostView recomputes from the file what ReadWithHostInterface gathers through Print,
 * GetInfoDiag and Play.
 */
#include "readers.h"

#include <sesmark/host.h>
#include <sesmark/reader.h>
#include <sesmark/sesmark.h>

#include <cstring>
#include <expat.h>
#include <fcntl.h>
#include <libxml/parser.h>
#include <libxml/xmlreader.h>
#include <memory>
#include <pugixml.hpp>
#include <stdexcept>
#include <string_view>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

// The rows of a measured-parameter card (type 105), the only card type the
// benchmark records, in the order of its class.
constexpr int kCardRows[] = {12, 31, 19, 100};
// Compared as a number in ReadWithHostInterface and as the text "105" in HostView. kCardRows
// belongs to this type, so the two change together.
constexpr int kCardType = 105;
// Also the size of arrays on the stack in the SAX and memchr readers, and passed to parsers as an
// int, so it has to stay modest.
constexpr std::size_t kBlock = 64 * 1024;

// A file opened for reading, closed on every way out.
struct Fd {
    explicit Fd(const std::string& path) : fd(::open(path.c_str(), O_RDONLY)) {
        // Throwing here means the destructor does not run, so close never gets the -1 of a failed
        // open.
        if (fd < 0)
            throw std::runtime_error("cannot open " + path);
    }
    ~Fd() { ::close(fd); }
    // A copy would close the same descriptor twice, the second time perhaps one that has since
    // been reused.
    Fd(const Fd&) = delete;
    Fd& operator=(const Fd&) = delete;
    int fd;
};

// Sizes the buffer from fstat, then fills it. An empty file gives an empty vector without a single
// read.
std::vector<char> WholeFile(const std::string& path) {
    Fd in(path);
    struct stat st {};
    if (::fstat(in.fd, &st) != 0)
        throw std::runtime_error("cannot read " + path);
    std::vector<char> data(static_cast<std::size_t>(st.st_size));
    // read may return less than asked, so done tracks the filled part: 100 KiB delivered as 64 and
    // then 36 takes two rounds.
    for (std::size_t done = 0; done < data.size();) {
        const ssize_t n = ::read(in.fd, data.data() + done, data.size() - done);
        // Zero means the file ended before the size fstat gave. Treating it as an error also keeps
        // the loop from spinning without progress.
        if (n <= 0)
            throw std::runtime_error("cannot read " + path);
        done += static_cast<std::size_t>(n);
    }
    return data;
}

// Walks a pugixml tree without recursion: a deep document must not exhaust
// the stack.
template <class Visit> void Walk(const pugi::xml_document& doc, Visit visit) {
    // Visits a parent before its children and siblings in document order. The position is held in
    // node alone, so visit must not remove the node it is given.
    for (pugi::xml_node node = doc.first_child(); node;) {
        visit(node);
        if (node.first_child()) {
            node = node.first_child();
            continue;
        }
        // Climbs until some ancestor has a next sibling. After the last node the climb passes the
        // document itself, whose parent is the null node, and that ends the outer loop. In
        // <a><b/><c/></a> the order is a, b, c; from c the climb goes through a and the document
        // to null.
        while (node && !node.next_sibling())
            node = node.parent();
        if (node)
            node = node.next_sibling();
    }
}

std::uint64_t TouchTree(const pugi::xml_document& doc) {
    std::uint64_t sum = 0;
    // Element names are not added, only attribute values and text, which matches what the
    // streaming readers below hand to Touch.
    Walk(doc, [&](pugi::xml_node node) {
        if (node.type() == pugi::node_element) {
            for (pugi::xml_attribute a : node.attributes())
                Touch(a.value(), sum);
        } else if (node.type() == pugi::node_pcdata || node.type() == pugi::node_cdata) {
            Touch(node.value(), sum);
        }
    });
    return sum;
}

} // namespace

std::uint64_t ReadWithHostInterface(const std::string& toolDir, int slot) {
    // The host functions below take no handle: they work on state inside the library, so the order
    // Reattach, Print, GetInfoDiag, EndPrint matters.
    sesmark::Reattach(toolDir);
    if (Print(slot, 0) != 1)
        throw std::runtime_error("Print found no memorised trace");
    std::uint64_t sum = 0;
    // Each call moves on to the next item and returns its kind, 0 at the end. GiveCardType and
    // Play then refer to the item just reached.
    for (int kind; (kind = GetInfoDiag()) != 0;) {
        if (kind != TR_CARD)
            continue;
        // The type is added as decimal digits, as the file spells it: 105 adds 49 + 48 + 53 = 150.
        // This happens for cards of other types too, before they are skipped, and HostView does
        // the same.
        const std::string type = std::to_string(GiveCardType());
        Touch(type.data(), type.size(), sum);
        if (GiveCardType() != kCardType)
            continue;
        for (int row : kCardRows) {
            char* value = nullptr;
            // For TR_PARAM the last argument is really the address of a char*, passed as char* to
            // fit the signature. A result other than 1 means no value for this row, and nothing is
            // added.
            if (Play(TR_PARAM, static_cast<E_Parametrer>(row), reinterpret_cast<char*>(&value)) ==
                1) {
                Touch(value, sum);
                // The text belongs to this caller once Play has returned 1, and is released with
                // delete[], not free.
                delete[] value;
            }
        }
    }
    EndPrint();
    return sum;
}

// Has to mirror ReadWithHostInterface step by step: the type of each card, then the parameter
// values of type 105 only. A change to what one of them touches needs the same change in the
// other.
std::uint64_t HostView(const std::string& path) {
    pugi::xml_document doc;
    if (!doc.load_file(path.c_str()))
        throw std::runtime_error("pugixml reported a parse error");
    std::uint64_t sum = 0;
    Walk(doc, [&](pugi::xml_node card) {
        if (std::string_view(card.name()) != "CARD")
            return;
        // A missing attribute reads as "", which adds nothing and does not equal "105", so such a
        // card is left after this step.
        const std::string_view type = card.attribute("NAME").value();
        Touch(type.data(), type.size(), sum);
        if (type != std::to_string(kCardType))
            return;
        // A card without PARAM gives a null node, whose children form an empty range, so no
        // separate test is needed.
        for (pugi::xml_node line : card.child("PARAM").children("ATTRIBUT")) {
            Touch(line.child_value(), sum);
            // The host interface ends each list entry with '#', which the file does not contain.
            // Each COMTRAME line therefore adds 35, the value of that character: three frames add
            // 105 in all.
            if (std::string_view(line.attribute("NAME").value()) == "COMTRAME")
                sum += '#';
        }
    });
    return sum;
}

// The entries hold parsed fields, not raw attributes, so numbers are turned back into digits and
// the frame tag is added by hand to reach the sum the plain XML readers get.
std::uint64_t ReadWithTraceReader(const std::string& path) {
    static constexpr std::string_view kFrameTag = "COMTRAME";
    const auto Number = [](int n, std::uint64_t& sum) {
        const std::string text = std::to_string(n);
        Touch(text.data(), text.size(), sum);
    };
    const auto Text = [](const std::string& text, std::uint64_t& sum) {
        Touch(text.data(), text.size(), sum);
    };
    sesmark::TraceReader reader(path);
    sesmark::Entry entry;
    std::uint64_t sum = 0;
    // One Entry is reused for the whole file; the references taken in the cases are used only
    // before the next call to Next.
    while (reader.Next(entry)) {
        switch (entry.kind) {
        case sesmark::EntryKind::HeaderBlock:
            for (const sesmark::Attribute& a : entry.block.attributes)
                Text(a.value, sum);
            break;
        case sesmark::EntryKind::CommandStart:
            Number(entry.command, sum);
            break;
        case sesmark::EntryKind::Card: {
            const sesmark::Card& card = entry.card;
            Number(card.type, sum);
            Text(card.caller, sum);
            Text(card.recipient, sum);
            Text(card.dateHour, sum);
            for (const sesmark::Parameter& p : card.parameters) {
                Text(p.tag, sum);
                Text(p.value, sum);
            }
            for (const std::string& frame : card.frames) {
                // Frames are stored without their tag, while the XML readers see NAME="COMTRAME"
                // on every such line. The tag adds 600 per frame; without it the sums would drift
                // apart by that much for each one.
                Touch(kFrameTag.data(), kFrameTag.size(), sum);
                Text(frame, sum);
            }
            for (const std::string& status : card.status)
                Text(status, sum);
            break;
        }
        case sesmark::EntryKind::Context:
            Text(entry.context.name, sum);
            Text(entry.context.text, sum);
            break;
        case sesmark::EntryKind::Problem:
            // A file the reader complains about gets no checksum at all, even if reading could go
            // on.
            throw std::runtime_error("the reader interface reports: " + entry.problem.message);
        case sesmark::EntryKind::CommandEnd:
        case sesmark::EntryKind::Frame: // its text is the card's, touched there
            break;
        }
    }
    return sum;
}

std::uint64_t ReadWithLibxml2Reader(const std::string& path) {
    xmlTextReaderPtr reader = xmlReaderForFile(path.c_str(), nullptr, XML_PARSE_HUGE);
    if (!reader)
        throw std::runtime_error("libxml2 cannot open the file");
    std::uint64_t sum = 0;
    int ret;
    while ((ret = xmlTextReaderRead(reader)) == 1) {
        switch (xmlTextReaderNodeType(reader)) {
        case XML_READER_TYPE_ELEMENT:
            // Attributes are not nodes of their own in this interface: the cursor steps through
            // them from the element, and the next Read carries on from there. End tags have
            // another node type, so attributes count once.
            while (xmlTextReaderMoveToNextAttribute(reader) == 1)
                if (const xmlChar* v = xmlTextReaderConstValue(reader))
                    Touch(reinterpret_cast<const char*>(v), sum);
            break;
        case XML_READER_TYPE_TEXT:
        case XML_READER_TYPE_CDATA:
        case XML_READER_TYPE_WHITESPACE:
        case XML_READER_TYPE_SIGNIFICANT_WHITESPACE:
            if (const xmlChar* v = xmlTextReaderConstValue(reader))
                Touch(reinterpret_cast<const char*>(v), sum);
            break;
        default:
            break;
        }
    }
    xmlFreeTextReader(reader);
    // The loop ends with 0 at the end of the document and a negative value on error. The reader is
    // freed before this test, so the throw does not leak it.
    if (ret != 0)
        throw std::runtime_error("libxml2 reported a parse error");
    return sum;
}

namespace {
void SaxStart(void* data, const xmlChar*, const xmlChar*, const xmlChar*, int, const xmlChar**,
              int attributeCount, int, const xmlChar** attributes) {
    // Five pointers an attribute: local name, prefix, URI, value start, value end.
    auto& sum = *static_cast<std::uint64_t*>(data);
    for (int i = 0; i < attributeCount; ++i) {
        // Slots 3 and 4 of each group of five: the second attribute has its value between
        // attributes[8] and attributes[9]. The value is not NUL-terminated, hence the length from
        // the two pointers.
        const xmlChar* begin = attributes[i * 5 + 3];
        const xmlChar* end = attributes[i * 5 + 4];
        Touch(reinterpret_cast<const char*>(begin), static_cast<std::size_t>(end - begin), sum);
    }
}
void SaxText(void* data, const xmlChar* text, int length) {
    Touch(reinterpret_cast<const char*>(text), static_cast<std::size_t>(length),
          *static_cast<std::uint64_t*>(data));
}
} // namespace

std::uint64_t ReadWithLibxml2Sax(const std::string& path) {
    Fd in(path);
    xmlSAXHandler handler{};
    // Without this mark libxml2 treats the handler as SAX1 and does not call startElementNs.
    handler.initialized = XML_SAX2_MAGIC;
    handler.startElementNs = SaxStart;
    handler.characters = SaxText;
    // CDATA and ignorable whitespace come through callbacks of their own; one left unset would
    // drop that text from the sum.
    handler.cdataBlock = SaxText;
    handler.ignorableWhitespace = SaxText;
    std::uint64_t sum = 0;
    char block[kBlock];
    ssize_t n = ::read(in.fd, block, sizeof block);
    if (n < 0)
        throw std::runtime_error("libxml2 SAX2: read failed");
    std::unique_ptr<xmlParserCtxt, void (*)(xmlParserCtxtPtr)> context(
        xmlCreatePushParserCtxt(&handler, &sum, block, static_cast<int>(n), path.c_str()),
        xmlFreeParserCtxt);
    if (!context)
        throw std::runtime_error("libxml2 SAX2: no parser");
    // Lifts the parser's built-in size limits, and has to come before the first xmlParseChunk to
    // cover the whole parse.
    xmlCtxtUseOptions(context.get(), XML_PARSE_HUGE);
    while ((n = ::read(in.fd, block, sizeof block)) > 0)
        if (xmlParseChunk(context.get(), block, static_cast<int>(n), 0) != 0)
            throw std::runtime_error("libxml2 SAX2 reported a parse error");
    // The closing call with terminate set finishes the document. A file that fits in the first
    // block never enters the loop above and is parsed here.
    if (n < 0 || xmlParseChunk(context.get(), nullptr, 0, 1) != 0 || !context->wellFormed)
        throw std::runtime_error("libxml2 SAX2 reported a parse error");
    return sum;
}

namespace {
void XMLCALL ExpatStart(void* data, const XML_Char*, const XML_Char** attributes) {
    auto& sum = *static_cast<std::uint64_t*>(data);
    // The array alternates names and values and ends with a null name. With one attribute, i = 1
    // adds the value, then attributes[2] is null and the loop stops.
    for (int i = 1; attributes[i - 1]; i += 2)
        Touch(attributes[i], sum);
}
void XMLCALL ExpatText(void* data, const XML_Char* text, int length) {
    Touch(text, static_cast<std::size_t>(length), *static_cast<std::uint64_t*>(data));
}
} // namespace

std::uint64_t ReadWithExpat(const std::string& path) {
    Fd in(path);
    std::unique_ptr<XML_ParserStruct, void (*)(XML_Parser)> parser(XML_ParserCreate(nullptr),
                                                                   XML_ParserFree);
    std::uint64_t sum = 0;
    XML_SetUserData(parser.get(), &sum);
    XML_SetStartElementHandler(parser.get(), ExpatStart);
    XML_SetCharacterDataHandler(parser.get(), ExpatText);
    for (;;) {
        // Reading straight into expat's own buffer saves a copy. A null buffer is turned into n =
        // -1 and so ends in the same error as a failed read.
        void* buffer = XML_GetBuffer(parser.get(), kBlock);
        const ssize_t n = buffer ? ::read(in.fd, buffer, kBlock) : -1;
        // The empty read at the end of the file is passed on as the final call, which lets expat
        // report a document that was cut short.
        if (n < 0 || XML_ParseBuffer(parser.get(), static_cast<int>(n), n == 0) != XML_STATUS_OK)
            throw std::runtime_error("expat reported a parse error");
        if (n == 0)
            break;
    }
    return sum;
}

std::uint64_t ReadWithPugixml(const std::string& path) {
    pugi::xml_document doc;
    if (!doc.load_file(path.c_str()))
        throw std::runtime_error("pugixml reported a parse error");
    return TouchTree(doc);
}

std::uint64_t ReadWithPugixmlInPlace(const std::string& path) {
    // The tree's strings point into this buffer, so it is declared before doc and outlives it, and
    // the sum is taken before either goes away.
    std::vector<char> data = WholeFile(path);
    pugi::xml_document doc;
    if (!doc.load_buffer_inplace(data.data(), data.size(), pugi::parse_default,
                                 pugi::encoding_utf8))
        throw std::runtime_error("pugixml (in place) reported a parse error");
    return TouchTree(doc);
}

std::uint64_t ReadWithMemchr(const std::string& path) {
    Fd in(path);
    std::uint64_t count = 0;
    char block[kBlock];
    for (ssize_t n; (n = ::read(in.fd, block, sizeof block)) > 0;) {
        const char* p = block;
        const char* end = block + n;
        // The search resumes one past each hit. When '<' is the last byte of the block, the
        // remaining length is 0, memchr returns null and the next block is read.
        while (
            (p = static_cast<const char*>(std::memchr(p, '<', static_cast<std::size_t>(end - p)))))
            ++count, ++p;
    }
    return count;
}
